// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/table.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/table_view.h"
#include "support/changes.h"

namespace velmara {
namespace {

using namespace F::Counts;

// A bare table over the accounts schema, with no view and no shared change set; tests that need no
// notifications use it.
Table accounts() {
    return Table(schemaOf(TableId::Counts));
}

// Only code, user, name and sum are set, and the sum is in whole units; every other field of the
// new record stays null (Kurs, for example).
Row addAccount(Operation& op, Table& t, int code, int user, const char* name, int sum) {
    return t.insert(op, {{Code, code},
                         {User, user},
                         {F::Counts::Name, QString::fromUtf8(name)},
                         {Sum, Money::fromUnits(sum)}});
}

// Field 0 of each row, in the order the view shows them, with -1 for a null; the tests compare it
// with the codes they inserted.
std::vector<int> codesInView(const TableView& v) {
    std::vector<int> out;
    for (Row r : v.rows())
        out.push_back(v.table().intOr(r, 0, -1));
    return out;
}

// A table and one view over it. The view sees what was changed once it is
// committed.
struct Shown {
    // The members are built in declaration order, table, then view, then change set, so the view
    // and the change set are always given a table that already exists.
    explicit Shown(TableId id = TableId::Counts) : t(schemaOf(id)), v(t) {}
    void post() { EXPECT_TRUE(change.commit()); }
    // Dereferences the current row, so it may only be called while the view has one.
    int code() const { return t.intOr(*v.currentRow(), 0, 0); }
    Operation& op() { return change.op(); }
    Table t;
    TableView v;
    test::Changes change{t};
};

// The table counts its two records at once, but the view keeps showing 0 until the change set is
// committed, so uncommitted records stay out of every view.
TEST(Table, InsertPostsTheRecordAndViewsSeeItOncePublished) {
    Shown s;
    EXPECT_EQ(s.v.count(), 0);
    EXPECT_FALSE(s.v.hasCurrent());
    EXPECT_EQ(s.v.recNo(), 0);
    Row a = addAccount(s.op(), s.t, 1, 1, "Кошелёк", 100);
    addAccount(s.op(), s.t, 2, 1, "Карта", 50);
    EXPECT_EQ(s.v.count(), 0);
    EXPECT_EQ(s.t.liveCount(), 2);
    s.post();
    EXPECT_EQ(s.v.count(), 2);
    EXPECT_EQ(s.t.text(a, F::Counts::Name), QStringLiteral("Кошелёк"));
    // Kurs was never set, so it reads as null; Main was never set either, yet the boolean getter
    // reads it as false.
    EXPECT_TRUE(s.t.isNull(a, Kurs));
    EXPECT_FALSE(s.t.boolean(a, Main));
    EXPECT_EQ(s.t.maxCode(), 2);
    EXPECT_EQ(*s.t.findCode(1), a);
}

// The name holds at most 200 characters: 201 throws and 200 is taken. A rejected insert adds no
// record, and a rejected setValue keeps the old text.
TEST(Table, RefusesValuesThatDoNotFit) {
    Table t = accounts();
    test::Changes change(t);
    EXPECT_THROW(t.insert(change.op(), {{Long, QStringLiteral("слишком длинно")}}), FieldError);
    // Money fields accept only Money values; the bare integer 5 is refused with FieldError.
    EXPECT_THROW(t.insert(change.op(), {{Sum, 5}}), FieldError);  // a plain number is no money
    EXPECT_EQ(t.liveCount(), 0);
    Row r = addAccount(change.op(), t, 1, 1, "a", 1);
    EXPECT_THROW(t.setValue(change.op(), r, F::Counts::Name, QString(201, QLatin1Char('x'))),
                 FieldError);
    EXPECT_EQ(t.text(r, F::Counts::Name), QStringLiteral("a"));
    t.setValue(change.op(), r, F::Counts::Name, QString(200, QLatin1Char('x')));
}

// recNo counts from 1. Moving next from the last record raises eof but leaves recNo at 3, and
// moving prior from the first record raises bof.
TEST(Table, NavigationAndEdges) {
    Shown s;
    for (int i = 1; i <= 3; ++i)
        addAccount(s.op(), s.t, i, 1, "x", i);
    s.post();
    TableView& v = s.v;
    v.first();
    EXPECT_TRUE(v.bof());
    EXPECT_EQ(v.recNo(), 1);
    v.next();
    EXPECT_FALSE(v.bof());
    EXPECT_FALSE(v.eof());
    v.next();
    EXPECT_EQ(v.recNo(), 3);
    v.next();
    EXPECT_TRUE(v.eof());
    EXPECT_EQ(v.recNo(), 3);
    int visited = 0;
    for (v.first(); !v.eof(); v.next())
        ++visited;
    EXPECT_EQ(visited, 3);  // eof is raised by moving past the last record
    v.last();
    v.prior();
    v.prior();
    EXPECT_EQ(v.recNo(), 1);
    v.prior();
    EXPECT_TRUE(v.bof());
}

// Removing the record at index 1 (code 2) makes code 3, which moves into that place, current.
// Removing the last record (code 4) leaves no next one, so the cursor goes back to the new last
// record, code 3.
TEST(Table, RemovingTheCurrentRecordMovesToTheNext) {
    Shown s;
    for (int i = 1; i <= 4; ++i)
        addAccount(s.op(), s.t, i, 1, "x", i);
    s.post();
    s.v.setCurrentIndex(1);
    s.t.remove(s.op(), *s.v.currentRow());
    s.post();
    EXPECT_EQ(codesInView(s.v), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(s.code(), 3);
    s.v.last();
    s.t.remove(s.op(), *s.v.currentRow());
    s.post();
    EXPECT_EQ(s.code(), 3);
}

// Sum ascending gives null (code 5), -5, 10, then 50 and 50. The tie stays code 1 before code 3 in
// both directions, and null comes last when descending.
TEST(Table, SortsAscendingDescendingAndKeepsTiesInStorageOrder) {
    Shown s;
    addAccount(s.op(), s.t, 1, 1, "банк", 50);
    addAccount(s.op(), s.t, 2, 2, "Авоська", 10);
    addAccount(s.op(), s.t, 3, 1, "Ёлка", 50);
    addAccount(s.op(), s.t, 4, 1, "ежик", -5);
    s.t.insert(s.op(), {{Code, 5}});  // no name, no sum
    s.post();
    TableView& v = s.v;
    v.setSortName(QStringLiteral("Sum"));
    EXPECT_EQ(codesInView(v), (std::vector<int>{5, 4, 2, 1, 3}));  // empty first
    v.setSortName(QStringLiteral("Sum_DESC"));
    EXPECT_EQ(codesInView(v), (std::vector<int>{1, 3, 2, 4, 5}));
    // Name order: empty (code 5), Авоська, банк, ежик, Ёлка. Since ё counts as е, "ёл" sorts after
    // "еж". An empty sort name returns storage order, and an unknown field throws.
    v.setSortName(QStringLiteral("name"));  // letter case ignored, ё sorts as е
    EXPECT_EQ(codesInView(v), (std::vector<int>{5, 2, 1, 4, 3}));
    v.setSortName(QString());
    EXPECT_EQ(codesInView(v), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_THROW(v.setSortName(QStringLiteral("Nothing")), FieldError);
}

// The search runs over the whole view from its top, not from the cursor. In storage order "<не
// указано>" finds code 2; in Code_DESC order the upper-case twin, code 3, comes first and wins. A
// needle longer than every value fails, and a filtered-out record is never found.
TEST(Table, LocateIsACaseInsensitivePrefixSearchInViewOrder) {
    Shown s(TableId::UnCat);
    Table& t = s.t;
    TableView& v = s.v;
    t.insert(s.op(), {{0, 1}, {F::UnCat::Name, QStringLiteral("Бензин")}});
    t.insert(s.op(), {{0, 2}, {F::UnCat::Name, QStringLiteral("<не указано>")}});
    t.insert(s.op(), {{0, 3}, {F::UnCat::Name, QStringLiteral("<НЕ УКАЗАНО>")}});
    t.insert(s.op(), {{0, 4}, {F::UnCat::Name, QStringLiteral("Ёлочные игрушки")}});
    s.post();
    v.first();
    EXPECT_TRUE(v.locate(F::UnCat::Name, QStringLiteral("<не указано>")));
    EXPECT_EQ(s.code(), 2);
    v.setSortName(QStringLiteral("Code_DESC"));
    EXPECT_TRUE(v.locate(F::UnCat::Name, QStringLiteral("<не указ")));
    EXPECT_EQ(s.code(), 3);
    EXPECT_TRUE(v.locate(F::UnCat::Name, QStringLiteral("бенз")));
    EXPECT_TRUE(v.locate(F::UnCat::Name, QStringLiteral("ёлоч")));
    EXPECT_EQ(s.code(), 4);
    EXPECT_FALSE(v.locate(F::UnCat::Name, QStringLiteral("Бензинка")));
    EXPECT_EQ(s.code(), 4);  // a failed locate leaves the cursor
    EXPECT_TRUE(v.locate(0, 1));
    v.setFilter(QStringLiteral("Code<>1"));
    EXPECT_FALSE(v.locate(F::UnCat::Name, QStringLiteral("Бен")));
}

// The incremental view must always equal a view computed from scratch.
TEST(Table, ViewStaysRightUnderRandomChanges) {
    // The fixed seed makes all 3000 steps the same on every run, so a failure can be replayed.
    std::mt19937 rng(12345);
    Shown s(TableId::Rash);
    Table& t = s.t;
    TableView& v = s.v;
    namespace R = F::Rash;
    const char* sorts[] = {"", "Date", "Summ_DESC", "Info", "UserPoint", "Code"};
    const char* filters[] = {"", "UserPoint=2", "Month=3 and Year=2013", "UserPoint<>1"};
    int nextCode = 1;
    for (int step = 0; step < 3000; ++step) {
        int op = rng() % 10;
        // Out of ten draws, four insert, three update, two remove and one changes the sort or the
        // filter. An empty table always gets an insert, because the other branches pick a row by a
        // modulo of allRows().size().
        if (op < 4 || t.liveCount() == 0) {
            const int user = static_cast<int>(rng() % 3);
            const QDate date = QDate(2013, 1, 1).addDays(rng() % 90);
            // Dates fall within the first 90 days of 2013, so the "Month=3 and Year=2013" filter
            // matches some records. Sums take only 20 values, in steps of 5000, so Summ sorts meet
            // many ties.
            t.insert(s.op(), {{R::Code, nextCode++},
                              {R::UserPoint, user},
                              {R::Month, date.month()},
                              {R::Year, date.year()},
                              {R::Date, date},
                              {R::Summ, Money::fromRaw(static_cast<int64_t>(rng() % 20) * 5000)},
                              {R::Info, QStringLiteral("чек %1").arg(rng() % 30)}});
        } else if (op < 7) {
            auto rows = t.allRows();
            Row r = rows[rng() % rows.size()];
            t.update(s.op(), r,
                     {{R::UserPoint, static_cast<int>(rng() % 3)},
                      {R::Summ, Money::fromRaw(static_cast<int64_t>(rng() % 20) * 5000)}});
        } else if (op < 9) {
            auto rows = t.allRows();
            t.remove(s.op(), rows[rng() % rows.size()]);
        } else if (rng() % 2) {
            // Both modulos match their array sizes, so every sort and every filter listed above,
            // the empty ones included, can be drawn.
            v.setSortName(QString::fromLatin1(sorts[rng() % 6]));
        } else {
            v.setFilter(QString::fromLatin1(filters[rng() % 4]));
        }
        // Small and large batches of changes, published; deleted records
        // are swept away now and then.
        if (step % 7 == 0 || step % 97 == 0) s.post();
        // A post comes first, so that the incremental view has taken every change before it is
        // compared with a rebuild.
        if (step % 50 == 0 || step == 2999) {
            s.post();
            std::vector<Row> incremental = v.rows();
            const QString sort = v.sortName();
            v.setSortName(sort);  // rebuilds from scratch
            // Row handles are compared, not codes, so the rebuilt view must hold the same records
            // in the same order.
            ASSERT_EQ(incremental, v.rows()) << "step " << step;
            if (v.hasCurrent()) {
                // The cursor's index and its row must still point at the same record after all the
                // incremental moves.
                ASSERT_EQ(v.rowAt(v.currentIndex()), *v.currentRow());
            }
        }
    }
}

// While ViewLinkOff lives, neither a commit nor moving to the first record emits anything. Its end
// sends exactly one reset and one current change that sum them all up. After that, an edit stays
// silent until it is posted, and is then reported once, as a change of row 3.
TEST(Table, ViewLinkOffHoldsNotificationsBack) {
    Shown s;
    QSignalSpy resets(&s.v, &TableView::contentReset);
    QSignalSpy current(&s.v, &TableView::currentChanged);
    {
        ViewLinkOff off(s.v);
        for (int i = 1; i <= 10; ++i)
            addAccount(s.op(), s.t, i, 1, "x", i);
        s.post();
        s.v.first();
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(current.count(), 0);
    }
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(current.count(), 1);
    QSignalSpy changed(&s.v, &TableView::rowChanged);
    s.t.setValue(s.op(), s.v.rowAt(3), F::Counts::Name, QStringLiteral("y"));
    EXPECT_EQ(changed.count(), 0);
    s.post();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
}

// Two edits of one sum, a removal and an insert make three pending changes, so repeated edits of
// one record count once. Rollback brings back the committed 100, not the 1 in between, restores
// the removed record and drops the new one.
TEST(Table, RollbackPutsEveryRecordBack) {
    Shown s;
    Table& t = s.t;
    Row keep = addAccount(s.op(), t, 1, 1, "Кошелёк", 100);
    Row gone = addAccount(s.op(), t, 2, 1, "Карта", 50);
    s.post();
    EXPECT_FALSE(t.hasPendingChanges());
    t.setValue(s.op(), keep, Sum, Money::fromUnits(1));
    t.setValue(s.op(), keep, Sum, Money::fromUnits(2));
    t.remove(s.op(), gone);
    addAccount(s.op(), t, 3, 1, "Новый", 7);
    ASSERT_EQ(t.pendingChanges().size(), 3u);
    s.change.rollback();
    EXPECT_EQ(t.liveCount(), 2);
    EXPECT_EQ(codesInView(s.v), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.money(*t.findCode(1), Sum), Money::fromUnits(100));
    EXPECT_EQ(t.text(*t.findCode(2), F::Counts::Name), QStringLiteral("Карта"));
    EXPECT_FALSE(t.findCode(3).has_value());
    EXPECT_FALSE(t.hasPendingChanges());
}

// Inserting a record and removing it within the same change set cancel out, so nothing is left to
// write.
TEST(Table, InsertedThenDeletedLeavesNothingToWrite) {
    Table t = accounts();
    test::Changes change(t);
    Row r = addAccount(change.op(), t, 1, 1, "x", 1);
    t.remove(change.op(), r);
    EXPECT_FALSE(t.hasPendingChanges());
}

// Odd codes get user 2 (i % 2 + 1), and sum equals code. The codes removed are 1, 4, …, 100, which
// is 34 records, so 66 stay. Code 51 survives because 51 % 3 == 0, and the cursor must stay on it
// after the sweep.
TEST(Table, SweepingDeletedRecordsKeepsViewAndCursor) {
    Shown s;
    Table& t = s.t;
    for (int i = 1; i <= 100; ++i)
        addAccount(s.op(), t, i, i % 2 + 1, "x", i);
    s.v.setSortName(QStringLiteral("Sum_DESC"));
    s.v.setFilter(QStringLiteral("User=2"));
    s.post();
    ASSERT_TRUE(s.v.setCurrentCode(51));
    std::vector<int> expected;  // user 2, not removed, largest sum first
    for (int i = 100; i >= 1; --i) {
        if (i % 2 == 1 && i % 3 != 1) expected.push_back(i);
    }
    for (int i = 1; i <= 100; i += 3)
        t.remove(s.op(), *t.findCode(i));
    s.post();  // publishes and sweeps the deleted records away
    EXPECT_EQ(codesInView(s.v), expected);
    EXPECT_EQ(s.code(), 51);
    EXPECT_EQ(t.liveCount(), 66);
    // After the sweep, looking a code up gives the same row handle as the cursor holds, so the
    // table's index and the view agree on the renumbered rows.
    EXPECT_EQ(*t.findCode(51), *s.v.currentRow());
}

}  // namespace
}  // namespace velmara
