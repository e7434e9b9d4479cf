// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_run.h"

#include "common/interaction.h"
#include "reports/report_requests.h"

namespace velmara {

namespace {

// The year from the prompt, asked again after a refused text; nullopt when
// the person cancelled.
std::optional<int> askYear(UserInteraction& ui, QDate today) {
    QString proposed = QString::number(today.year());
    for (;;) {
        const std::optional<QString> typed = ui.prompt(
            QString::fromUtf16(kYearPromptCaption), QString::fromUtf16(kYearPromptLabel), proposed);
        if (!typed) return std::nullopt;
        if (const std::optional<int> year = parseReportYear(*typed)) return year;
        ui.message(reportYearMessage(*typed), QStringLiteral("Ошибка"), MessageKind::Error);
        proposed = *typed;
    }
}

}  // namespace

std::optional<ReportParams> askReportInputs(UserInteraction& ui, ReportId id, ReportParams params) {
    switch (reportInfo(id).input) {
        case ReportInput::None:
        case ReportInput::Interval:
            break;
        case ReportInput::Month: {
            const auto chosen = ui.run(CurMonthRequest{params.now.date()});
            if (!chosen) return std::nullopt;
            params.month = chosen->ReportMonth;
            params.year = chosen->ReportYear;
            break;
        }
        case ReportInput::Year: {
            const std::optional<int> year = askYear(ui, params.now.date());
            if (!year) return std::nullopt;
            params.year = *year;
            break;
        }
    }
    return params;
}

std::optional<ReportResult> computeReport(const Database& db, UserInteraction& ui, ReportId id,
                                          const ReportParams& params) {
    try {
        return runReport(db, id, params);
    } catch (const ReportError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return std::nullopt;
    }
}

}  // namespace velmara
