// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace velmara::test {

namespace {
// Set in the environment of each child that rerunOnScreen starts; its presence tells the test that
// it is the child.
const char* kChildMark = "VELMARA_TEST_SCREEN_CHILD";
}

bool onScreen(QSize size) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const bool on = screen && screen->geometry().size() == size;
    // In the child a wrong screen fails the test and still answers true, so the test runs its
    // checks instead of starting yet another child.
    if (!on && qEnvironmentVariableIsSet(kChildMark)) {
        ADD_FAILURE() << "the child's screen is not the one asked for";
        return true;  // run the checks anyway, so that they show what went wrong
    }
    return on;
}

ChildRun rerunOnScreen(QSize size) {
    // The folder holding the configuration lives until this function returns, that is until the
    // child has finished with it.
    TempFolder dir;
    const QJsonObject screen{{"name", "Screen"},
                             {"x", 0},
                             {"y", 0},
                             {"width", size.width()},
                             {"height", size.height()},
                             {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},
                             {"dpr", 1}};
    const QJsonObject config{{"windowFrameMargins", true}, {"screens", QJsonArray{screen}}};
    const QString file = dir.file(QStringLiteral("screen.json"));
    writeFile(file, QJsonDocument(config).toJson());

    // The filter "Suite.Name" makes the child run only the current test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        QString::fromUtf8(test->test_suite_name()) + '.' + QString::fromUtf8(test->name());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform reads its screens from this file when the child starts.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + file);
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name});
    ChildRun run;
    // A child still running after 60 seconds is killed and waited for; the note then comes before
    // whatever it printed.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("the child did not finish\n");
    }
    run.output += QString::fromUtf8(child.readAll());
    // exitCode stays -1 when the child crashed or was killed, so such a run never passes as 0.
    if (child.exitStatus() == QProcess::NormalExit) run.exitCode = child.exitCode();
    return run;
}

}  // namespace velmara::test
