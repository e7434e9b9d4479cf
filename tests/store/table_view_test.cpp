// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/table_view.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>

#include "store/database.h"
#include "store/sample_data.h"
#include "store/table.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// The same helper as in the table tests: field 0 of each shown row, in view order, with -1 for a
// null.
std::vector<int> codesOf(const TableView& v) {
    std::vector<int> out;
    for (Row r : v.rows())
        out.push_back(v.table().intOr(r, 0, -1));
    return out;
}

// Each test gets a fresh sample data folder, fully loaded. The database sits behind a unique_ptr
// so a test can close it and open the folder again through another VFS.
class TableViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(createDataFolder(base()));
        db = std::make_unique<Database>(base());
        ASSERT_TRUE(db->loadAll());
    }
    QString base() const { return dir.path() + "base/"; }

    test::TempFolder dir;
    std::unique_ptr<Database> db;
};

// A typed filter shows up as the same text as a typed-in one ("User=1"). byName is sorted
// descending and sits on its last row, so its index is liveCount - 1. The EXPECT_LT relies on the
// sample data holding accounts of more than one user.
TEST_F(TableViewTest, ViewsOfOneTableKeepTheirOwnFilterOrderAndCursor) {
    Table& counts = db->tbCounts();
    TableView byUser(counts);
    TableView byName(counts);
    byUser.setFilter(allOf({fieldIs(counts.schema(), F::Counts::User, 1)}));
    byName.setSortName(QStringLiteral("Name_DESC"));
    byName.last();
    byUser.first();

    EXPECT_EQ(byUser.filterText(), QStringLiteral("User=1"));
    EXPECT_LT(byUser.count(), counts.liveCount());
    EXPECT_EQ(byName.count(), counts.liveCount());
    EXPECT_EQ(byName.currentIndex(), counts.liveCount() - 1);
    EXPECT_EQ(byUser.currentIndex(), 0);
    // A third view is untouched by either.
    TableView third(counts);
    EXPECT_FALSE(third.filterOn());
    EXPECT_TRUE(third.sortName().isEmpty());
    EXPECT_EQ(third.count(), counts.liveCount());
    for (Row r : byUser.rows())
        EXPECT_EQ(counts.intOr(r, F::Counts::User, 0), 1);
}

// The insert stays invisible while the operation is open. The commit then emits one shownChanged
// and one rowsInserted, whose first argument is the new record's place in name order, and no
// reset.
TEST_F(TableViewTest, AViewHearsOfChangesOnlyOnceTheyAreCommitted) {
    Table& cat = db->tbCat();
    TableView view(cat);
    view.setSortName(QStringLiteral("Name"));
    const int before = view.count();
    QSignalSpy heard(&view, &TableView::shownChanged);
    QSignalSpy inserted(&view, &TableView::rowsInserted);
    QSignalSpy resets(&view, &TableView::contentReset);
    {
        Database::Operation op(*db);
        cat.insert(op, {{F::Cat::Code, 500}, {F::Cat::Name, QStringLiteral("Аптека")}});
        EXPECT_EQ(view.count(), before);  // not yet
        EXPECT_EQ(heard.count(), 0);
        op.commit();
    }
    EXPECT_EQ(view.count(), before + 1);
    EXPECT_EQ(heard.count(), 1);
    // One row came, at its place in the order; nothing else was redone.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(view.rowAt(inserted.at(0).at(0).toInt()), *cat.findCode(500));
    ASSERT_TRUE(view.setCurrentCode(500));
    EXPECT_EQ(view.currentCode(), 500);
    // Still in name order.
    for (int i = 1; i < view.count(); ++i) {
        // Compared in lower case, to match the view's sort, which ignores letter case.
        EXPECT_LE(cat.text(view.rowAt(i - 1), F::Cat::Name).toLower(),
                  cat.text(view.rowAt(i), F::Cat::Name).toLower());
    }
}

// The first database is closed before the folder is opened again through the faulty VFS, so the
// two never share the files. Every view, every signal and the account balance must come out of the
// failed commit exactly as they went in.
TEST_F(TableViewTest, AViewNeverSeesAChangeWhoseCommitFailed) {
    test::FaultyVfs::install();
    db.reset();
    Database d(base(), test::FaultyVfs::name());
    ASSERT_TRUE(d.loadAll());
    Table& rash = d.tbRash();
    Table& counts = d.tbCounts();
    TableView expenses(rash);
    expenses.setSortName(QStringLiteral("Summ"));
    TableView accounts(counts);
    const std::vector<int> shownBefore = codesOf(expenses);
    const Money balanceBefore = counts.money(*counts.findCode(1), F::Counts::Sum);
    QSignalSpy expenseResets(&expenses, &TableView::contentReset);
    QSignalSpy expenseShown(&expenses, &TableView::shownChanged);
    QSignalSpy expenseRows(&expenses, &TableView::rowChanged);
    QSignalSpy accountRows(&accounts, &TableView::rowChanged);

    // The faulty VFS is armed with a count of 2, so storage fails while the commit below, which
    // touches two tables and four records, is being written; the commit throws StoreError out of
    // the block.
    test::FaultyVfs::failAfter(2);
    EXPECT_THROW(
        {
            Database::Operation op(d);
            counts.setValue(op, *counts.findCode(1), F::Counts::Sum, Money::fromUnits(1));
            rash.remove(op, expenses.rowAt(0));
            rash.update(op, expenses.rowAt(1), {{F::Rash::Summ, Money::fromUnits(999999)}});
            rash.insert(op, {{F::Rash::Code, 9000}, {F::Rash::Summ, Money::fromUnits(7)}});
            op.commit();
        },
        StoreError);
    // The VFS is healed before anything else, so that the next commit can reach the disk and be
    // published as usual.
    test::FaultyVfs::heal();

    EXPECT_EQ(codesOf(expenses), shownBefore);
    EXPECT_EQ(expenseResets.count(), 0);
    EXPECT_EQ(expenseShown.count(), 0);
    EXPECT_EQ(expenseRows.count(), 0);
    EXPECT_EQ(accountRows.count(), 0);
    EXPECT_EQ(counts.money(*counts.findCode(1), F::Counts::Sum), balanceBefore);

    // The next good commit is seen as usual.
    {
        Database::Operation op(d);
        // Nothing was published by the failed commit, so row 0 is still the first code of
        // shownBefore, and removing it must shorten the view by exactly that code.
        rash.remove(op, expenses.rowAt(0));
        op.commit();
    }
    EXPECT_EQ(expenses.count(), static_cast<int>(shownBefore.size()) - 1);
    EXPECT_EQ(codesOf(expenses), std::vector<int>(shownBefore.begin() + 1, shownBefore.end()));
}

// The expenses view connects first and reads the balance from its handler, which shows whether the
// accounts table already holds the new value when that view is told.
TEST_F(TableViewTest, ListenersHearACommitOnlyWhenEveryTableHasTakenIt) {
    // A grid of expenses shows the account's balance: when it hears of the
    // new expense, the balance must already be the new one.
    Table& rash = db->tbRash();
    Table& counts = db->tbCounts();
    TableView expenses(rash);
    std::optional<Money> balanceSeen;
    QObject::connect(&expenses, &TableView::shownChanged,
                     [&] { balanceSeen = counts.money(*counts.findCode(1), F::Counts::Sum); });
    TableView accounts(counts);  // made after, so it is told after
    const Money start = counts.money(*counts.findCode(1), F::Counts::Sum);
    Database::Operation op(*db);
    rash.insert(
        op,
        {{F::Rash::Code, 9001}, {F::Rash::CountPoint, 1}, {F::Rash::Summ, Money::fromUnits(5)}});
    counts.setValue(op, *counts.findCode(1), F::Counts::Sum, start - Money::fromUnits(5));
    op.commit();
    // has_value() proves the handler ran at all, so the check below is not passing on a balance
    // that was never read.
    ASSERT_TRUE(balanceSeen.has_value());
    EXPECT_EQ(*balanceSeen, start - Money::fromUnits(5));
}

// The edit touches only the note, not the Date the view is sorted by, so the record keeps index 3:
// one rowChanged at 3, no reset, and the cursor stays put.
TEST_F(TableViewTest, InPlaceChangesKeepTheCursorAndAreReportedAsRowChanges) {
    Table& rash = db->tbRash();
    TableView view(rash);
    view.setSortName(QStringLiteral("Date"));
    view.setCurrentIndex(3);
    const Row current = *view.currentRow();
    QSignalSpy rows(&view, &TableView::rowChanged);
    QSignalSpy resets(&view, &TableView::contentReset);
    Database::Operation op(*db);
    rash.update(op, current, {{F::Rash::Info, QStringLiteral("новое примечание")}});
    op.commit();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 3);
    EXPECT_EQ(view.currentIndex(), 3);
}

// Under Code order, the record that was at index 2 moves up into index 1 when the current record
// is removed, and it becomes current.
TEST_F(TableViewTest, DeletingTheCurrentRecordMakesTheNextOneCurrent) {
    Table& cat = db->tbCat();
    TableView view(cat);
    view.setSortName(QStringLiteral("Code"));
    view.setCurrentIndex(1);
    const int nextCode = cat.intOr(view.rowAt(2), 0, -1);
    Database::Operation op(*db);
    cat.remove(op, *view.currentRow());
    op.commit();
    EXPECT_EQ(view.currentIndex(), 1);
    EXPECT_EQ(view.currentCode(), nextCode);
}

// An owned view, kept up to date only by publication, always equals a view
// built from scratch over the same records, through random operations that
// commit or fail (the records are swept and renumbered between them).
TEST(TableViewModel, StaysEqualToAFreshViewThroughRandomOperations) {
    // kept is built before any record exists and follows only what is published. After every fifth
    // step, a fresh view with the same filter and order is built and must show the same codes.
    Table t(schemaOf(TableId::Rash));
    test::Changes tChange(t);
    TableView kept(t);
    kept.setFilter(QStringLiteral("UserPoint=1"));
    kept.setSortName(QStringLiteral("Summ_DESC"));
    std::mt19937 rnd(7);
    int code = 1;
    for (int step = 0; step < 2000; ++step) {
        const int what = static_cast<int>(rnd() % 10);
        const auto all = t.allRows();
        // An empty table always gets an insert, because the other branches index all by rnd() %
        // all.size().
        if (what < 5 || all.empty()) {
            t.insert(tChange.op(),
                     {{F::Rash::Code, code++},
                      {F::Rash::UserPoint, static_cast<int>(rnd() % 2)},
                      {F::Rash::Summ, Money::fromUnits(static_cast<int64_t>(rnd() % 50))}});
        } else if (what < 8) {
            const Row r = all[rnd() % all.size()];
            t.update(tChange.op(), r,
                     {{F::Rash::Summ, Money::fromUnits(static_cast<int64_t>(rnd() % 50))},
                      {F::Rash::UserPoint, static_cast<int>(rnd() % 2)}});
        } else {
            t.remove(tChange.op(), all[rnd() % all.size()]);
        }
        if (step % 5 == 4) {
            // About one batch in four is rolled back, so the view must also come out right when
            // nothing of a batch is published.
            if (rnd() % 4 == 0) {
                tChange.rollback();
            } else {
                EXPECT_TRUE(tChange.commit());
            }
            TableView fresh(t);
            fresh.setFilter(QStringLiteral("UserPoint=1"));
            fresh.setSortName(QStringLiteral("Summ_DESC"));
            ASSERT_EQ(codesOf(kept), codesOf(fresh)) << "step " << step;
        }
    }
}

// What a listener told row by row holds is what the view shows: the
// removals and insertions of a commit, applied in the order heard, turn the
// rows shown before into the rows shown after, and each row reported
// changed is the record at that place. Small commits are told row by row,
// big ones as one reset; records change in place, move by their order and
// filter fields, come and go.
TEST(TableViewModel, RowByRowNotificationsTurnWhatWasShownIntoWhatIsShown) {
    // Three views cover a filtered and sorted one, plain storage order, and an order by the note
    // field that the note-only updates below can move.
    struct Case {
        const char* name;
        QString filter;
        QString order;
    };
    for (const Case& c :
         {Case{"filtered and ordered", QStringLiteral("UserPoint=1"), QStringLiteral("Summ_DESC")},
          Case{"storage order", QString(), QString()},
          Case{"ordered by a note", QString(), QStringLiteral("Info")}}) {
        SCOPED_TRACE(c.name);
        Table t(schemaOf(TableId::Rash));
        test::Changes change(t);
        TableView view(t);
        if (!c.filter.isEmpty()) view.setFilter(c.filter);
        view.setSortName(c.order);
        // heard starts as the view's own (empty) content and is then changed only through the
        // signals, so it ends up equal to the view only if the signals describe every step.
        std::vector<int> heard = codesOf(view);
        int resets = 0, edits = 0;
        auto codeAt = [&](int i) { return t.intOr(view.rowAt(i), F::Rash::Code, -1); };
        // A reset replaces the whole list and is counted, so the test can show that big commits
        // took this path.
        QObject::connect(&view, &TableView::contentReset, [&] {
            heard = codesOf(view);
            ++resets;
        });
        QObject::connect(&view, &TableView::rowsRemoved, [&](int i) {
            ASSERT_LT(i, static_cast<int>(heard.size()));
            heard.erase(heard.begin() + i);
            ++edits;
        });
        // The inserted code is read from the view as it stands when the signal arrives, at the
        // index the signal gives.
        QObject::connect(&view, &TableView::rowsInserted, [&](int i) {
            ASSERT_LE(i, static_cast<int>(heard.size()));
            heard.insert(heard.begin() + i, codeAt(i));
            ++edits;
        });
        // A row reported as changed must already hold, in heard, the code that the view shows at
        // that place.
        QObject::connect(&view, &TableView::rowChanged, [&](int i) {
            ASSERT_LT(i, static_cast<int>(heard.size()));
            EXPECT_EQ(heard[static_cast<size_t>(i)], codeAt(i));
        });
        std::mt19937 rnd(11);
        int code = 1;
        for (int step = 0; step < 1500; ++step) {
            // Out of twelve draws, five insert, two change only the note, two change sum and user,
            // and three remove.
            const int what = static_cast<int>(rnd() % 12);
            const auto all = t.allRows();
            if (what < 5 || all.empty()) {
                t.insert(change.op(),
                         {{F::Rash::Code, code++},
                          {F::Rash::UserPoint, static_cast<int>(rnd() % 2)},
                          {F::Rash::Info, QStringLiteral("чек %1").arg(rnd() % 9)},
                          {F::Rash::Summ, Money::fromUnits(static_cast<int64_t>(rnd() % 50))}});
            } else if (what < 7) {
                // Only the note: a record keeps its place unless ordered by it.
                t.update(change.op(), all[rnd() % all.size()],
                         {{F::Rash::Info, QStringLiteral("чек %1").arg(rnd() % 9)}});
            } else if (what < 9) {
                t.update(change.op(), all[rnd() % all.size()],
                         {{F::Rash::Summ, Money::fromUnits(static_cast<int64_t>(rnd() % 50))},
                          {F::Rash::UserPoint, static_cast<int>(rnd() % 2)}});
            } else {
                t.remove(change.op(), all[rnd() % all.size()]);
            }
            // Mostly small commits; now and then one of a hundred changes.
            const bool big = step % 300 >= 200;
            // Outside the big stretch, a commit follows every third step. From step 200 to 299 of
            // every 300, only step 299 commits, so roughly a hundred changes (those made since the
            // commit at step 197) arrive in one commit.
            if ((!big && step % 3 == 2) || (big && step % 100 == 99)) {
                ASSERT_TRUE(change.commit());
                ASSERT_EQ(heard, codesOf(view)) << "step " << step;
                if (view.hasCurrent()) {
                    ASSERT_EQ(view.rowAt(view.currentIndex()), *view.currentRow());
                }
            }
        }
        // More than 100 row edits and at least one reset in each case show that both the
        // row-by-row path and the reset path were taken.
        EXPECT_GT(edits, 100);
        EXPECT_GT(resets, 0);
    }
}

// A typed filter is turned into text and parsed back, and each condition must match field by
// field. A text value given for the integer UserPoint is refused with FilterError.
TEST(TypedFilter, BuildsTheSameConditionsAsTheText) {
    const TableSchema& s = schemaOf(TableId::Rash);
    // The false turns the Info condition into "not equal", which the text shows as <>.
    const CompiledFilter typed = allOf({fieldIs(s, F::Rash::UserPoint, 2),
                                        fieldIs(s, F::Rash::Info, QStringLiteral("it's"), false),
                                        fieldIs(s, F::Rash::Date, QDate(2013, 3, 5))});
    const QString text = filterExpression(typed, s);
    // The quote inside the text is doubled and the date comes out as an ISO string, both between
    // single quotes.
    EXPECT_EQ(text, QStringLiteral("UserPoint=2 and Info<>'it''s' and Date='2013-03-05'"));
    const CompiledFilter parsed = compileFilter(text, s);
    ASSERT_EQ(parsed.conditions.size(), typed.conditions.size());
    for (size_t i = 0; i < parsed.conditions.size(); ++i) {
        EXPECT_EQ(parsed.conditions[i].field, typed.conditions[i].field);
        EXPECT_EQ(parsed.conditions[i].equal, typed.conditions[i].equal);
        EXPECT_EQ(parsed.conditions[i].number, typed.conditions[i].number);
        EXPECT_EQ(parsed.conditions[i].text, typed.conditions[i].text);
    }
    EXPECT_THROW(fieldIs(s, F::Rash::UserPoint, QStringLiteral("x")), FilterError);
}

}  // namespace
}  // namespace velmara
