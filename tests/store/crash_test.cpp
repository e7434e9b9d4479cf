// SPDX-License-Identifier: GPL-3.0-or-later
// Kills a process that is committing, at random moments, many times over:
// every file must stay readable and every operation must be either wholly
// there or not at all.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>

#include "store/database.h"
#include "store/sample_data.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

TEST(CrashSafety, KillingACommittingProcessNeverHalfAppliesAnOperation) {
    test::TempFolder dir;
    const QString base = dir.path() + "base/";
    ASSERT_TRUE(createDataFolder(base));
    std::map<int, Money> initial;
    {
        Database db(base);
        ASSERT_TRUE(db.loadAll());
        for (Row r : db.tbCounts().allRows()) {
            initial[db.tbCounts().intOr(r, 0, 0)] = db.tbCounts().money(r, F::Counts::Sum);
        }
    }
    std::mt19937 rng(20261212);
    int totalCommits = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(VELMARA_CRASH_CHILD), {base, QString::number(round)});
        ASSERT_TRUE(child.waitForStarted());
        // Wait for the first commit, then kill at a random moment.
        ASSERT_TRUE(child.waitForReadyRead(20000)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        totalCommits += static_cast<int>(child.readAllStandardOutput().size());

        Database db(base);
        Status s = db.loadAll();
        ASSERT_TRUE(s) << "round " << round << ": " << s.message().toStdString();
        std::map<int, Money> spent;
        for (Row r : db.tbRash().allRows()) {
            if (db.tbRash().intOr(r, 0, 0) > 21) {
                spent[db.tbRash().intOr(r, F::Rash::CountPoint, 0)] +=
                    db.tbRash().money(r, F::Rash::Summ);
            }
        }
        for (Row r : db.tbCounts().allRows()) {
            const int code = db.tbCounts().intOr(r, 0, 0);
            EXPECT_EQ(db.tbCounts().money(r, F::Counts::Sum) + spent[code], initial[code])
                << "account " << code << ", round " << round;
        }
    }
    EXPECT_GT(totalCommits, rounds);
}

}  // namespace
}  // namespace velmara
