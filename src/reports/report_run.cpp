// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_run.h"

#include "common/interaction.h"
#include "reports/report_requests.h"

namespace velmara {

std::optional<ReportParams> resolveReportInputs(const ReportInfo& report, ReportInputs& inputs,
                                                ReportParams params) {
    // Only the period that the report's input names is asked for. Any nullopt returns at once, so
    // later values, the user among them, are never asked after a cancel.
    switch (report.input) {
        case ReportInput::None:
            // The source still hears that no period is needed, so a source that was given one can
            // refuse it by throwing.
            inputs.noPeriod();
            break;
        case ReportInput::Month: {
            const std::optional<ReportMonth> chosen = inputs.month(params);
            if (!chosen) return std::nullopt;
            params.month = chosen->month;
            params.year = chosen->year;
            break;
        }
        case ReportInput::Year: {
            const std::optional<int> year = inputs.year(params);
            if (!year) return std::nullopt;
            params.year = *year;
            break;
        }
        case ReportInput::Interval: {
            const std::optional<ReportInterval> interval = inputs.interval(params);
            if (!interval) return std::nullopt;
            params.from = interval->from;
            params.to = interval->to;
            break;
        }
    }
    // The user is always asked last, after whichever period the report needs.
    const std::optional<ReportUser> user = inputs.user(params);
    if (!user) return std::nullopt;
    params.allUsers = user->allUsers;
    params.userCode = user->code;
    // params came in by value, so the caller sees the filled values only through this return.
    return params;
}

std::optional<ReportMonth> PersonReportInputs::month(const ReportParams& params) {
    // The chooser's proposal comes from the date part of params.now.
    const auto chosen = ui_.run(CurMonthRequest{params.now.date()});
    if (!chosen) return std::nullopt;
    return ReportMonth{chosen->ReportMonth, chosen->ReportYear};
}

std::optional<int> PersonReportInputs::year(const ReportParams& params) {
    // Asked again after a refused text; the refused text is proposed.
    QString proposed = QString::number(params.now.date().year());
    for (;;) {
        // The first proposal is the year of params.now. Cancelling returns nullopt, and any text
        // that parseReportYear refuses brings an error message and then the prompt again.
        const std::optional<QString> typed = ui_.prompt(
            QString::fromUtf16(kYearPromptCaption), QString::fromUtf16(kYearPromptLabel), proposed);
        if (!typed) return std::nullopt;
        if (const std::optional<int> year = parseReportYear(*typed)) return year;
        ui_.message(reportYearMessage(*typed), QStringLiteral("Ошибка"), MessageKind::Error);
        proposed = *typed;
    }
}

std::optional<ReportInterval> PersonReportInputs::interval(const ReportParams& params) {
    // The page's fields have already put the interval into params, so the same values come back
    // unchanged and this source never cancels here.
    return ReportInterval{params.from, params.to};
}

std::optional<ReportUser> PersonReportInputs::user(const ReportParams& params) {
    // Likewise, the user choice is returned exactly as the page's fields set it.
    return ReportUser{params.allUsers, params.userCode};
}

std::optional<ReportParams> askReportInputs(UserInteraction& ui, const ReportInfo& report,
                                            ReportParams params) {
    // The inputs live only for this call and hold a reference to ui.
    PersonReportInputs inputs(ui);
    return resolveReportInputs(report, inputs, std::move(params));
}

std::optional<ReportResult> computeReport(const Database& db, UserInteraction& ui,
                                          const ReportInfo& report, const ReportParams& params) {
    // Only ReportError is turned into a message and nullopt; any other exception leaves this
    // function.
    try {
        return runReport(db, report, params);
    } catch (const ReportError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return std::nullopt;
    }
}

}  // namespace velmara
