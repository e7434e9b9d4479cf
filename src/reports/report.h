// SPDX-License-Identifier: GPL-3.0-or-later
// The seventeen reports: which there are, what a run needs, and what it
// hands back.
//
// The reports are one table (report.cpp): a row per report, in the order
// of the chooser, with its title, its place in the chooser, what a run asks
// for, how its output is shown, and its computation. A new report is its
// computation and one row there; the page, the chooser and velmara-cli
// list the table.
//
// A report is a computation over the tables and a few plain values; it
// reads the tables through its own walks (never a page's view, never a
// filter of anyone's) and hands back its text lines, its chart title lines
// and its chart points. The report page shows them; the command-line
// companion prints them. Nothing here changes a table, so a report can run
// at any time, also in a folder the program has open.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/formats.h"
#include "common/status.h"

namespace velmara {

class Database;

class ReportSheet;

// What a run has to ask of the person (or take from the page) before the
// computation can start.
enum class ReportInput {
    None,      // the current or previous month, or no period at all
    Month,     // a month and a year from the month chooser TfmCurMonth
    Year,      // a year from the prompt "За какой год?"
    Interval,  // the two dates eRepDate1 and eRepDate2
};

// Which sub-page of the report page a run brings to the front.
enum class ReportFront { Unchanged, Chart, Text };

enum class ChartKind { Pie, Bar };

// One report: its row of the table.
struct ReportInfo {
    QString title;  // "Расходы за текущий месяц": how the person and cbRep name it
    QString button;  // the chooser's radio button, "rb1"
    QString group;   // the chooser's group, "Расходы"
    ReportInput input;
    ChartKind chart;
    ReportFront front;
    // The chooser keeps one marked button per group: "Выбор" takes the
    // marked one of the highest rank.
    int choiceRank;
    // Writes the report's lines and points into the sheet, from the tables
    // and the sheet's parameters. Throws ReportError for parameters it
    // cannot use.
    void (*compute)(ReportSheet& sheet);
};

// All seventeen, in the order of the chooser's groups.
const std::vector<ReportInfo>& reportList();
// The report with exactly this title (case-sensitive); nullptr for any
// other text.
const ReportInfo* reportByTitle(QStringView title);

// A month of the month reports.
struct ReportMonth {
    int month = 0;  // 1..12
    int year = 0;
};
// The month before today's ("Расходы за прошлый месяц"): December of the
// year before in January.
ReportMonth previousReportMonth(QDate today);
// What the month chooser proposes: two months before today's month, but
// January of this year in January and February.
ReportMonth proposedReportMonth(QDate today);

// The years a report can be asked for.
constexpr int kFirstReportYear = 1800;
constexpr int kLastReportYear = 2099;
// The year typed into the year prompt (spaces around it allowed); nullopt
// for anything that is not a year of kFirstReportYear..kLastReportYear.
std::optional<int> parseReportYear(const QString& text);
// Why `text` was refused as a year, for the person.
QString reportYearMessage(const QString& text);

// The values a run is computed from, besides the tables.
struct ReportParams {
    // Today and the creation stamp of the header ("Дата/время создания
    // отчета"); a midnight time is left out of the stamp.
    QDateTime now;
    // The chosen month (ReportInput::Month) or the year (ReportInput::Year,
    // `month` unused). The current and previous month follow from `now`.
    int month = 0;
    int year = 0;
    // The interval (ReportInput::Interval), both days counted.
    QDate from;
    QDate to;
    // All users, or the user with this Code (the current user). Reports over
    // the whole family ("Кто сколько потратил за интервал") ignore both.
    bool allUsers = false;
    int userCode = 0;
    // The base currency's word (the setting eVal), written after every sum.
    QString currency;
    // Decimal separator and short date of the texts.
    Formats formats;
    // Told the run's progress, 0..100, where a long report tells it (pgRep).
    std::function<void(int)> progress;
};

struct ChartPoint {
    double value = 0;
    QString label;
    // 0x00BBGGRR as the tables keep colours; nullopt: the chart's next colour.
    std::optional<uint32_t> color;
};

struct ReportResult {
    QStringList lines;       // memoRep, one entry a line; an empty entry is an empty line
    QStringList titleLines;  // the chart's title
    ChartKind chart = ChartKind::Pie;
    std::vector<ChartPoint> points;
};

// A run that cannot start: a month outside 1..12, a year outside the
// reports' years, a missing date. The message is for the person.
class ReportError : public Error {
  public:
    using Error::Error;
};

// Computes the report. Throws ReportError for parameters the report cannot
// use; reads the tables only.
ReportResult runReport(const Database& db, const ReportInfo& report, const ReportParams& params);

}  // namespace velmara
