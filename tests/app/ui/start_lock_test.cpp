// SPDX-License-Identifier: GPL-3.0-or-later
// A start waits for the data folder's lock only while another program holds
// it: a closing copy that lets go is waited for, one that stays makes the
// start end quietly, and a start with no other copy waits for nothing. The
// last two cases run the built program as a person starts it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include "app/ui/start.h"
#include "common/instance_lock.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

using std::chrono::milliseconds;

TEST(StartLock, WaitsOnlyWhileAnotherProgramHoldsTheFolder) {
    struct Case {
        const char* what;
        int holderLetsGoAfter;  // sleeps; -1: no holder, 1000: never
        std::optional<int> result;
        int sleeps;
    };
    const Case cases[] = {
        {"no other program: no wait at all", -1, std::nullopt, 0},
        {"a closing copy lets go: the start goes on", 3, std::nullopt, 3},
        {"a running copy stays: the start ends quietly", 1000, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder dir;
        test::ScriptedInteraction ui;
        InstanceLock holder, mine;
        if (c.holderLetsGoAfter >= 0) {
            ASSERT_TRUE(holder.acquire(dir.path()));
        }
        int sleeps = 0;
        milliseconds slept{0};
        const auto result =
            takeProgramLock(dir.path(), mine, ui, kClosingCopyWait, [&](milliseconds step) {
                ++sleeps;
                slept += step;
                if (sleeps == c.holderLetsGoAfter) holder.release();
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sleeps, c.sleeps);
        EXPECT_LE(slept, kClosingCopyWait);
        EXPECT_EQ(mine.held(), !c.result.has_value());
        EXPECT_TRUE(ui.messages().empty());
    }
}

// The built program over `home`, on the offscreen platform.
void startProgram(QProcess& p, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMARA_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMARA_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(30000));
}

TEST(StartLock, TheProgramBesideARunningCopyEndsQuietlyWithoutTouchingTheData) {
    test::TempFolder home;
    InstanceLock running;
    ASSERT_TRUE(running.acquire(home.path()));
    QProcess p;
    startProgram(p, home.path());
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // It never got as far as the data folder (a first start would make it).
    EXPECT_FALSE(QFileInfo::exists(home.file("base")));
}

TEST(StartLock, TheProgramWaitsForACopyThatIsClosingAndThenStarts) {
    test::TempFolder home;
    InstanceLock closing;
    ASSERT_TRUE(closing.acquire(home.path()));
    // The new program opens the lock file to try it: that is when the closing
    // copy lets go, so the new one must be waiting by then to start at all.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(InstanceLock::lockFilePath(home.path())),
                                IN_OPEN),
              0);
    QProcess p;
    startProgram(p, home.path());
    char events[4096];
    ASSERT_GT(read(watch, events, sizeof events), 0);
    closing.release();
    close(watch);
    // It took the folder: the data are made and the lock is held by it.
    bool started = false;
    for (int i = 0; i < 300 && !started && p.state() == QProcess::Running; ++i) {
        started = IsRunning(home.path()) && QFileInfo::exists(home.file("base/outlist.adb"));
        if (!started) p.waitForFinished(100);
    }
    EXPECT_TRUE(started) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished(30000);
}

}  // namespace
}  // namespace velmara
