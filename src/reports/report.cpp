// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report.h"

#include "common/dates.h"
#include "reports/account_reports.h"
#include "reports/record_reports.h"
#include "reports/report_sheet.h"
#include "store/database.h"

namespace velmara {

namespace {

ReportInfo info(ReportId id, const char16_t* title, const char* button, const char16_t* group,
                ReportInput input, ChartKind chart = ChartKind::Pie,
                ReportFront front = ReportFront::Unchanged) {
    return ReportInfo{id,
                      QString::fromUtf16(title),
                      QString::fromLatin1(button),
                      QString::fromUtf16(group),
                      input,
                      chart,
                      front};
}

std::vector<ReportInfo> makeList() {
    using I = ReportInput;
    using R = ReportId;
    const char16_t* expenses = u"Расходы";
    const char16_t* incomes = u"Доходы";
    const char16_t* credits = u"Кредит/Долги";
    const char16_t* users = u"Пользователи";
    return {
        info(R::ExpensesCurrentMonth, u"Расходы за текущий месяц", "rb1", expenses, I::None),
        info(R::ExpensesPreviousMonth, u"Расходы за прошлый месяц", "rb2", expenses, I::None),
        info(R::ExpensesChosenMonth, u"Расходы за указанный месяц (выбор)", "rb22", expenses,
             I::Month),
        info(R::ExpensesInterval, u"Расходы за интервал времени", "rb3", expenses, I::Interval),
        info(R::ExpensesIntervalBySubcategory, u"Расходы за интервал по подкатегориям", "rb4",
             expenses, I::Interval),
        info(R::ExpensesYearByMonth, u"Расходы за год по месяцам", "Rb13", expenses, I::Year,
             ChartKind::Bar, ReportFront::Chart),
        info(R::IncomesCurrentMonth, u"Доходы за текущий месяц", "rb5", incomes, I::None),
        info(R::IncomesPreviousMonth, u"Доходы за прошлый месяц", "rb6", incomes, I::None),
        info(R::IncomesChosenMonth, u"Доходы за указанный месяц (выбор)", "rb62", incomes,
             I::Month),
        info(R::IncomesInterval, u"Доходы за интервал времени", "rb7", incomes, I::Interval),
        info(R::IncomesYearByMonth, u"Доходы за год по месяцам", "Rb14", incomes, I::Year,
             ChartKind::Bar, ReportFront::Chart),
        info(R::CreditSummary, u"Кредит - сводный отчет", "rb12", credits, I::None, ChartKind::Pie,
             ReportFront::Text),
        info(R::Debtors, u"Сколько мне должны (должники)", "rb11", credits, I::None),
        info(R::MyDebts, u"Сколько я должен (мои долги)", "rb10", credits, I::None),
        info(R::AccountBalances, u"Остаток на счетах пользователя", "rb8", users, I::None),
        info(R::SpentByUser, u"Кто сколько потратил за интервал", "rb9", users, I::Interval),
        info(R::IncomeMinusExpense, u"Доход минус расход", "rb21", users, I::Month),
    };
}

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

int chosenYear(const ReportParams& p) {
    if (p.year < kFirstReportYear || p.year > kLastReportYear) {
        throw ReportError(reportYearMessage(QString::number(p.year)));
    }
    return p.year;
}

void checkInterval(const ReportParams& p) {
    if (!p.from.isValid() || !p.to.isValid()) {
        throw ReportError(QStringLiteral("Укажите начало и конец интервала отчета."));
    }
}

QDate todayOf(const ReportParams& p) {
    if (!p.now.isValid()) throw ReportError(QStringLiteral("Не задана текущая дата отчета."));
    return p.now.date();
}

ReportMonth currentMonth(const ReportParams& p) {
    const QDate today = todayOf(p);
    return ReportMonth{today.month(), today.year()};
}

}  // namespace

const std::vector<ReportInfo>& reportList() {
    static const std::vector<ReportInfo> list = makeList();
    return list;
}

const ReportInfo& reportInfo(ReportId id) {
    return reportList()[static_cast<size_t>(id)];
}

std::optional<ReportId> reportByTitle(QStringView title) {
    for (const ReportInfo& r : reportList()) {
        if (r.title == title) return r.id;
    }
    return std::nullopt;
}

ReportMonth previousReportMonth(QDate today) {
    if (today.month() == 1) return ReportMonth{12, today.year() - 1};
    return ReportMonth{today.month() - 1, today.year()};
}

ReportMonth proposedReportMonth(QDate today) {
    const int m = today.month() - 2;
    return ReportMonth{m <= 0 ? 1 : m, today.year()};
}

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

QString reportYearMessage(const QString& text) {
    return QStringLiteral("\"%1\" не является годом. Введите год от %2 до %3.")
        .arg(text.trimmed())
        .arg(kFirstReportYear)
        .arg(kLastReportYear);
}

ReportResult runReport(const Database& db, ReportId id, const ReportParams& params) {
    ReportSheet sheet(db, id, params);
    switch (id) {
        case ReportId::ExpensesCurrentMonth:
            monthByGroupReport(sheet, RecordKind::Expenses, currentMonth(params));
            break;
        case ReportId::ExpensesPreviousMonth:
            monthByGroupReport(sheet, RecordKind::Expenses, previousReportMonth(todayOf(params)));
            break;
        case ReportId::ExpensesChosenMonth:
            monthByGroupReport(sheet, RecordKind::Expenses, chosenMonth(params));
            break;
        case ReportId::IncomesCurrentMonth:
            monthByGroupReport(sheet, RecordKind::Incomes, currentMonth(params));
            break;
        case ReportId::IncomesPreviousMonth:
            monthByGroupReport(sheet, RecordKind::Incomes, previousReportMonth(todayOf(params)));
            break;
        case ReportId::IncomesChosenMonth:
            monthByGroupReport(sheet, RecordKind::Incomes, chosenMonth(params));
            break;
        case ReportId::ExpensesInterval:
            checkInterval(params);
            intervalByGroupReport(sheet, RecordKind::Expenses);
            break;
        case ReportId::IncomesInterval:
            checkInterval(params);
            intervalByGroupReport(sheet, RecordKind::Incomes);
            break;
        case ReportId::ExpensesIntervalBySubcategory:
            checkInterval(params);
            intervalBySubcategoryReport(sheet);
            break;
        case ReportId::SpentByUser:
            checkInterval(params);
            spentByUserReport(sheet);
            break;
        case ReportId::ExpensesYearByMonth:
            yearByMonthReport(sheet, RecordKind::Expenses, chosenYear(params));
            break;
        case ReportId::IncomesYearByMonth:
            yearByMonthReport(sheet, RecordKind::Incomes, chosenYear(params));
            break;
        case ReportId::IncomeMinusExpense:
            incomeMinusExpenseReport(sheet, chosenMonth(params));
            break;
        case ReportId::AccountBalances:
            accountBalancesReport(sheet);
            break;
        case ReportId::MyDebts:
            myDebtsReport(sheet);
            break;
        case ReportId::Debtors:
            debtorsReport(sheet);
            break;
        case ReportId::CreditSummary:
            creditSummaryReport(sheet);
            break;
    }
    return sheet.take();
}

}  // namespace velmara
