// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filter.h"

#include <gtest/gtest.h>
#include "support/changes.h"

#include "store/table.h"
#include "store/table_view.h"

namespace velmara {
namespace {

// Expenses of two users in two months, one without a user.
class FilterTest : public ::testing::Test {
  protected:
    // The table is initialized before the view over it, which matches the order the members are
    // declared in.
    FilterTest() : t(schemaOf(TableId::Rash)), v(t) {
        using namespace F::Rash;
        const int users[] = {1, 2, 2, 1, 0};
        const int months[] = {3, 3, 4, 3, 3};
        test::Changes change(t);
        for (int i = 0; i < 5; ++i) {
            FieldValues v = {{Code, i + 1},
                             {Month, months[i]},
                             {Year, 2013},
                             {Info, QStringLiteral("Чек %1").arg(i)}};
            // A zero means no user, so the field is left out and code 5 has an empty UserPoint.
            if (users[i]) v.push_back({UserPoint, users[i]});
            t.insert(change.op(), v);
        }
        // All five inserts go through one change, so a single commit stores them.
        EXPECT_TRUE(change.commit());
    }
    // Lists field 0 of each row the view shows, in view order, with -1 for an empty field; the
    // cases below expect codes in ascending order.
    std::vector<int> codes() {
        std::vector<int> out;
        for (int i = 0; i < v.count(); ++i)
            out.push_back(t.intOr(v.rowAt(i), 0, -1));
        return out;
    }
    Table t;
    TableView v;
};

TEST_F(FilterTest, ConjunctionsOfComparisons) {
    struct Case {
        const char* expr;
        std::vector<int> codes;
    };
    // Codes are i + 1 and Info is "Чек i", so "Info='Чек 2'" selects code 3, and "UserPoint=2"
    // selects codes 2 and 3 from users {1, 2, 2, 1, 0}.
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"UserPoint=2", {2, 3}},
        {"Year=2013 and Month=3 and UserPoint=1", {1, 4}},
        {"year=2013 AND month=4", {3}},
        {"  UserPoint = 1  and Code <> 4 ", {1}},
        {"UserPoint<>1", {2, 3, 5}},  // an empty user is not 1
        {"UserPoint=-1", {}},
        {"Info='Чек 2'", {3}},
        {"Info<>'Чек 2' and Month=3", {1, 2, 4, 5}},
        {"Info='чек 2'", {}},  // text comparisons keep letter case
    };
    // Every case reuses the same view, so each setFilter call must replace the previous filter
    // rather than narrow it.
    for (const Case& c : cases) {
        v.setFilter(QString::fromUtf8(c.expr));
        EXPECT_EQ(codes(), c.codes) << c.expr;
    }
}

TEST_F(FilterTest, SwitchKeepsTheExpression) {
    v.setFilter(QStringLiteral("UserPoint=2"));
    EXPECT_EQ(v.count(), 2);
    // Switching the filter off shows all five rows while keeping its text, and switching it on
    // again brings back the two matches.
    v.setFilterOn(false);
    EXPECT_EQ(v.count(), 5);
    EXPECT_EQ(v.filterText(), QStringLiteral("UserPoint=2"));
    v.setFilterOn(true);
    EXPECT_EQ(v.count(), 2);
}

TEST_F(FilterTest, BadExpressionsNameThemselvesAndChangeNothing) {
    v.setFilter(QStringLiteral("UserPoint=2"));
    const char* bad[] = {
        "UserPoint",          "UserPoint=",    "Nobody=1",      "UserPoint=1 or Month=3",
        "UserPoint=1 and",    "Info=5",        "UserPoint='x'", "Month=true",
        "Info='unterminated", "UserPoint=1.5", "UserPoint>1",   "Month=99999999999",
    };
    // A rejected expression must throw a FilterError whose message quotes the expression.
    for (const char* e : bad) {
        try {
            v.setFilter(QString::fromUtf8(e));
            ADD_FAILURE() << "accepted: " << e;
        } catch (const FilterError& err) {
            EXPECT_TRUE(err.message().contains(QString::fromUtf8(e)))
                << err.message().toStdString();
        }
        // After each rejection the earlier filter "UserPoint=2" and its two rows must still be in
        // force.
        EXPECT_EQ(v.filterText(), QStringLiteral("UserPoint=2"));
        EXPECT_EQ(v.count(), 2);
    }
}

TEST(FilterBooleans, EmptyFlagIsFalse) {
    Table tips(schemaOf(TableId::S));
    test::Changes tipsChange(tips);
    tips.insert(tipsChange.op(), {{F::S::Code, 1}, {F::S::Viewed, true}});
    tips.insert(tipsChange.op(), {{F::S::Code, 2}, {F::S::Viewed, false}});
    // Code 3 has no Viewed value, so "Viewed=false" matches codes 2 and 3 and gives a count of 2.
    tips.insert(tipsChange.op(), {{F::S::Code, 3}});
    EXPECT_TRUE(tipsChange.commit());
    TableView shown(tips);
    shown.setFilter(QStringLiteral("Viewed=false"));
    EXPECT_EQ(shown.count(), 2);
    // The keyword is matched regardless of case.
    shown.setFilter(QStringLiteral("Viewed=TRUE"));
    EXPECT_EQ(shown.count(), 1);
}

TEST(FilterText, QuotesAndNames) {
    Table sub(schemaOf(TableId::UnCat));
    test::Changes subChange(sub);
    sub.insert(subChange.op(), {{0, 1}, {F::UnCat::Name, QStringLiteral("<не указано>")}});
    sub.insert(subChange.op(), {{0, 2}, {F::UnCat::Name, QStringLiteral("Д'Артаньян")}});
    EXPECT_TRUE(subChange.commit());
    TableView shown(sub);
    shown.setFilter(QStringLiteral("Name='<не указано>'"));
    EXPECT_EQ(shown.count(), 1);
    // Inside a quoted literal, two quotes stand for one quote.
    shown.setFilter(QStringLiteral("Name='Д''Артаньян'"));
    EXPECT_EQ(shown.count(), 1);
}

}  // namespace
}  // namespace velmara
