// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-sample, run as the built tool: it answers --help, refuses what it
// does not know without making anything, and makes a data folder only once.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace velmara {
namespace {

// A status of -1 means the tool did not exit normally (it crashed or never finished); no case
// expects it.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// The working folder is the test's temp folder, so relative names such as "base" are made inside
// it. EXPECT rather than ASSERT on the timeout lets the output still be read and reported.
ToolRun sample(const QString& workDir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(VELMARA_SAMPLE_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    ToolRun r;
    // exitCode() only means something after a normal exit, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each case checks the exit status, a phrase from the expected stream and that nothing was written
// to the folder; usage errors must also print the usage line.
TEST(SampleTool, AnswersHelpAndRefusesWhatItDoesNotKnowMakingNothing) {
    struct Case {
        QStringList args;
        int status;
        const char* says;  // in the output for status 0, else in the errors
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "DATA_FOLDER"},
        {{QStringLiteral("-h")}, 0, "SOURCE_FOLDER"},
        {{QStringLiteral("--bogus"), QStringLiteral("base")}, 2, "Unknown option 'bogus'"},
        {{}, 2, "no DATA_FOLDER"},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, "\"c\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // A fresh folder per case makes the emptiness check cover only that one run.
        test::TempFolder dir;
        const ToolRun r = sample(dir.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        // Help and success go to standard output, errors to standard error, so the phrase is
        // looked for in the matching stream.
        const QString& text = c.status == 0 ? r.out : r.err;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("usage:")));
        }
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "made something";
    }
}

TEST(SampleTool, MakesTheFolderOnceAndTakesANameAfterDoubleDash) {
    test::TempFolder dir;
    // "--" ends option parsing, so "--base" is taken as the folder name rather than an unknown
    // option.
    const ToolRun made = sample(dir.path(), {QStringLiteral("--"), QStringLiteral("--base")});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.startsWith(QStringLiteral("created ")));
    const QString table = dir.file(QStringLiteral("--base/outlist.adb"));
    ASSERT_TRUE(QFile::exists(table));
    // The snapshot is taken after the first run; the second must report "kept existing" and leave
    // every file byte-for-byte the same.
    const auto before = test::snapshotFolder(dir.path());
    const ToolRun again = sample(dir.path(), {QStringLiteral("--"), QStringLiteral("--base")});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("kept existing ")));
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

}  // namespace
}  // namespace velmara
