// SPDX-License-Identifier: GPL-3.0-or-later
// What the report page asks of its two choosers, and what they hand back.
// The choosers change nothing: the page takes the title, the run takes the
// month.
#pragma once

#include <QDate>
#include <QString>

namespace velmara {

// TfmReportSelect ("Выбор отчета..."): the title of the report chosen.
struct ReportSelectResult {
    QString DlgReportTitle;
};
struct ReportSelectRequest {
    using Result = ReportSelectResult;
    static constexpr const char* dialogClass = "TfmReportSelect";
};

// TfmCurMonth ("Выбор месяца"): a month (1..12) and a year (1800..2099).
// It proposes a month from `today`.
struct CurMonthResult {
    int ReportMonth = 0;
    int ReportYear = 0;
};
struct CurMonthRequest {
    using Result = CurMonthResult;
    static constexpr const char* dialogClass = "TfmCurMonth";
    QDate today;
};

}  // namespace velmara
