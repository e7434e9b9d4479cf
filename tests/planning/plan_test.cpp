// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/plan.h"

#include <gtest/gtest.h>

#include "store/record_codes.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// The year and month that every fixture helper and most expectations default to; the fixture's
// world is dated inside that month.
constexpr int kYear = 2013;
constexpr int kMonth = 3;

// Parses with "." as the decimal separator and dereferences the result, so it is given only
// literals that parse.
Money sum(const char* text) {
    return *Money::parse(QString::fromLatin1(text), QLatin1Char('.'));
}

// Each helper writes inside its own Database::Operation and commits before it returns, so the next
// CalcPlanFact or lookup sees the record.
class PlanTest : public ::testing::Test {
  protected:
    // An account of user 1 with the given rate (empty: none).
    int32_t account(std::optional<Money> kurs) {
        // The rate field is written only when a rate is given, so std::nullopt leaves the account
        // with no rate at all, unlike Money(), which stores a zero. The returned value is the new
        // account's Code, which records point to.
        Database::Operation op(db);
        FieldValues v = {{F::Counts::User, 1}, {F::Counts::Name, QStringLiteral("Счет")}};
        if (kurs) v.push_back({F::Counts::Kurs, *kurs});
        const Row r = createRecord(op, TableId::Counts, v);
        op.commit();
        return db.tbCounts().intOr(r, F::Counts::Code, 0);
    }
    // Files an expense of user 1 on the first day of the given month, by category and by account
    // code.
    void expense(int cat, Money s, int32_t countPoint, int year = kYear, int month = kMonth) {
        Database::Operation op(db);
        createRecord(op, TableId::Rash,
                     {{F::Rash::CatPont, cat},
                      {F::Rash::Year, year},
                      {F::Rash::Month, month},
                      {F::Rash::Date, QDate(year, month, 1)},
                      {F::Rash::UserPoint, 1},
                      {F::Rash::CountPoint, countPoint},
                      {F::Rash::Summ, s}});
        op.commit();
    }
    void income(int source, Money s, int32_t countPoint) {
        Database::Operation op(db);
        createRecord(op, TableId::InList,
                     {{F::InList::DohodPont, source},
                      {F::InList::Year, kYear},
                      {F::InList::Month, kMonth},
                      {F::InList::UserPoint, 1},
                      {F::InList::CountPoint, countPoint},
                      {F::InList::Summ, s}});
        op.commit();
    }
    // addPlanRow creates the row with its default values for the month; the planned sum and the
    // optional category are written in a second operation. After the commit the row is looked up
    // again by its code, and that lookup is what the helper returns.
    Row row(PlanKind kind, std::optional<int> cat, Money planned, int year = kYear,
            int month = kMonth) {
        const int32_t code = *addPlanRow(db, kind, year, month);
        Table& t = db.table(planTable(kind));
        Database::Operation op(db);
        const Row r = *t.findCode(code);
        t.setValue(op, r, F::Plan::SummPlan, planned);
        if (cat) t.setValue(op, r, F::Plan::CatPont, *cat);
        op.commit();
        return *t.findCode(code);
    }
    Money value(PlanKind kind, Row r, int field) {
        return db.table(planTable(kind)).money(r, field);
    }
    // Counts the rows of one month in the kind's plan table; each boolean match adds 0 or 1.
    int monthRows(PlanKind kind, int year, int month) {
        const Table& t = db.table(planTable(kind));
        int n = 0;
        for (Row r : t.allRows())
            n += t.intValue(r, F::Plan::Year) == year && t.intValue(r, F::Plan::Month) == month;
        return n;
    }
    // The world is dated 2013-03-15, and db and the change tracker are bound to its database.
    test::TestWorld w{QDate(2013, 3, 15)};
    Database& db = *w.db;
    test::Changes change{db};
};

// The fact is the sum of the category's expenses for exactly that year and month, each multiplied
// by its account's rate, then rounded to whole units: 100.40 + 200.20 = 300.60 becomes 301. For an
// expense row, Itog is plan minus fact: 500 - 301 = 199. The other month, the earlier year and the
// other category are left out.
TEST_F(PlanTest, FactIsTheMonthsSumAtTheAccountsRatesRoundedToWholeUnits) {
    const int32_t plain = account(Money::fromUnits(1));
    const Row r = row(PlanKind::Expense, 5, Money::fromUnits(500));
    expense(5, sum("100.40"), plain);
    expense(5, sum("200.20"), plain);
    expense(5, sum("999"), plain, kYear, kMonth + 1);  // another month
    expense(5, sum("999"), plain, kYear - 1, kMonth);  // the same month a year earlier
    expense(6, sum("999"), plain);                     // another category
    ASSERT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    EXPECT_EQ(value(PlanKind::Expense, r, F::Plan::SummFact), Money::fromUnits(301));
    EXPECT_EQ(value(PlanKind::Expense, r, F::Plan::Itog), Money::fromUnits(199));

    // The first expense on an account worth 2.5: 251 + 200.20.
    const int32_t dear = account(sum("2.5"));
    // Only one expense has the sum 100.40, so it is moved to the dearer account: 100.40 × 2.5 =
    // 251, plus 200.20 gives 451.20, which rounds to 451, and 500 - 451 = 49.
    Database::Operation op(db);
    for (Row e : db.tbRash().allRows()) {
        if (db.tbRash().money(e, F::Rash::Summ) == sum("100.40"))
            db.tbRash().setValue(op, e, F::Rash::CountPoint, dear);
    }
    op.commit();
    ASSERT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    EXPECT_EQ(value(PlanKind::Expense, r, F::Plan::SummFact), Money::fromUnits(451));
    EXPECT_EQ(value(PlanKind::Expense, r, F::Plan::Itog), Money::fromUnits(49));
    // Written with the operation.
    auto again = w.reopen();
    EXPECT_EQ(again->tbRashPlan().money(
                  *again->tbRashPlan().findCode(db.tbRashPlan().intOr(r, F::Plan::Code, 0)),
                  F::Plan::SummFact),
              Money::fromUnits(451));
}

TEST_F(PlanTest, HalvesRoundToTheEvenNeighbour) {
    struct Case {
        const char* fact;
        int shown;
        int difference;  // of a plan of 1000
    };
    for (const Case& c : {Case{"250.5", 250, 750}, Case{"251.5", 252, 748}, Case{"0.5", 0, 1000},
                          Case{"1.4999", 1, 999}}) {
        SCOPED_TRACE(c.fact);
        // A fresh world per case, so the expenses of earlier cases are not added in. Account 1
        // counts at rate one here, since each fact equals its sum.
        test::TestWorld other(QDate(2013, 3, 15));
        Database& d = *other.db;
        const int32_t code = *addPlanRow(d, PlanKind::Expense, kYear, kMonth);
        Database::Operation op(d);
        d.tbRashPlan().setValue(op, *d.tbRashPlan().findCode(code), F::Plan::CatPont, 7);
        createRecord(op, TableId::Rash,
                     {{F::Rash::CatPont, 7},
                      {F::Rash::Year, kYear},
                      {F::Rash::Month, kMonth},
                      {F::Rash::CountPoint, 1},
                      {F::Rash::Summ, sum(c.fact)}});
        op.commit();
        ASSERT_TRUE(CalcPlanFact(d, other.ui, kYear, kMonth));
        const Row r = *d.tbRashPlan().findCode(code);
        EXPECT_EQ(d.tbRashPlan().money(r, F::Plan::SummFact), Money::fromUnits(c.shown));
        EXPECT_EQ(d.tbRashPlan().money(r, F::Plan::Itog), Money::fromUnits(c.difference));
    }
}

// An account with no rate, one with rate zero, and a code that matches no account each count at
// rate 1: 10 + 20 + 30 = 60. For incomes Itog is fact minus plan: 60 - 100 = -40.
TEST_F(PlanTest, RatesThatAreEmptyZeroOrMissingCountAsOne) {
    const int32_t empty = account(std::nullopt);
    const int32_t zero = account(Money());
    const Row r = row(PlanKind::Income, 3, Money::fromUnits(100));
    income(3, sum("10"), empty);
    income(3, sum("20"), zero);
    income(3, sum("30"), 9999);  // no such account
    ASSERT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    EXPECT_EQ(value(PlanKind::Income, r, F::Plan::SummFact), Money::fromUnits(60));
    // Incomes: fact minus plan.
    EXPECT_EQ(value(PlanKind::Income, r, F::Plan::Itog), Money::fromUnits(-40));
}

// For expenses the difference is plan minus fact, and for incomes it is fact minus plan. better is
// true only when the difference is above zero.
TEST_F(PlanTest, TotalsAreGreenOnlyWhenTheMonthGoesBetter) {
    const int32_t acc = account(Money::fromUnits(1));
    row(PlanKind::Expense, 1, Money::fromUnits(300));
    row(PlanKind::Income, 1, Money::fromUnits(300));
    expense(1, Money::fromUnits(300), acc);
    income(1, Money::fromUnits(300), acc);
    ASSERT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    const PlanTotals out = PreparePlanSumm(db, PlanKind::Expense, kYear, kMonth);
    const PlanTotals in = PreparePlanSumm(db, PlanKind::Income, kYear, kMonth);
    EXPECT_EQ(out.plan, 300);
    EXPECT_EQ(out.fact, 300);
    EXPECT_EQ(out.difference, 0);
    EXPECT_FALSE(out.better);  // equal totals are red
    EXPECT_FALSE(in.better);

    // After this step expenses have plan 350 and fact 300, a difference of 50. Incomes have fact
    // 300 + 80 = 380 against plan 350, a difference of 30.
    row(PlanKind::Expense, 2, Money::fromUnits(50));
    row(PlanKind::Income, 2, Money::fromUnits(50));
    income(2, Money::fromUnits(80), acc);
    ASSERT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    const PlanTotals out2 = PreparePlanSumm(db, PlanKind::Expense, kYear, kMonth);
    const PlanTotals in2 = PreparePlanSumm(db, PlanKind::Income, kYear, kMonth);
    EXPECT_TRUE(out2.better);
    EXPECT_EQ(out2.difference, 50);
    EXPECT_TRUE(in2.better);
    EXPECT_EQ(in2.difference, 30);
    EXPECT_EQ(in2.fact, 380);
}

// Two expense rows share category 4, and two income rows both lack a category, which also counts
// as equal. The check reports each list, expenses first, under the caption "Информация", returns
// false, and writes no fact: SummFact stays null.
TEST_F(PlanTest, DuplicateCategoriesStopTheRecalculationUntilOneGoes) {
    const int32_t acc = account(Money::fromUnits(1));
    const Row a = row(PlanKind::Expense, 4, Money::fromUnits(10));
    const int32_t second =
        db.tbRashPlan().intOr(row(PlanKind::Expense, 4, Money::fromUnits(20)), F::Plan::Code, 0);
    row(PlanKind::Income, std::nullopt, Money::fromUnits(10));
    row(PlanKind::Income, std::nullopt, Money::fromUnits(10));  // two empty ones are equal
    expense(4, Money::fromUnits(7), acc);
    EXPECT_FALSE(CalcPlanFact(db, w.ui, kYear, kMonth));
    EXPECT_EQ(w.ui.messageTexts(),
              (QStringList{QStringLiteral("В списке расходов найдены одинаковые категории!\r\n"
                                          "Расчет фактических сумм остановлен."),
                           QStringLiteral("В списке доходов найдены одинаковые категории!\r\n"
                                          "Расчет фактических сумм остановлен.")}));
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
    EXPECT_TRUE(db.tbRashPlan().isNull(a, F::Plan::SummFact));

    // Each deletion asks for confirmation first, so a yes is queued before each one. Removing one
    // duplicate expense row and the whole income month (2 rows) lets the recalculation pass
    // without messages.
    w.ui.answerYes();
    ASSERT_TRUE(deletePlanRow(db, w.ui, PlanKind::Expense, second));
    w.ui.answerYes();
    ASSERT_EQ(deleteMonthPlan(db, w.ui, PlanKind::Income, kYear, kMonth), 2);
    w.ui.clearRecords();
    EXPECT_TRUE(CalcPlanFact(db, w.ui, kYear, kMonth));
    EXPECT_TRUE(w.ui.messageTexts().isEmpty());
    EXPECT_EQ(
        db.tbRashPlan().money(*db.tbRashPlan().findCode(db.tbRashPlan().intOr(a, F::Plan::Code, 0)),
                              F::Plan::SummFact),
        Money::fromUnits(7));
}

// Only categories the month does not yet plan are added: category 2 is already there, so one fewer
// than the live count is added, and a second call adds 0. The income list starts empty, so it
// gains one row per live income entry.
TEST_F(PlanTest, FillAllAddsEachMissingCategoryOnce) {
    row(PlanKind::Expense, 2, Money::fromUnits(5));
    const int cats = db.tbCat().liveCount();
    EXPECT_EQ(fillAllCategories(db, w.ui, PlanKind::Expense, kYear, kMonth), cats - 1);
    EXPECT_EQ(monthRows(PlanKind::Expense, kYear, kMonth), cats);
    EXPECT_EQ(fillAllCategories(db, w.ui, PlanKind::Expense, kYear, kMonth), 0);
    EXPECT_EQ(monthRows(PlanKind::Expense, kYear, kMonth), cats);
    // New rows carry the default plan and were recalculated.
    const Table& t = db.tbRashPlan();
    // Every added row has the default plan of 1000 and no expenses, so its Itog after the
    // recalculation equals the plan.
    for (Row r : t.allRows()) {
        if (t.intValue(r, F::Plan::Year) != kYear || t.intValue(r, F::Plan::CatPont) == 2) continue;
        EXPECT_EQ(t.money(r, F::Plan::SummPlan), Money::fromUnits(1000));
        EXPECT_EQ(t.money(r, F::Plan::Itog), Money::fromUnits(1000));
    }
    EXPECT_EQ(fillAllCategories(db, w.ui, PlanKind::Income, kYear, kMonth),
              db.tbInData().liveCount());
}

// January's previous month is December of the year before. When that month is empty, nothing is
// added and the message names month 12.
TEST_F(PlanTest, JanuaryCopiesDecemberOfTheYearBefore) {
    EXPECT_EQ(copyPreviousMonth(db, w.ui, PlanKind::Expense, 2013, 1), 0);
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("В 12-м месяце план не обнаружен!")});
    EXPECT_EQ(monthRows(PlanKind::Expense, 2013, 1), 0);

    row(PlanKind::Expense, 1, sum("1500.5"), 2012, 12);
    row(PlanKind::Expense, 2, sum("80"), 2012, 12);
    // Category 2 is already planned for January, so only category 1 is copied. Its plan keeps the
    // unrounded 1500.5, and the copy's month is set to 1.
    row(PlanKind::Expense, 2, sum("90"), 2013, 1);  // already planned: not copied
    w.ui.clearRecords();
    EXPECT_EQ(copyPreviousMonth(db, w.ui, PlanKind::Expense, 2013, 1), 1);
    EXPECT_TRUE(w.ui.messageTexts().isEmpty());
    const Table& t = db.tbRashPlan();
    bool copied = false;
    for (Row r : t.allRows()) {
        if (t.intValue(r, F::Plan::Year) == 2013 && t.intValue(r, F::Plan::CatPont) == 1) {
            copied = true;
            EXPECT_EQ(t.money(r, F::Plan::SummPlan), sum("1500.5"));
            EXPECT_EQ(t.intValue(r, F::Plan::Month), 1);
        }
    }
    EXPECT_TRUE(copied);
    EXPECT_EQ(monthRows(PlanKind::Expense, 2013, 1), 2);
    EXPECT_EQ(previousMonth(2013, 3), (std::pair{2013, 2}));
}

// The typed sum is parsed with the given separator, here ",". Text that does not parse, or a
// category name not in the list, returns false and leaves the stored value unchanged.
TEST_F(PlanTest, TypedValuesAreCheckedBeforeTheyAreTaken) {
    const Row r = row(PlanKind::Expense, std::nullopt, Money::fromUnits(1000));
    EXPECT_FALSE(
        setPlanSum(db, w.ui, PlanKind::Expense, r, QStringLiteral("много"), QLatin1Char(',')));
    EXPECT_EQ(db.tbRashPlan().money(r, F::Plan::SummPlan), Money::fromUnits(1000));
    EXPECT_TRUE(
        setPlanSum(db, w.ui, PlanKind::Expense, r, QStringLiteral("1500,5"), QLatin1Char(',')));
    EXPECT_EQ(db.tbRashPlan().money(r, F::Plan::SummPlan), sum("1500.5"));
    EXPECT_FALSE(setPlanCategory(db, w.ui, PlanKind::Expense, r, QStringLiteral("Нет такой")));
    EXPECT_TRUE(db.tbRashPlan().isNull(r, F::Plan::CatPont));
    EXPECT_TRUE(setPlanCategory(db, w.ui, PlanKind::Expense, r, QStringLiteral("Транспорт")));
    EXPECT_EQ(db.tbRashPlan().intValue(r, F::Plan::CatPont), 2);
    // The heading starts with a space, then the kind's word and the month's name.
    EXPECT_EQ(planMonthText(PlanKind::Income, 5), QStringLiteral(" Доходы: план на май"));
    EXPECT_EQ(planMonthText(PlanKind::Expense, 12), QStringLiteral(" Расходы: план на декабрь"));
}

// With every user removed, addPlanRow returns an empty result and writes no row.
TEST_F(PlanTest, NoRowIsAddedWithoutAnyUser) {
    Database::Operation op(db);
    for (Row r : db.tbUsers().allRows())
        db.tbUsers().remove(op, r);
    op.commit();
    EXPECT_FALSE(addPlanRow(db, PlanKind::Expense, kYear, kMonth));
    EXPECT_EQ(monthRows(PlanKind::Expense, kYear, kMonth), 0);
}

}  // namespace
}  // namespace velmara
