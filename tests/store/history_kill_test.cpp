// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process that commits operations and undoes and redoes them, at
// random moments, many times over: after every kill the history and the
// data agree (the newest operation can be undone and the undone one redone
// over the records as they are) and no operation is half applied or half
// undone.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <thread>

#include <sys/wait.h>

#include "store/database.h"
#include "store/history.h"
#include "store/sample_data.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

std::map<int, Money> balancesWithSpent(Database& db) {
    std::map<int, Money> out;
    for (Row r : db.tbCounts().allRows())
        out[db.tbCounts().intOr(r, 0, 0)] += db.tbCounts().money(r, F::Counts::Sum);
    for (Row r : db.tbRash().allRows()) {
        if (db.tbRash().intOr(r, 0, 0) > 21) {
            out[db.tbRash().intOr(r, F::Rash::CountPoint, 0)] +=
                db.tbRash().money(r, F::Rash::Summ);
        }
    }
    return out;
}

TEST(HistoryKill, KillingDuringOperationsUndoAndRedoKeepsHistoryAndDataTogether) {
    test::TempFolder dir;
    const QString base = dir.path() + "base/";
    ASSERT_TRUE(createDataFolder(base));
    std::map<int, Money> initial;
    {
        Database db(base);
        ASSERT_TRUE(db.loadAll());
        initial = balancesWithSpent(db);
    }
    std::mt19937 rng(20261213);
    int commits = 0;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(VELMARA_CRASH_CHILD),
                    {base, QString::number(round), QStringLiteral("history")});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(20000)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": the child refused an undo (exit " << child.exitCode() << ")";
        commits += static_cast<int>(child.readAllStandardOutput().size());

        Database db(base);
        Status s = db.loadAll();
        ASSERT_TRUE(s) << "round " << round << ": " << s.message().toStdString();
        EXPECT_EQ(balancesWithSpent(db), initial) << "round " << round;
        // The history fits the records: the newest operation undoes and
        // redoes over them, and so does the undone one.
        try {
            if (db.history().nextUndo()) {
                ASSERT_TRUE(db.history().undo());
                EXPECT_EQ(balancesWithSpent(db), initial);
                ASSERT_TRUE(db.history().redo());
            }
            if (db.history().nextRedo()) {
                ASSERT_TRUE(db.history().redo());
                ASSERT_TRUE(db.history().undo());
            }
        } catch (const StoreError& e) {
            FAIL() << "round " << round << ": " << e.message().toStdString();
        }
        EXPECT_EQ(balancesWithSpent(db), initial) << "round " << round;
    }
    EXPECT_GT(commits, rounds);
}

}  // namespace
}  // namespace velmara
