// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report.h"

#include "common/dates.h"
#include "reports/account_reports.h"
#include "reports/record_reports.h"
#include "reports/report_sheet.h"
#include "store/database.h"

namespace velmara {

namespace {

// The month is checked before the year, and each failure throws a ReportError with its own
// message; e.g. month 13 fails before the year is looked at.
ReportMonth chosenMonth(const ReportParams& p) {
    if (p.month < 1 || p.month > 12) {
        throw ReportError(
            QStringLiteral("Месяц отчета должен быть числом от 1 до 12, а не %1.").arg(p.month));
    }
    if (p.year < kFirstReportYear || p.year > kLastReportYear) {
        throw ReportError(reportYearMessage(QString::number(p.year)));
    }
    return ReportMonth{p.month, p.year};
}

// Only the year is checked, since the year reports never read the month.
int chosenYear(const ReportParams& p) {
    if (p.year < kFirstReportYear || p.year > kLastReportYear) {
        throw ReportError(reportYearMessage(QString::number(p.year)));
    }
    return p.year;
}

// Only validity is checked; a start after the end passes and then selects no record, since no day
// lies between them.
void checkInterval(const ReportParams& p) {
    if (!p.from.isValid() || !p.to.isValid()) {
        throw ReportError(QStringLiteral("Укажите начало и конец интервала отчета."));
    }
}

// Without a valid now neither the current nor the previous month can be derived, so those runs
// stop here.
QDate todayOf(const ReportParams& p) {
    if (!p.now.isValid()) throw ReportError(QStringLiteral("Не задана текущая дата отчета."));
    return p.now.date();
}

ReportMonth currentMonth(const ReportParams& p) {
    const QDate today = todayOf(p);
    return ReportMonth{today.month(), today.year()};
}

// The titles and groups are UTF-16 literals turned into QString here.
QString text(const char16_t* t) {
    return QString::fromUtf16(t);
}

// The reports, one row each, in the order of the chooser: the title, the
// chooser's button and group, what a run asks for, the chart, which output
// a run brings to the front, the rank among marked buttons, and the
// computation.
std::vector<ReportInfo> makeList() {
    using I = ReportInput;
    using C = ChartKind;
    using F = ReportFront;
    const QString expenses = text(u"Расходы");
    const QString incomes = text(u"Доходы");
    const QString credits = text(u"Кредит/Долги");
    const QString users = text(u"Пользователи");
    // Button names are plain ASCII, so Latin-1 conversion is enough.
    const auto b = [](const char* button) { return QString::fromLatin1(button); };
    using S = ReportSheet;
    constexpr RecordKind kE = RecordKind::Expenses;
    constexpr RecordKind kI = RecordKind::Incomes;
    // Each row reads: title, button, group, input, chart, front, choiceRank, compute; the ranks do
    // not follow list order, e.g. the year reports take 14 and 15.
    return {
        {text(u"Расходы за текущий месяц"), b("rb1"), expenses, I::None, C::Pie, F::Unchanged, 0,
         [](S& s) { monthByGroupReport(s, kE, currentMonth(s.params())); }},
        {text(u"Расходы за прошлый месяц"), b("rb2"), expenses, I::None, C::Pie, F::Unchanged, 1,
         [](S& s) { monthByGroupReport(s, kE, previousReportMonth(todayOf(s.params()))); }},
        {text(u"Расходы за указанный месяц (выбор)"), b("rb22"), expenses, I::Month, C::Pie,
         F::Unchanged, 2, [](S& s) { monthByGroupReport(s, kE, chosenMonth(s.params())); }},
        {text(u"Расходы за интервал времени"), b("rb3"), expenses, I::Interval, C::Pie,
         F::Unchanged, 3,
         [](S& s) {
             // The interval is checked before the report writes anything to the sheet.
             checkInterval(s.params());
             intervalByGroupReport(s, kE);
         }},
        {text(u"Расходы за интервал по подкатегориям"), b("rb4"), expenses, I::Interval, C::Pie,
         F::Unchanged, 4,
         [](S& s) {
             checkInterval(s.params());
             intervalBySubcategoryReport(s);
         }},
        {text(u"Расходы за год по месяцам"), b("Rb13"), expenses, I::Year, C::Bar, F::Chart, 14,
         [](S& s) { yearByMonthReport(s, kE, chosenYear(s.params())); }},
        {text(u"Доходы за текущий месяц"), b("rb5"), incomes, I::None, C::Pie, F::Unchanged, 5,
         [](S& s) { monthByGroupReport(s, kI, currentMonth(s.params())); }},
        {text(u"Доходы за прошлый месяц"), b("rb6"), incomes, I::None, C::Pie, F::Unchanged, 6,
         [](S& s) { monthByGroupReport(s, kI, previousReportMonth(todayOf(s.params()))); }},
        {text(u"Доходы за указанный месяц (выбор)"), b("rb62"), incomes, I::Month, C::Pie,
         F::Unchanged, 7, [](S& s) { monthByGroupReport(s, kI, chosenMonth(s.params())); }},
        {text(u"Доходы за интервал времени"), b("rb7"), incomes, I::Interval, C::Pie, F::Unchanged,
         8,
         [](S& s) {
             checkInterval(s.params());
             intervalByGroupReport(s, kI);
         }},
        {text(u"Доходы за год по месяцам"), b("Rb14"), incomes, I::Year, C::Bar, F::Chart, 15,
         [](S& s) { yearByMonthReport(s, kI, chosenYear(s.params())); }},
        {text(u"Кредит - сводный отчет"), b("rb12"), credits, I::None, C::Pie, F::Text, 13,
         [](S& s) { creditSummaryReport(s); }},
        {text(u"Сколько мне должны (должники)"), b("rb11"), credits, I::None, C::Pie, F::Unchanged,
         12, [](S& s) { debtorsReport(s); }},
        {text(u"Сколько я должен (мои долги)"), b("rb10"), credits, I::None, C::Pie, F::Unchanged,
         11, [](S& s) { myDebtsReport(s); }},
        {text(u"Остаток на счетах пользователя"), b("rb8"), users, I::None, C::Pie, F::Unchanged, 9,
         [](S& s) { accountBalancesReport(s); }},
        {text(u"Кто сколько потратил за интервал"), b("rb9"), users, I::Interval, C::Pie,
         F::Unchanged, 10,
         [](S& s) {
             checkInterval(s.params());
             spentByUserReport(s);
         }},
        {text(u"Доход минус расход"), b("rb21"), users, I::Month, C::Pie, F::Unchanged, 16,
         [](S& s) { incomeMinusExpenseReport(s, chosenMonth(s.params())); }},
    };
}

}  // namespace

// Built on the first call and kept for the program's life; C++ runs a function-local static's
// initialisation only once, even across threads.
const std::vector<ReportInfo>& reportList() {
    static const std::vector<ReportInfo> list = makeList();
    return list;
}

// A linear, exact and case-sensitive search; the pointer points into the static list and stays
// valid for the program's life.
const ReportInfo* reportByTitle(QStringView title) {
    for (const ReportInfo& r : reportList()) {
        if (r.title == title) return &r;
    }
    return nullptr;
}

// January wraps to December of the year before: any day in January of year Y gives month 12 of Y -
// 1.
ReportMonth previousReportMonth(QDate today) {
    if (today.month() == 1) return ReportMonth{12, today.year() - 1};
    return ReportMonth{today.month() - 1, today.year()};
}

// Two months back, floored at January of the same year: March gives 1, April 2, and January and
// February give 1 because month - 2 is -1 or 0.
ReportMonth proposedReportMonth(QDate today) {
    const int m = today.month() - 2;
    return ReportMonth{m <= 0 ? 1 : m, today.year()};
}

// At most four characters, all ASCII digits, so signs, inner spaces and longer numbers are refused
// before toInt; the range check comes last.
std::optional<int> parseReportYear(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4) return std::nullopt;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    const int year = t.toInt();
    if (year < kFirstReportYear || year > kLastReportYear) return std::nullopt;
    return year;
}

// The trimmed text is echoed, then the allowed range.
QString reportYearMessage(const QString& text) {
    return QStringLiteral("\"%1\" не является годом. Введите год от %2 до %3.")
        .arg(text.trimmed())
        .arg(kFirstReportYear)
        .arg(kLastReportYear);
}

// The sheet collects what compute writes and take hands it back; a ReportError from compute passes
// on to the caller with no result.
ReportResult runReport(const Database& db, const ReportInfo& report, const ReportParams& params) {
    ReportSheet sheet(db, report, params);
    report.compute(sheet);
    return sheet.take();
}

}  // namespace velmara
