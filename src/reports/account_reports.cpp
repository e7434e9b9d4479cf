// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/account_reports.h"

#include <vector>

#include "funds/account_rates.h"
#include "reports/report_lookups.h"
#include "reports/report_sheet.h"
#include "store/code_slots.h"
#include "store/database.h"

namespace velmara {

namespace {

// The rows of `t` of the chosen user (or of every user when the report is
// over all users), in storage order.
std::vector<Row> rowsOfUsers(const ReportSheet& sheet, const Table& t, int userField) {
    // The raw columns are indexed by storage row. isLive skips rows that are not live, and `user`
    // is only compared when a single user is chosen.
    std::vector<Row> rows;
    const int32_t* user = t.intColumn(userField);
    const bool all = sheet.params().allUsers;
    const int32_t wanted = sheet.params().userCode;
    const Row n = t.storageRows();
    for (Row r = 0; r < n; ++r) {
        if (t.isLive(r) && (all || user[r] == wanted)) rows.push_back(r);
    }
    return rows;
}

// The open credits and debts (Disabled not set) of the report's users, in
// the order of their users.
std::vector<Row> openCredits(const ReportSheet& sheet) {
    const Table& t = sheet.db().table(TableId::Credit);
    std::vector<Row> rows;
    // Only a stored 1 in Disabled leaves a row out; every other value counts as open.
    const int8_t* disabled = t.boolColumn(F::Credit::Disabled);
    const int32_t* user = t.intColumn(F::Credit::UserPoint);
    const bool all = sheet.params().allUsers;
    const int32_t wanted = sheet.params().userCode;
    const Row n = t.storageRows();
    for (Row r = 0; r < n; ++r) {
        if (t.isLive(r) && disabled[r] != 1 && (all || user[r] == wanted)) rows.push_back(r);
    }
    // The rows, first collected in storage order, are then ordered by UserPoint.
    orderRowsBy(t, rows, F::Credit::UserPoint);
    return rows;
}

// " (" + name + ")" + `tail` with all users; empty with one user or when the
// user is gone.
QString userSuffix(const ReportSheet& sheet, const UserNames& users, std::optional<int32_t> user,
                   const QString& tail) {
    if (!sheet.params().allUsers) return QString();
    const auto name = users.nameOf(user);
    // Example: with all users, the user's name N and the tail " " give " (N) ". A code with no
    // name gives an empty suffix even with all users.
    return name ? QStringLiteral(" (") + *name + QLatin1Char(')') + tail : QString();
}

void standardHeader(ReportSheet& sheet) {
    sheet.header({sheet.stampLine(), sheet.userLine()});
}

// The total goes both into the last line of the text and into the title line.
void totalAndTitle(ReportSheet& sheet, ReportAmount total) {
    sheet.line();
    sheet.line(QStringLiteral("ИТОГО: ") + sheet.money(total));
    sheet.titleLine(sheet.title() + QStringLiteral(" ИТОГО: ") + sheet.money(total));
}

}  // namespace

void accountBalancesReport(ReportSheet& sheet) {
    standardHeader(sheet);
    const Table& counts = sheet.db().table(TableId::Counts);
    const UserNames users(sheet.db().table(TableId::Users));
    const QString space = QStringLiteral(" ");
    ReportAmount total = 0;
    std::vector<Row> accounts = rowsOfUsers(sheet, counts, F::Counts::User);
    orderRowsBy(counts, accounts, F::Counts::User);
    for (Row r : accounts) {
        // Each balance goes through the account's countedRate before it is added. Accounts of any
        // sign are listed and summed.
        const ReportAmount value =
            reportAmount(counts.money(r, F::Counts::Sum), countedRate(counts, r));
        const QString label = counts.text(r, F::Counts::Name) +
                              userSuffix(sheet, users, counts.intValue(r, F::Counts::User), space);
        sheet.point(chartValue(value), label);
        sheet.line(label + QStringLiteral(": ") + sheet.money(value));
        addAmount(total, value);
    }
    totalAndTitle(sheet, total);
}

void myDebtsReport(ReportSheet& sheet) {
    standardHeader(sheet);
    const Table& credit = sheet.db().table(TableId::Credit);
    const UserNames users(sheet.db().table(TableId::Users));
    const QString space = QStringLiteral(" ");
    ReportAmount total = 0;
    for (Row r : openCredits(sheet)) {
        // Credits (IsCredit set) are left out here; creditSummaryReport lists them. What remains
        // are the debts.
        if (credit.boolean(r, F::Credit::IsCredit)) continue;
        const ReportAmount value = reportAmount(credit.money(r, F::Credit::DolgSum));
        // The total is taken before the skip, so a debt of 0 or less still counts in the total but
        // gets no line or chart point. Debts of 500 and −100 give one line and a total of 400.
        addAmount(total, value);
        if (value <= 0) continue;
        const QString name = credit.text(r, F::Credit::Name);
        const QString suffix =
            userSuffix(sheet, users, credit.intValue(r, F::Credit::UserPoint), space);
        sheet.point(chartValue(value), name + suffix);
        // In the text line the user's suffix comes before the name; in the chart label it comes
        // after.
        sheet.line(suffix + name + QStringLiteral(". Нужно отдать: ") +
                   sheet.date(credit.date(r, F::Credit::DateStart)) + QStringLiteral(". Сумма: ") +
                   sheet.money(value));
    }
    totalAndTitle(sheet, total);
}

void debtorsReport(ReportSheet& sheet) {
    standardHeader(sheet);
    const Table& ic = sheet.db().table(TableId::IC);
    const UserNames users(sheet.db().table(TableId::Users));
    ReportAmount total = 0;
    const int64_t* sums = ic.moneyColumn(F::IC::Sum);
    for (Row r : rowsOfUsers(sheet, ic, F::IC::UserPoint)) {
        // An empty Sum leaves the row out of both the total and the list, unlike a sum of 0, which
        // still enters the total.
        if (sums[r] == Table::kEmptyMoney) continue;
        const ReportAmount value = reportAmount(Money::fromRaw(sums[r]));
        addAmount(total, value);
        if (value <= 0) continue;
        const QString name = ic.text(r, F::IC::Name);
        const QString suffix =
            userSuffix(sheet, users, ic.intValue(r, F::IC::UserPoint), QString());
        sheet.point(chartValue(value), name + suffix);
        QString text = QStringLiteral("Кто должен: ") + name;
        // The creditor part appears only when the suffix is not empty, that is, with all users and
        // a known user. The tail passed here is empty.
        if (!suffix.isEmpty()) text += QStringLiteral(". Кому должен: ") + suffix;
        // A debt without a return date says no date rather than an invented one.
        text += QStringLiteral(". Когда вернет: ") + sheet.date(ic.date(r, F::IC::Date2)) +
                QStringLiteral(". Сумма: ") + sheet.money(value);
        sheet.line(text);
    }
    totalAndTitle(sheet, total);
}

void creditSummaryReport(ReportSheet& sheet) {
    standardHeader(sheet);
    sheet.line(QStringLiteral("=== Ежемесячные выплаты по кредитам ==="));
    const Database& db = sheet.db();
    const Table& credit = db.table(TableId::Credit);
    const UserNames users(db.table(TableId::Users));
    std::vector<Row> credits;
    for (Row r : openCredits(sheet)) {
        if (credit.boolean(r, F::Credit::IsCredit)) credits.push_back(r);
    }

    ReportAmount monthTotal = 0;
    int count = 0;
    for (Row r : credits) {
        const ReportAmount m = reportAmount(credit.money(r, F::Credit::MonthSum));
        addAmount(monthTotal, m);
        // As with debts, the monthly total takes every credit, but the lines, the chart and
        // `count` only take positive payments, so the count given below is the number of credits
        // with a positive MonthSum.
        if (m <= 0) continue;
        ++count;
        const QString name = credit.text(r, F::Credit::Name);
        const QString suffix =
            userSuffix(sheet, users, credit.intValue(r, F::Credit::UserPoint), QStringLiteral(" "));
        sheet.point(chartValue(m), name + suffix);
        sheet.line(suffix + name + QStringLiteral(". Осталось выплачивать: ") +
                   QString::number(credit.intOr(r, F::Credit::MonthCount, 0)) +
                   QStringLiteral(" мес. Ежемесячный платеж: ") + sheet.money(m));
    }
    sheet.line(QStringLiteral("ИТОГО В МЕСЯЦ: ") + sheet.money(monthTotal));
    sheet.titleLine(QStringLiteral("Ежемесячные выплаты по кредитам ИТОГО: ") +
                    sheet.money(monthTotal));
    sheet.line();
    sheet.line(QStringLiteral("=== Информация по кредитам ==="));
    sheet.line(QStringLiteral("Количество непогашенных кредитов: ") + QString::number(count));

    // What was paid on each credit: one pass over the repayments.
    std::vector<int32_t> codes;
    for (Row r : credits)
        codes.push_back(credit.intOr(r, F::Credit::Code, INT32_MIN));
    const CodeSlots index(codes);
    std::vector<ReportAmount> paid(codes.size(), 0);
    const Table& crList = db.table(TableId::CrList);
    const int32_t* owner = crList.intColumn(F::CrList::CreditPoint);
    const int64_t* sum = crList.moneyColumn(F::CrList::Sum);
    const Row n = crList.storageRows();
    // One pass over all repayments. Each live one with a sum is added to its credit's slot.
    // Repayments whose CreditPoint has no slot among the listed credits are skipped.
    for (Row p = 0; p < n; ++p) {
        if (!crList.isLive(p) || sum[p] == Table::kEmptyMoney) continue;
        const int s = index.slot(owner[p]);
        if (s >= 0) addAmount(paid[static_cast<size_t>(s)], reportAmount(Money::fromRaw(sum[p])));
    }
    ReportAmount grand = 0;
    for (size_t i = 0; i < credits.size(); ++i) {
        const int s = index.slot(codes[i]);
        // A credit whose code has no slot is shown as having paid 0.
        const ReportAmount v = s >= 0 ? paid[static_cast<size_t>(s)] : 0;
        addAmount(grand, v);
        sheet.line(QStringLiteral("По кредиту ") + credit.text(credits[i], F::Credit::Name) +
                   QStringLiteral(" всего выплачено: ") + sheet.money(v));
    }
    // The grand total is the sum of the paid amounts of the listed credits.
    sheet.line(QStringLiteral("ИТОГО ПО ВСЕМ: ") + sheet.money(grand));
}

}  // namespace velmara
