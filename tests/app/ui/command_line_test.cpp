// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line, run as the built program: --help and
// --version answer without any window system, other arguments are refused
// before anything is made, Qt's own options still work, and the program and
// velmara-cli state one and the same version.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "common/build_info.h"
#include "network/update_list.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Outcome of one child run. The status stays -1 unless the process exits normally, so a crash or a
// kill never reads as exit code 0 or 2.
struct ProcessRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs `program` with `args` over the data folder `home`, with the window
// system `platform` ("" for none at all).
ProcessRun run(const QString& program, const QStringList& args, const QString& home,
               const QString& platform) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMARA_HOME"), home);
    // Both display variables are dropped so the child cannot reach a real window system; only
    // QT_QPA_PLATFORM decides which platform it gets.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An empty platform removes the variable rather than setting it to an empty value, so the
    // child sees no platform setting at all.
    if (platform.isEmpty()) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A run longer than 30 seconds fails the test, tagged with its arguments, but its outputs are
    // still read and returned.
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(u' ').toStdString();
    ProcessRun r;
    // The exit code only means something after a normal exit, hence -1 otherwise.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString program() {
    return QStringLiteral(VELMARA_PROGRAM);
}
QString cli() {
    // velmara-cli is looked for in the same folder as the window program.
    return QFileInfo(program()).dir().filePath(QStringLiteral("velmara-cli"));
}

// Each case gets a fresh, empty data folder, and it must still be empty afterwards: answering
// makes nothing on disk.
TEST(CommandLine, HelpAndVersionNeedNoDisplayAndMakeNothing) {
    struct Case {
        QStringList args;
        // A piece the standard output must contain, not the whole output. For --version it is the
        // full first line with its newline.
        const char* says;
    } cases[] = {
        {{QStringLiteral("--version")}, "velmara " VELMARA_VERSION "\n"},
        {{QStringLiteral("--help")}, "--version"},
        {{QStringLiteral("-h")}, "VELMARA_HOME"},
        {{QStringLiteral("--bogus"), QStringLiteral("--version")}, "GPL-3.0-or-later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        test::TempFolder home;
        // A window system that does not exist: QApplication would abort on it.
        const ProcessRun r =
            run(program(), c.args, home.path(), QStringLiteral("no-such-platform"));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.says))) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(QDir(home.path()).isEmpty());
    }
}

TEST(CommandLine, OtherArgumentsAreRefusedBeforeAnythingIsMade) {
    for (const QStringList& args :
         {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("расходы.csv")},
          QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                      QStringLiteral("--versoin")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        test::TempFolder home;
        const ProcessRun r = run(program(), args, home.path(), QStringLiteral("offscreen"));
        // Exit status 2 with nothing on standard output marks a refused argument.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        // The message quotes the last argument. In the -platform case that is the misspelt option,
        // so Qt's -platform pair is taken out before the program checks its own arguments.
        EXPECT_TRUE(r.err.contains(QStringLiteral("неизвестный параметр \"%1\"").arg(args.back())))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("velmara --help")));
        EXPECT_TRUE(QDir(home.path()).isEmpty());
    }
}

TEST(CommandLine, QtsOwnOptionsAreTaken) {
    test::TempFolder home;
    // This test builds its own QProcess instead of calling run(), because it must watch the child
    // while it is still running.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMARA_HOME"), home.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program(), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(p.waitForStarted());
    // Running: it makes its data folder and keeps its window open.
    for (int i = 0; i < 150 && !QFile::exists(home.path() + "base/outlist.adb"); ++i)
        QThread::msleep(100);
    // Up to 150 polls of 100 ms (15 seconds) wait for outlist.adb. The path is joined without a
    // slash, so the temporary folder's path ends with one.
    EXPECT_TRUE(QFile::exists(home.path() + "base/outlist.adb"));
    // If the child is still running after half a second, its window stayed open. If it quit, its
    // error output is shown.
    EXPECT_FALSE(p.waitForFinished(500)) << p.readAllStandardError().toStdString();
    p.kill();
    // Waiting after the kill reaps the child before the temporary folder is removed.
    p.waitForFinished();
}

TEST(CommandLine, OneVersionForTheProgramTheCompanionAndTheUpdateCheck) {
    test::TempFolder home;
    // --version must answer even with no platform set at all.
    const ProcessRun gui = run(program(), {QStringLiteral("--version")}, home.path(), {});
    const ProcessRun companion = run(cli(), {QStringLiteral("--version")}, home.path(), {});
    ASSERT_EQ(gui.status, 0);
    ASSERT_EQ(companion.status, 0) << companion.err.toStdString();
    const QString version = QString::fromLatin1(kProgramVersion);
    EXPECT_EQ(gui.out.section(u'\n', 0, 0), QStringLiteral("velmara ") + version);
    EXPECT_EQ(companion.out.section(u'\n', 0, 0), QStringLiteral("velmara-cli ") + version);
    // Everything after the first line, the licence text, must be identical for both programs.
    EXPECT_EQ(gui.out.section(u'\n', 1), companion.out.section(u'\n', 1));  // the same licence
}

}  // namespace
}  // namespace velmara
