#include "store/table.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace velmara {
namespace {

using namespace F::Counts;

Table accounts() {
    return Table(schemaOf(TableId::Counts));
}

Row addAccount(Table& t, int code, int user, const char* name, int sum) {
    return t.insert({{Code, code},
                     {User, user},
                     {F::Counts::Name, QString::fromUtf8(name)},
                     {Sum, Money::fromUnits(sum)}});
}

std::vector<int> codesInView(const Table& t) {
    std::vector<int> out;
    for (int i = 0; i < t.count(); ++i)
        out.push_back(t.intOr(t.rowAt(i), 0, -1));
    return out;
}

TEST(Table, InsertPostsAndMakesTheRecordCurrent) {
    Table t = accounts();
    EXPECT_EQ(t.count(), 0);
    EXPECT_FALSE(t.hasCurrent());
    EXPECT_EQ(t.recNo(), 0);
    Row a = addAccount(t, 1, 1, "Кошелёк", 100);
    addAccount(t, 2, 1, "Карта", 50);
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(t.text(a, F::Counts::Name), QStringLiteral("Кошелёк"));
    EXPECT_TRUE(t.isNull(a, Kurs));
    EXPECT_FALSE(t.boolean(a, Main));
    EXPECT_EQ(t.maxCode(), 2);
    EXPECT_EQ(*t.findCode(1), a);
}

TEST(Table, RefusesValuesThatDoNotFit) {
    Table t = accounts();
    EXPECT_THROW(t.insert({{Long, QStringLiteral("слишком длинно")}}), FieldError);
    EXPECT_THROW(t.insert({{Sum, 5}}), FieldError);  // a plain number is no money
    EXPECT_EQ(t.liveCount(), 0);
    Row r = addAccount(t, 1, 1, "a", 1);
    EXPECT_THROW(t.setValue(r, F::Counts::Name, QString(201, QLatin1Char('x'))), FieldError);
    EXPECT_EQ(t.text(r, F::Counts::Name), QStringLiteral("a"));
    t.setValue(r, F::Counts::Name, QString(200, QLatin1Char('x')));
}

TEST(Table, NavigationAndEdges) {
    Table t = accounts();
    for (int i = 1; i <= 3; ++i)
        addAccount(t, i, 1, "x", i);
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1);
    t.next();
    EXPECT_FALSE(t.bof());
    EXPECT_FALSE(t.eof());
    t.next();
    EXPECT_EQ(t.recNo(), 3);
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 3);
    int visited = 0;
    for (t.first(); !t.eof(); t.next())
        ++visited;
    EXPECT_EQ(visited, 3);  // eof is raised by moving past the last record
    t.last();
    t.prior();
    t.prior();
    EXPECT_EQ(t.recNo(), 1);
    t.prior();
    EXPECT_TRUE(t.bof());
}

TEST(Table, RemovingTheCurrentRecordMovesToTheNext) {
    Table t = accounts();
    for (int i = 1; i <= 4; ++i)
        addAccount(t, i, 1, "x", i);
    t.setCurrentIndex(1);
    t.remove(*t.currentRow());
    EXPECT_EQ(codesInView(t), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(t.intOr(*t.currentRow(), Code, 0), 3);
    t.last();
    t.remove(*t.currentRow());
    EXPECT_EQ(t.intOr(*t.currentRow(), Code, 0), 3);
}

TEST(Table, SortsAscendingDescendingAndKeepsTiesInStorageOrder) {
    Table t = accounts();
    addAccount(t, 1, 1, "банк", 50);
    addAccount(t, 2, 2, "Авоська", 10);
    addAccount(t, 3, 1, "Ёлка", 50);
    addAccount(t, 4, 1, "ежик", -5);
    t.insert({{Code, 5}});  // no name, no sum
    t.setSortName(QStringLiteral("Sum"));
    EXPECT_EQ(codesInView(t), (std::vector<int>{5, 4, 2, 1, 3}));  // empty first
    t.setSortName(QStringLiteral("Sum_DESC"));
    EXPECT_EQ(codesInView(t), (std::vector<int>{1, 3, 2, 4, 5}));
    t.setSortName(QStringLiteral("name"));  // letter case ignored, ё sorts as е
    EXPECT_EQ(codesInView(t), (std::vector<int>{5, 2, 1, 4, 3}));
    t.setSortName(QString());
    EXPECT_EQ(codesInView(t), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_THROW(t.setSortName(QStringLiteral("Nothing")), FieldError);
}

TEST(Table, LocateIsACaseInsensitivePrefixSearchInViewOrder) {
    Table t(schemaOf(TableId::UnCat));
    t.insert({{0, 1}, {F::UnCat::Name, QStringLiteral("Бензин")}});
    t.insert({{0, 2}, {F::UnCat::Name, QStringLiteral("<не указано>")}});
    t.insert({{0, 3}, {F::UnCat::Name, QStringLiteral("<НЕ УКАЗАНО>")}});
    t.insert({{0, 4}, {F::UnCat::Name, QStringLiteral("Ёлочные игрушки")}});
    t.first();
    EXPECT_TRUE(t.locate(F::UnCat::Name, QStringLiteral("<не указано>")));
    EXPECT_EQ(t.intOr(*t.currentRow(), 0, 0), 2);
    t.setSortName(QStringLiteral("Code_DESC"));
    EXPECT_TRUE(t.locate(F::UnCat::Name, QStringLiteral("<не указ")));
    EXPECT_EQ(t.intOr(*t.currentRow(), 0, 0), 3);
    EXPECT_TRUE(t.locate(F::UnCat::Name, QStringLiteral("бенз")));
    EXPECT_TRUE(t.locate(F::UnCat::Name, QStringLiteral("ёлоч")));
    EXPECT_EQ(t.intOr(*t.currentRow(), 0, 0), 4);
    EXPECT_FALSE(t.locate(F::UnCat::Name, QStringLiteral("Бензинка")));
    EXPECT_EQ(t.intOr(*t.currentRow(), 0, 0), 4);  // a failed locate leaves the cursor
    EXPECT_TRUE(t.locate(0, 1));
    t.setFilter(QStringLiteral("Code<>1"));
    EXPECT_FALSE(t.locate(F::UnCat::Name, QStringLiteral("Бен")));
}

// The incremental view must always equal a view computed from scratch.
TEST(Table, ViewStaysRightUnderRandomChanges) {
    std::mt19937 rng(12345);
    Table t(schemaOf(TableId::Rash));
    namespace R = F::Rash;
    const char* sorts[] = {"", "Date", "Summ_DESC", "Info", "UserPoint", "Code"};
    const char* filters[] = {"", "UserPoint=2", "Month=3 and Year=2013", "UserPoint<>1"};
    int nextCode = 1;
    for (int step = 0; step < 3000; ++step) {
        int op = rng() % 10;
        if (op < 4 || t.liveCount() == 0) {
            t.insert({{R::Code, nextCode++},
                      {R::UserPoint, static_cast<int>(rng() % 3)},
                      {R::Month, static_cast<int>(rng() % 4 + 1)},
                      {R::Year, 2013},
                      {R::Date, QDate(2013, 1, 1).addDays(rng() % 90)},
                      {R::Summ, Money::fromRaw(static_cast<int64_t>(rng() % 20) * 5000)},
                      {R::Info, QStringLiteral("чек %1").arg(rng() % 30)}});
        } else if (op < 7) {
            auto rows = t.allRows();
            Row r = rows[rng() % rows.size()];
            t.update(r, {{R::UserPoint, static_cast<int>(rng() % 3)},
                         {R::Summ, Money::fromRaw(static_cast<int64_t>(rng() % 20) * 5000)}});
        } else if (op < 9) {
            auto rows = t.allRows();
            t.remove(rows[rng() % rows.size()]);
        } else if (rng() % 2) {
            t.setSortName(QString::fromLatin1(sorts[rng() % 6]));
        } else {
            t.setFilter(QString::fromLatin1(filters[rng() % 4]));
        }
        if (step % 97 == 0) t.acceptChanges();  // sweeps deleted records away
        if (step % 50 == 0 || step == 2999) {
            std::vector<Row> incremental = t.viewRows();
            const QString sort = t.sortName();
            t.setSortName(sort);  // rebuilds from scratch
            ASSERT_EQ(incremental, t.viewRows()) << "step " << step;
            if (t.hasCurrent()) {
                ASSERT_EQ(t.rowAt(t.currentIndex()), *t.currentRow());
            }
        }
    }
}

TEST(Table, DisplayLinkOffHoldsNotificationsBack) {
    Table t = accounts();
    QSignalSpy resets(&t, &Table::contentReset);
    QSignalSpy current(&t, &Table::currentChanged);
    {
        DisplayLinkOff off(t);
        for (int i = 1; i <= 10; ++i)
            addAccount(t, i, 1, "x", i);
        t.first();
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(current.count(), 0);
    }
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(current.count(), 1);
    QSignalSpy changed(&t, &Table::rowChanged);
    t.setValue(t.rowAt(3), F::Counts::Name, QStringLiteral("y"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
}

TEST(Table, RollbackPutsEveryRecordBack) {
    Table t = accounts();
    Row keep = addAccount(t, 1, 1, "Кошелёк", 100);
    Row gone = addAccount(t, 2, 1, "Карта", 50);
    t.acceptChanges();
    EXPECT_FALSE(t.hasPendingChanges());
    t.setValue(keep, Sum, Money::fromUnits(1));
    t.setValue(keep, Sum, Money::fromUnits(2));
    t.remove(gone);
    addAccount(t, 3, 1, "Новый", 7);
    ASSERT_EQ(t.pendingChanges().size(), 3u);
    t.rollbackChanges();
    EXPECT_EQ(t.liveCount(), 2);
    EXPECT_EQ(codesInView(t), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.money(*t.findCode(1), Sum), Money::fromUnits(100));
    EXPECT_EQ(t.text(*t.findCode(2), F::Counts::Name), QStringLiteral("Карта"));
    EXPECT_FALSE(t.findCode(3).has_value());
    EXPECT_FALSE(t.hasPendingChanges());
}

TEST(Table, InsertedThenDeletedLeavesNothingToWrite) {
    Table t = accounts();
    t.acceptChanges();
    Row r = addAccount(t, 1, 1, "x", 1);
    t.remove(r);
    EXPECT_FALSE(t.hasPendingChanges());
}

TEST(Table, SweepingDeletedRecordsKeepsViewAndCursor) {
    Table t = accounts();
    for (int i = 1; i <= 100; ++i)
        addAccount(t, i, i % 2 + 1, "x", i);
    t.setSortName(QStringLiteral("Sum_DESC"));
    t.setFilter(QStringLiteral("User=2"));
    t.acceptChanges();
    for (int i = 1; i <= 100; i += 3)
        t.remove(*t.findCode(i));
    ASSERT_TRUE(t.setCurrentRow(*t.findCode(51)));
    std::vector<int> before = codesInView(t);
    t.acceptChanges();  // sweeps
    EXPECT_EQ(codesInView(t), before);
    EXPECT_EQ(t.intOr(*t.currentRow(), Code, 0), 51);
    EXPECT_EQ(t.liveCount(), 66);
    EXPECT_EQ(*t.findCode(51), *t.currentRow());
}

TEST(Table, CloneCopiesRecordsOnly) {
    Table t = accounts();
    addAccount(t, 1, 1, "Кошелёк", 100);
    addAccount(t, 2, 2, "Карта", 50);
    t.setFilter(QStringLiteral("User=1"));
    auto copy = t.clone();
    EXPECT_EQ(copy->count(), 2);
    EXPECT_FALSE(copy->hasPendingChanges());
    EXPECT_EQ(copy->text(*copy->findCode(2), F::Counts::Name), QStringLiteral("Карта"));
}

}  // namespace
}  // namespace velmara
