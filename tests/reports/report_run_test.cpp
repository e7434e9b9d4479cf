// SPDX-License-Identifier: GPL-3.0-or-later
// What a run asks of the person before it computes, and how it refuses.
#include <gtest/gtest.h>

#include "reports/report_requests.h"
#include "reports/report_run.h"
#include "support/qt_print.h"
#include "support/scripted_interaction.h"

namespace velmara {
namespace {

ReportParams params() {
    ReportParams p;
    p.now = QDateTime(QDate(2013, 3, 15), QTime(12, 0));
    return p;
}

TEST(ReportRunTest, TheYearPromptRefusesAnythingButAYearOf1800To2099) {
    test::ScriptedInteraction ui;
    const QString refused[] = {QStringLiteral("abc"),   QStringLiteral("1799"),
                               QStringLiteral("2100"),  QStringLiteral(""),
                               QStringLiteral("20133"), QStringLiteral("2013.5")};
    for (const QString& t : refused)
        ui.answerPrompt(t);
    ui.answerPrompt(QStringLiteral("2099"));
    const auto p = askReportInputs(ui, ReportId::IncomesYearByMonth, params());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->year, 2099);
    EXPECT_EQ(ui.messages().size(), std::size(refused));
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("1800")));
    EXPECT_TRUE(ui.allAnswersUsed());

    test::ScriptedInteraction cancelled;
    cancelled.answerPrompt(QStringLiteral("x"));
    cancelled.answerPrompt(std::nullopt);
    EXPECT_FALSE(askReportInputs(cancelled, ReportId::ExpensesYearByMonth, params()));
    EXPECT_EQ(cancelled.messages().size(), 1u);
}

TEST(ReportRunTest, TheMonthComesFromTheChooserAndOtherReportsAskNothing) {
    test::ScriptedInteraction ui;
    ui.onDialog<CurMonthRequest>([](const CurMonthRequest& r) -> std::optional<CurMonthResult> {
        EXPECT_EQ(r.today, QDate(2013, 3, 15));
        return CurMonthResult{11, 2012};
    });
    const auto p = askReportInputs(ui, ReportId::IncomeMinusExpense, params());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->month, 11);
    EXPECT_EQ(p->year, 2012);

    ui.answerDialog<CurMonthRequest>(std::nullopt);
    EXPECT_FALSE(askReportInputs(ui, ReportId::ExpensesChosenMonth, params()));

    for (ReportId id : {ReportId::ExpensesCurrentMonth, ReportId::ExpensesInterval,
                        ReportId::AccountBalances, ReportId::CreditSummary}) {
        EXPECT_TRUE(askReportInputs(ui, id, params())) << static_cast<int>(id);
    }
    EXPECT_EQ(ui.dialogsRun().size(), 2);
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace velmara
