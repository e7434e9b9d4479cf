// SPDX-License-Identifier: GPL-3.0-or-later
// What "Выбор" of the credit dialogs takes and refuses.
#include "credits/credit_form.h"

#include <gtest/gtest.h>

namespace velmara {
namespace {

// The decimal separator handed to each check; every sum in these cases is typed with a comma, so a
// second comma makes the text no number.
const QChar kComma = QLatin1Char(',');
// Serves both as the credit page's date and as the debt page's own date in aCredit, so a credit
// comes back with CredDate equal to this day.
const QDate kToday(2013, 3, 15);

// A form that passes as a credit: a monthly payment of 1500 over 12 months, a first instalment of
// 0, and filled dates on both pages, so each case below breaks exactly one thing.
CreditFormInput aCredit() {
    CreditFormInput in;
    in.user = 2;
    in.isCredit = true;
    in.eRecName = QStringLiteral("Холодильник");
    in.eSum1 = QStringLiteral("0");
    in.eSum2 = QStringLiteral("1500");
    in.eMonthCount = QStringLiteral("12");
    in.dDate = kToday;
    in.crDate = QDate(2013, 4, 15);
    in.Dd = kToday;
    in.dDolg = QDate(2013, 4, 15);
    return in;
}

// Starts from a credit, so the credit fields stay filled; the debt reads its sum from eSumDolg and
// its dates from Dd and dDolg, which differ from the credit page's dates to show which page is
// used.
CreditFormInput aDebt() {
    CreditFormInput in = aCredit();
    in.isCredit = false;
    in.eSumDolg = QStringLiteral("3000");
    in.Dd = QDate(2013, 3, 1);
    in.dDolg = QDate(2013, 6, 30);
    return in;
}

TEST(CreditFormTest, RefusalsNameTheFaultAndTakeNothing) {
    struct Case {
        const char* what;
        CreditFormInput in;
        QString message;  // empty: only that some message is shown
    };
    // Takes the form by value, so each case changes its own copy and the helpers' forms stay
    // valid.
    auto with = [](CreditFormInput in, auto change) {
        change(in);
        return in;
    };
    const Case cases[] = {
        {"credit without a monthly payment", with(aCredit(), [](auto& i) { i.eSum2 = QString(); }),
         QStringLiteral("Сумма кредита не задана!")},
        {"credit with payment 0", with(aCredit(), [](auto& i) { i.eSum2 = QStringLiteral("0"); }),
         QStringLiteral("Сумма кредита не задана!")},
        {"credit without months",
         with(aCredit(), [](auto& i) { i.eMonthCount = QStringLiteral("0"); }),
         QStringLiteral("Количество месяцев выплат не задано!")},
        {"debt without a sum", with(aDebt(), [](auto& i) { i.eSumDolg = QString(); }),
         QStringLiteral("Сумма долга не задана!")},
        {"record without a name",
         with(aCredit(), [](auto& i) { i.eRecName = QStringLiteral("  "); }),
         QStringLiteral("Наименование записи не задано!")},
        {"two separators", with(aCredit(), [](auto& i) { i.eSum2 = QStringLiteral("15,0,1"); }),
         QStringLiteral("\"15,0,1\" не является числом.")},
        {"a first instalment that is no number on the other page",
         with(aDebt(), [](auto& i) { i.eSum1 = QStringLiteral("1,,2"); }), QString()},
        {"beyond the range of money",
         with(aCredit(), [](auto& i) { i.eSum2 = QStringLiteral("1000000000000000"); }), QString()},
        {"months beyond a whole number",
         with(aCredit(), [](auto& i) { i.eMonthCount = QStringLiteral("99999999999"); }),
         QString()},
        {"a date that does not exist", with(aCredit(), [](auto& i) { i.crDate = QDate(); }),
         QStringLiteral("Указана несуществующая дата.")},
    };
    // Every refusal must give no result, a non-empty error and the caption "Ошибка"; the exact
    // text is compared only where a case names one.
    for (const Case& c : cases) {
        const CreditFormCheck check = checkCreditForm(c.in, kComma);
        EXPECT_FALSE(check.result) << c.what;
        EXPECT_FALSE(check.answer.error.isEmpty()) << c.what;
        EXPECT_EQ(check.answer.caption, QStringLiteral("Ошибка")) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(check.answer.error, c.message) << c.what;
        }
    }
}

// A credit's sums are rounded to kopecks: "1500,456" becomes 1500,46, which is raw 15004600 since
// a unit holds four raw decimal places. Blank eSum1 and eSumDolg give zero money rather than a
// refusal.
TEST(CreditFormTest, SumsAreRoundedToKopecksAndEmptyFieldsGetTheirDefaults) {
    CreditFormInput in = aCredit();
    in.eSum2 = QStringLiteral("1500,456");
    in.eSum1 = QString();
    in.eSumDolg = QString();
    const CreditFormCheck c = checkCreditForm(in, kComma);
    ASSERT_TRUE(c.result) << c.answer.error.toStdString();
    const CreditValues& v = c.result->values;
    EXPECT_EQ(v.CredMonthSum, Money::fromRaw(15004600));
    EXPECT_EQ(v.CredSumStart, Money());
    EXPECT_EQ(v.CredDolgSum, Money());
    EXPECT_EQ(v.CredMonthCount, 12);
    EXPECT_EQ(v.CredMonthOut, 12);
    EXPECT_EQ(v.CredDate, kToday);
    EXPECT_EQ(v.CredDateStart, QDate(2013, 4, 15));
    EXPECT_EQ(c.result->DlgUser, 2);
    EXPECT_TRUE(v.CredIsCredit);

    // Halves go away from zero, and "0,0" passes the text check as 0.
    in.eSum2 = QStringLiteral("0,005");
    // "0,005" rounds up to 0,01, which is raw 100, while "0,0" in the first instalment is accepted
    // as zero.
    in.eSum1 = QStringLiteral("0,0");
    ASSERT_TRUE(checkCreditForm(in, kComma).result);
    EXPECT_EQ(checkCreditForm(in, kComma).result->values.CredMonthSum, Money::fromRaw(100));
}

// With months left blank a debt gets 1, and "2999,999" rounds to 3000,00. CredDate comes from Dd,
// and both CredDateStart and CredDateDolg come from dDolg.
TEST(CreditFormTest, ADebtTakesTheDatesOfItsOwnPageAndOneMonthWhenNoneIsTyped) {
    CreditFormInput in = aDebt();
    in.eMonthCount = QString();
    in.eSumDolg = QStringLiteral("2999,999");
    const CreditFormCheck c = checkCreditForm(in, kComma);
    ASSERT_TRUE(c.result) << c.answer.error.toStdString();
    const CreditValues& v = c.result->values;
    EXPECT_FALSE(v.CredIsCredit);
    EXPECT_EQ(v.CredMonthCount, 1);
    EXPECT_EQ(v.CredDolgSum, Money::fromUnits(3000));
    EXPECT_EQ(v.CredDate, QDate(2013, 3, 1));
    EXPECT_EQ(v.CredDateStart, QDate(2013, 6, 30));
    EXPECT_EQ(v.CredDateDolg, QDate(2013, 6, 30));
}

// Unlike a credit's sums, a repayment keeps all four raw decimals: "1500,456" becomes raw
// 15004560, not 15004600.
TEST(CreditFormTest, ARepaymentKeepsItsSumAsTypedAndRefusesNoNumber) {
    const RepaymentFormCheck ok = checkRepaymentForm(QStringLiteral("1500,456"), kToday, kComma);
    ASSERT_TRUE(ok.result);
    EXPECT_EQ(ok.result->PaySum, Money::fromRaw(15004560));
    EXPECT_EQ(ok.result->PayDate, kToday);
    // Blank, spaces only, two separators, letters and a negative sign are each refused with some
    // message.
    for (const char* typed : {"", "  ", "1,2,3", "abc", "-5"}) {
        const RepaymentFormCheck bad = checkRepaymentForm(QString::fromUtf8(typed), kToday, kComma);
        EXPECT_FALSE(bad.result) << typed;
        EXPECT_FALSE(bad.answer.error.isEmpty()) << typed;
    }
    EXPECT_EQ(checkRepaymentForm(QString(), kToday, kComma).answer.error,
              QStringLiteral("Сумма погашения не задана!"));
    // A valid sum with an invalid date is still refused.
    EXPECT_FALSE(checkRepaymentForm(QStringLiteral("10"), QDate(), kComma).result);
}

}  // namespace
}  // namespace velmara
