// SPDX-License-Identifier: GPL-3.0-or-later
// What a run asks of the person before it computes, and how it refuses.
#include <gtest/gtest.h>

#include "reports/report_requests.h"
#include "reports/report_run.h"
#include "support/qt_print.h"
#include "support/reports.h"
#include "support/scripted_interaction.h"

namespace velmara {
namespace {

ReportParams params() {
    ReportParams p;
    p.now = QDateTime(QDate(2013, 3, 15), QTime(12, 0));
    return p;
}

// Scripted answers are used in order. Each refused text adds one message and the prompt is asked
// again, so six refusals give six messages before "2099" is accepted. The refused texts cover
// letters, each side of the range, an empty text, five digits and a fraction.
TEST(ReportRunTest, TheYearPromptRefusesAnythingButAYearOf1800To2099) {
    test::ScriptedInteraction ui;
    const QString refused[] = {QStringLiteral("abc"),   QStringLiteral("1799"),
                               QStringLiteral("2100"),  QStringLiteral(""),
                               QStringLiteral("20133"), QStringLiteral("2013.5")};
    for (const QString& t : refused)
        ui.answerPrompt(t);
    ui.answerPrompt(QStringLiteral("2099"));
    const auto p = askReportInputs(ui, test::report(u"Доходы за год по месяцам"), params());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->year, 2099);
    EXPECT_EQ(ui.messages().size(), std::size(refused));
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("1800")));
    EXPECT_TRUE(ui.allAnswersUsed());

    // A nullopt answer stands for a cancelled prompt. After one refused text, cancelling makes the
    // whole request yield nothing, with exactly one message shown.
    test::ScriptedInteraction cancelled;
    cancelled.answerPrompt(QStringLiteral("x"));
    cancelled.answerPrompt(std::nullopt);
    EXPECT_FALSE(askReportInputs(cancelled, test::report(u"Расходы за год по месяцам"), params()));
    EXPECT_EQ(cancelled.messages().size(), 1u);
}

TEST(ReportRunTest, TheMonthComesFromTheChooserAndOtherReportsAskNothing) {
    test::ScriptedInteraction ui;
    // The chooser receives the date part of params.now as "today". Its answer, November 2012, is
    // expected to land unchanged in the run's month and year.
    ui.onDialog<CurMonthRequest>([](const CurMonthRequest& r) -> std::optional<CurMonthResult> {
        EXPECT_EQ(r.today, QDate(2013, 3, 15));
        return CurMonthResult{11, 2012};
    });
    const auto p = askReportInputs(ui, test::report(u"Доход минус расход"), params());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->month, 11);
    EXPECT_EQ(p->year, 2012);

    // The next chooser is cancelled, so the request for a chosen-month report yields nothing.
    ui.answerDialog<CurMonthRequest>(std::nullopt);
    EXPECT_FALSE(
        askReportInputs(ui, test::report(u"Расходы за указанный месяц (выбор)"), params()));

    // None of these four reports is expected to open a dialog or show a message. The two dialogs
    // counted afterwards are the two chooser runs above.
    for (const ReportInfo* r :
         {&test::report(u"Расходы за текущий месяц"), &test::report(u"Расходы за интервал времени"),
          &test::report(u"Остаток на счетах пользователя"),
          &test::report(u"Кредит - сводный отчет")}) {
        EXPECT_TRUE(askReportInputs(ui, *r, params())) << r->title.toStdString();
    }
    EXPECT_EQ(ui.dialogsRun().size(), 2);
    EXPECT_TRUE(ui.messages().empty());
}

// The one way a run gets its values: every report asks its source for the
// period its input names and nothing else, then for the user, and the
// answers land in the run's values.
TEST(ReportRunTest, EveryReportAsksItsSourceForItsPeriodThenTheUser) {
    // Records each call in order and returns a fixed answer. The recorded list then shows both
    // which period method was used and that user() came after it.
    struct Recorded : ReportInputs {
        QStringList asked;
        std::optional<ReportMonth> month(const ReportParams&) override {
            asked << QStringLiteral("month");
            return ReportMonth{11, 2012};
        }
        std::optional<int> year(const ReportParams&) override {
            asked << QStringLiteral("year");
            return 2011;
        }
        std::optional<ReportInterval> interval(const ReportParams&) override {
            asked << QStringLiteral("interval");
            return ReportInterval{QDate(2013, 1, 1), QDate(2013, 1, 31)};
        }
        void noPeriod() override { asked << QStringLiteral("none"); }
        std::optional<ReportUser> user(const ReportParams&) override {
            asked << QStringLiteral("user");
            return ReportUser{true, 7};
        }
    };
    for (const ReportInfo& report : reportList()) {
        SCOPED_TRACE(report.title.toStdString());
        Recorded source;
        const auto p = resolveReportInputs(report, source, params());
        ASSERT_TRUE(p);
        // Maps the report's input kind to the call expected first. Any kind other than month, year
        // or interval is expected to call noPeriod.
        const QString period = report.input == ReportInput::Month      ? QStringLiteral("month")
                               : report.input == ReportInput::Year     ? QStringLiteral("year")
                               : report.input == ReportInput::Interval ? QStringLiteral("interval")
                                                                       : QStringLiteral("none");
        EXPECT_EQ(source.asked, (QStringList{period, QStringLiteral("user")}));
        EXPECT_TRUE(p->allUsers);
        EXPECT_EQ(p->userCode, 7);
        if (report.input == ReportInput::Month) {
            EXPECT_EQ(p->month, 11);
        } else if (report.input == ReportInput::Year) {
            EXPECT_EQ(p->year, 2011);
        } else if (report.input == ReportInput::Interval) {
            EXPECT_EQ(p->to, QDate(2013, 1, 31));
        }
    }
    // A period that is not given ends the run before the user is asked.
    struct Cancelled : Recorded {
        std::optional<int> year(const ReportParams&) override { return std::nullopt; }
    } cancelled;
    EXPECT_FALSE(
        resolveReportInputs(test::report(u"Доходы за год по месяцам"), cancelled, params()));
    EXPECT_TRUE(cancelled.asked.isEmpty());
}

}  // namespace
}  // namespace velmara
