// SPDX-License-Identifier: GPL-3.0-or-later
// One commit can change "cat.adb" and no more than SQLite can attach besides
// it. The program's widest operations stay within that with every table
// filled, and a wider commit is refused whole.
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

#include "accounts/accounts.h"
#include "app/program.h"
#include "ledger/reference_books.h"
#include "store/database.h"
#include "support/test_world.h"
#include "users/users.h"

namespace velmara {
namespace {

std::vector<TableId> storedTables() {
    std::vector<TableId> ids;
    for (int i = 0; i < kTableCount; ++i) {
        if (schemaOf(static_cast<TableId>(i)).stored()) ids.push_back(static_cast<TableId>(i));
    }
    return ids;
}

// One new record in the table, with the next code where it has codes.
void insertOne(Operation& op, TableId id) {
    Database& db = op.db();
    Table& t = db.table(id);
    if (t.schema().hasCode) {
        t.insert(op, {{0, db.nextCode(id)}});
    } else {
        t.insert(op, {{F::Sets::Name, QStringLiteral("Проверка")}});
    }
}

// Gives every stored table records, some of them user 2's, one table per
// commit, so that the commit connection ends up with as many files attached
// as it can hold.
void fillEveryTable(test::TestWorld& w) {
    Database& db = *w.db;
    ASSERT_TRUE(db.loadTips());
    auto add = [&](TableId id, FieldValues values) {
        Database::Operation op(db);
        values.insert(values.begin(), {0, db.nextCode(id)});
        db.table(id).insert(op, values);
        op.commit();
    };
    add(TableId::Credit, {{F::Credit::UserPoint, 2}, {F::Credit::SumStart, Money::fromUnits(9)}});
    add(TableId::CrList, {{F::CrList::CreditPoint, 1}, {F::CrList::Sum, Money::fromUnits(1)}});
    add(TableId::IC, {{F::IC::UserPoint, 2}, {F::IC::Sum, Money::fromUnits(5)}});
    for (TableId id : storedTables()) {
        Database::Operation op(db);
        insertOne(op, id);
        op.commit();
    }
    for (TableId id : storedTables())
        ASSERT_GT(db.table(id).liveCount(), 0) << schemaOf(id).fileName.toStdString();
}

// Memory and the files agree on every table.
void expectFilesHoldMemory(test::TestWorld& w) {
    auto again = w.reopen();
    ASSERT_TRUE(again->loadTips());
    for (TableId id : storedTables()) {
        const Table& a = w.db->table(id);
        const Table& b = again->table(id);
        ASSERT_EQ(a.liveCount(), b.liveCount()) << schemaOf(id).fileName.toStdString();
        const auto ra = a.allRows(), rb = b.allRows();
        for (size_t i = 0; i < ra.size(); ++i) {
            for (int f = 0; f < static_cast<int>(a.schema().fields.size()); ++f)
                EXPECT_EQ(a.value(ra[i], f), b.value(rb[i], f));
        }
    }
}

TEST(CommitWidth, TheWidestOperationsCommitWithEveryTableFilled) {
    struct Case {
        const char* name;
        std::function<bool(test::TestWorld&)> run;
    };
    const Case cases[] = {
        {"deleting a user",
         [](test::TestWorld& w) {
             w.ui.answerYes();
             return deleteUser(w.s().db, w.s().ui, 2);
         }},
        {"deleting an account with incomes and expenses",
         [](test::TestWorld& w) {
             w.ui.answerYes();
             return deleteAccount(w.s().db, w.s().inactiveAccounts, w.s().ui, 1);
         }},
        {"deleting a category",
         [](test::TestWorld& w) {
             w.ui.answerYes();
             return deleteCategory(w.s().db, w.s().ui, 1);
         }},
        {"deleting an income source",
         [](test::TestWorld& w) {
             w.ui.answerYes();
             return deleteIncomeSource(w.s().db, w.s().ui, 1);
         }},
        {"moving the sample records to today",
         [](test::TestWorld& w) {
             redateSampleRecords(w.s());
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        fillEveryTable(w);
        const auto before = test::snapshotFolder(w.dataPath());
        try {
            EXPECT_TRUE(c.run(w));
        } catch (const StoreError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_FALSE(w.db->hasPendingChanges());
        EXPECT_NE(test::snapshotFolder(w.dataPath()), before);
        expectFilesHoldMemory(w);
    }
}

TEST(CommitWidth, ACommitWiderThanSqliteCanAttachIsRefusedWhole) {
    const std::vector<TableId> all = storedTables();
    ASSERT_EQ(all.size(), 21u);  // with the transfer log lines and the history of operations
    ASSERT_EQ(all[0], TableId::Cat);
    struct Case {
        const char* name;
        std::vector<TableId> tables;
        bool commits;
    };
    const Case cases[] = {
        // The history file takes part in every commit that changes records,
        // so it counts as one of the ten.
        {"cat.adb and nine others", {all.begin(), all.begin() + 10}, true},
        {"nine without cat.adb", {all.begin() + 1, all.begin() + 10}, true},
        {"ten without cat.adb", {all.begin() + 1, all.begin() + 11}, false},
        {"eleven without cat.adb", {all.begin() + 1, all.begin() + 12}, false},
        {"every table", all, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        Database& db = *w.db;
        ASSERT_TRUE(db.loadTips());
        std::vector<int> counts;
        for (TableId id : all)
            counts.push_back(db.table(id).liveCount());
        const auto before = test::snapshotFolder(w.dataPath());
        try {
            Database::Operation op(db);
            for (TableId id : c.tables)
                insertOne(op, id);
            op.commit();
            EXPECT_TRUE(c.commits);
        } catch (const StoreError& e) {
            EXPECT_FALSE(c.commits) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("слишком много файлов")))
                << e.message().toStdString();
        }
        if (c.commits) {
            expectFilesHoldMemory(w);
            continue;
        }
        EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
        EXPECT_FALSE(db.hasPendingChanges());
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(db.table(all[i]).liveCount(), counts[i]);
        // Nothing is left behind that would stop the next commit.
        Database::Operation op(db);
        insertOne(op, TableId::Rash);
        op.commit();
        expectFilesHoldMemory(w);
    }
}

}  // namespace
}  // namespace velmara
