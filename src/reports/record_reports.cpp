// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/record_reports.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/dates.h"
#include "funds/account_rates.h"
#include "reports/report_lookups.h"
#include "reports/report_sheet.h"
#include "store/code_slots.h"
#include "store/database.h"

namespace velmara {

namespace {

// Any kind other than Expenses is read with the income table's field places.
const RecordFields& fieldsOf(RecordKind kind) {
    return kind == RecordKind::Expenses ? kExpenseFields : kIncomeFields;
}

// Which records a report counts.
struct Selection {
    std::optional<int> year;   // the record's Year field
    std::optional<int> month;  // the record's Month field
    // Julian days of the interval, both counted; a record without a date is
    // in no interval.
    std::optional<std::pair<int64_t, int64_t>> days;
    std::optional<int32_t> user;  // one user's records only
};

// Without allUsers only the current user's records count; with allUsers the user filter stays
// empty and every user's records pass.
Selection userSelection(const ReportParams& p) {
    Selection s;
    if (!p.allUsers) s.user = p.userCode;
    return s;
}

// everyUser drops the user filter even when allUsers is off, for reports over the whole family;
// the interval becomes Julian days so a record's date field compares as a plain integer.
Selection intervalSelection(const ReportParams& p, bool everyUser) {
    Selection s = everyUser ? Selection{} : userSelection(p);
    s.days = std::make_pair(p.from.toJulianDay(), p.to.toJulianDay());
    return s;
}

// Year and month are both set, so the same month of another year is not counted.
Selection monthSelection(const ReportParams& p, ReportMonth m) {
    Selection s = userSelection(p);
    s.year = m.year;
    s.month = m.month;
    return s;
}

// The groups of a report in the order they are listed.
struct Groups {
    // Parallel vectors: entry i of codes, names and colors (and of cats when a category field is
    // given) describes one group, and index maps a Code back to that i.
    std::vector<int32_t> codes;
    std::vector<QString> names;
    std::vector<std::optional<uint32_t>> colors;
    std::vector<int32_t> cats;  // subcategories: their category's Code (0 when empty)
    CodeSlots index;
};

// The records of `t` in the order given, as groups; records without a Code
// are no group.
Groups groupsOf(const Table& t, const std::vector<Row>& order, int nameField, int colorField,
                int catField = -1) {
    Groups g;
    // Rows keep the order given, so a group's slot is its place in the listing; a row with an
    // empty Code gets no slot, and its records are never counted anywhere.
    for (Row r : order) {
        const auto code = t.intValue(r, 0);
        if (!code) continue;
        g.codes.push_back(*code);
        g.names.push_back(t.text(r, nameField));
        std::optional<uint32_t> color;
        if (colorField >= 0) {
            // Only the low 24 bits are kept, the 0x00BBGGRR colour a chart point takes; an empty
            // colour field leaves nullopt, and the chart uses its next colour.
            if (auto c = t.intValue(r, colorField)) color = static_cast<uint32_t>(*c) & 0xFFFFFFu;
        }
        g.colors.push_back(color);
        // An empty category becomes 0, the value lastCat starts from in
        // intervalBySubcategoryReport, so such subcategories listed first get no category heading.
        if (catField >= 0) g.cats.push_back(t.intOr(r, catField, 0));
    }
    // Built after every code is in, so its slots match the positions in the vectors above and size
    // the sums in sumByGroup.
    g.index = CodeSlots(g.codes);
    return g;
}

// Groups in the order rowsOrderedBy gives for field 0, the field groupsOf reads as the Code.
Groups groupsInCodeOrder(const Table& t, int nameField, int colorField) {
    return groupsOf(t, rowsOrderedBy(t, 0), nameField, colorField);
}

// One entry per group, at the group's slot in Groups; a group with no selected record keeps sum 0
// and both users nullopt.
struct GroupSums {
    std::vector<ReportAmount> sum;
    // The user of the last record counted for the group, in storage order.
    std::vector<std::optional<int32_t>> lastUser;
    // The highest user code among the records counted for the group (the
    // last one in an order by user).
    std::vector<std::optional<int32_t>> highestUser;
};

// The columns of a record table that a report reads, and which of its
// records the report counts.
class RecordScan {
  public:
    // Column pointers are taken once here, so per-row reads are plain array lookups; s_ is a
    // reference, so the Selection must outlive the scan.
    RecordScan(const Table& t, const RecordFields& f, const Selection& s, int groupField)
        : t_(t),
          group_(t.intColumn(groupField)),
          date_(t.intColumn(f.date)),
          month_(t.intColumn(f.month)),
          year_(t.intColumn(f.year)),
          user_(t.intColumn(f.user)),
          account_(t.intColumn(f.account)),
          sum_(t.moneyColumn(f.sum)),
          s_(s) {}

    // Every storage slot, live or not; callers loop from 0 up to this count and let selected skip
    // the rows that are not live.
    Row rows() const { return t_.storageRows(); }
    // The first failing filter rejects the row; an unset optional imposes nothing, so an empty
    // Selection accepts every live row.
    bool selected(Row r) const {
        if (!t_.isLive(r)) return false;
        if (s_.year && year_[r] != *s_.year) return false;
        if (s_.month && month_[r] != *s_.month) return false;
        if (s_.user && user_[r] != *s_.user) return false;
        // An empty date is far below any interval.
        if (s_.days && (date_[r] < s_.days->first || date_[r] > s_.days->second)) return false;
        return true;
    }
    int32_t group(Row r) const { return group_[r]; }
    int32_t month(Row r) const { return month_[r]; }
    // An empty User field becomes nullopt instead of the kEmptyInt marker.
    std::optional<int32_t> user(Row r) const {
        return user_[r] == Table::kEmptyInt ? std::nullopt : std::optional<int32_t>(user_[r]);
    }
    // The record's sum in its account's rate; 0 for an empty sum.
    ReportAmount amount(Row r, const AccountRates& rates) const {
        if (sum_[r] == Table::kEmptyMoney) return 0;
        // Widened to ReportAmount before multiplying by the account's rate; e.g. a stored sum of
        // 1500 in an account with rate 2 counts as 3000.
        return static_cast<ReportAmount>(sum_[r]) * rates.rateOfRaw(account_[r]);
    }

  private:
    const Table& t_;
    const int32_t* group_;
    const int32_t* date_;
    const int32_t* month_;
    const int32_t* year_;
    const int32_t* user_;
    const int32_t* account_;
    const int64_t* sum_;
    const Selection& s_;
};

// One pass over the records: the sum of every group, each record in its
// account's rate.
GroupSums sumByGroup(const Database& db, const RecordFields& f, int groupField, const Groups& g,
                     const Selection& s) {
    // The Counts table supplies the account rates; groupField picks the column grouped by, so one
    // pass serves categories, subcategories and users alike.
    const RecordScan scan(db.table(f.table), f, s, groupField);
    const AccountRates rates(db.table(TableId::Counts));
    GroupSums out;
    out.sum.assign(g.codes.size(), 0);
    out.lastUser.assign(g.codes.size(), std::nullopt);
    out.highestUser.assign(g.codes.size(), std::nullopt);
    const Row n = scan.rows();
    for (Row r = 0; r < n; ++r) {
        if (!scan.selected(r)) continue;
        // A group code not among g.codes has a negative slot; such records fall out of every sum
        // and so out of the total.
        const int slot = g.index.slot(scan.group(r));
        if (slot < 0) continue;
        const size_t i = static_cast<size_t>(slot);
        addAmount(out.sum[i], scan.amount(r, rates));
        const auto user = scan.user(r);
        // Overwritten on every record, even with nullopt, so it ends as the user of the group's
        // last selected record in storage order.
        out.lastUser[i] = user;
        // Empty users never replace a value; e.g. users 3, empty, 5, 2 in that order leave 5.
        if (user && (!out.highestUser[i] || *user > *out.highestUser[i])) out.highestUser[i] = user;
    }
    return out;
}

// The sum of every selected record.
ReportAmount sumAll(const Database& db, const RecordFields& f, const Selection& s) {
    // f.group is passed only because the scan needs a group column; sumAll never reads it.
    const RecordScan scan(db.table(f.table), f, s, f.group);
    const AccountRates rates(db.table(TableId::Counts));
    ReportAmount total = 0;
    const Row n = scan.rows();
    for (Row r = 0; r < n; ++r) {
        if (scan.selected(r)) addAmount(total, scan.amount(r, rates));
    }
    return total;
}

// " (" + the user's name + ") " with all users; empty with one user or when
// the user is gone.
QString userSuffix(const ReportSheet& sheet, const UserNames& users, std::optional<int32_t> user) {
    if (!sheet.params().allUsers) return QString();
    const auto name = users.nameOf(user);
    return name ? QStringLiteral(" (") + *name + QStringLiteral(") ") : QString();
}

// Which user, if any, is appended to a group's label: none, the user of its last record, or its
// highest user code.
enum class Suffix { None, LastRecord, HighestUser };

// The lines and slices of the groups with a positive sum; the total of them.
ReportAmount listGroups(ReportSheet& sheet, const Groups& g, const GroupSums& sums, Suffix suffix,
                        bool colored, bool tellProgress) {
    const UserNames users(sheet.db().table(TableId::Users));
    ReportAmount total = 0;
    const int count = static_cast<int>(g.codes.size());
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const ReportAmount sum = sums.sum[k];
        // A group whose sum is zero or negative gets neither a line nor a slice and adds nothing
        // to the total.
        if (sum > 0) {
            QString label = g.names[k];
            if (suffix == Suffix::LastRecord) label += userSuffix(sheet, users, sums.lastUser[k]);
            if (suffix == Suffix::HighestUser)
                label += userSuffix(sheet, users, sums.highestUser[k]);
            // The chart and the text line share one label, so the user suffix shows in both; with
            // colored false every slice takes the chart's own colours.
            sheet.point(chartValue(sum), label, colored ? g.colors[k] : std::nullopt);
            sheet.line(label + QStringLiteral(": ") + sheet.money(sum));
            addAmount(total, sum);
        }
        // Called for every group, listed or not, with i + 1 of count, so the last call passes
        // count of count.
        if (tellProgress) sheet.progress(i + 1, count);
    }
    return total;
}

// The chart title: the report's title, the interval's two dates as the sheet formats them, and the
// total.
QString intervalTitle(const ReportSheet& sheet, ReportAmount total) {
    const ReportParams& p = sheet.params();
    return sheet.title() + QStringLiteral(" (") + sheet.date(p.from) + QStringLiteral(" - ") +
           sheet.date(p.to) + QStringLiteral(") ИТОГО: ") + sheet.money(total);
}

// An empty line, then the grand total below the group lines.
void totalLines(ReportSheet& sheet, ReportAmount total) {
    sheet.line();
    sheet.line(QStringLiteral("ИТОГО: ") + sheet.money(total));
}

// Expenses are grouped by the Cat table, incomes by InData; the static_assert below lets both be
// read with F::Cat field places.
const Table& groupTable(const Database& db, RecordKind kind) {
    return db.table(kind == RecordKind::Expenses ? TableId::Cat : TableId::InData);
}

// Category and income source share their field places.
static_assert(int(F::Cat::Name) == int(F::InData::Name) &&
              int(F::Cat::Color) == int(F::InData::Color));

}  // namespace

// The title line comes last because it carries the total, which is known only after listGroups has
// run.
void monthByGroupReport(ReportSheet& sheet, RecordKind kind, ReportMonth month) {
    const QString period = MonthName(month.month) + QLatin1Char(' ') + QString::number(month.year) +
                           QStringLiteral(" год.");
    sheet.header(
        {sheet.userLine(), QStringLiteral("Отчет за месяц: ") + period, sheet.stampLine()});
    const RecordFields f = fieldsOf(kind);
    const Groups g = groupsInCodeOrder(groupTable(sheet.db(), kind), F::Cat::Name, F::Cat::Color);
    const GroupSums sums =
        sumByGroup(sheet.db(), f, f.group, g, monthSelection(sheet.params(), month));
    const ReportAmount total =
        listGroups(sheet, g, sums, kind == RecordKind::Incomes ? Suffix::LastRecord : Suffix::None,
                   true, false);
    totalLines(sheet, total);
    sheet.titleLine(sheet.title() + QStringLiteral(" (") + period + QStringLiteral(") ИТОГО: ") +
                    sheet.money(total));
}

void intervalByGroupReport(ReportSheet& sheet, RecordKind kind) {
    sheet.header(
        {sheet.intervalStartLine(), sheet.intervalEndLine(), sheet.userLine(), sheet.stampLine()});
    const RecordFields f = fieldsOf(kind);
    const Groups g = groupsInCodeOrder(groupTable(sheet.db(), kind), F::Cat::Name, F::Cat::Color);
    const GroupSums sums =
        sumByGroup(sheet.db(), f, f.group, g, intervalSelection(sheet.params(), false));
    // The incomes of an interval are scanned in the order of their users, so
    // a source is named with the last of them.
    const ReportAmount total =
        listGroups(sheet, g, sums, kind == RecordKind::Incomes ? Suffix::HighestUser : Suffix::None,
                   true, true);
    totalLines(sheet, total);
    sheet.titleLine(intervalTitle(sheet, total));
}

// The groups are the users themselves: records are grouped by their User field, and the selection
// keeps every user's records whatever allUsers says.
void spentByUserReport(ReportSheet& sheet) {
    sheet.header({sheet.intervalStartLine(), sheet.intervalEndLine(), sheet.stampLine()});
    const RecordFields f = fieldsOf(RecordKind::Expenses);
    const Table& users = sheet.db().table(TableId::Users);
    // -1: no colour field is read for users, and listGroups is told not to colour the slices.
    const Groups g = groupsInCodeOrder(users, F::Users::Name, -1);
    const GroupSums sums =
        sumByGroup(sheet.db(), f, f.user, g, intervalSelection(sheet.params(), true));
    const ReportAmount total = listGroups(sheet, g, sums, Suffix::None, false, true);
    totalLines(sheet, total);
    sheet.titleLine(intervalTitle(sheet, total));
}

void intervalBySubcategoryReport(ReportSheet& sheet) {
    sheet.header(
        {sheet.intervalStartLine(), sheet.intervalEndLine(), sheet.userLine(), sheet.stampLine()});
    const Database& db = sheet.db();
    const Table& unCat = db.table(TableId::UnCat);
    // In the order of their categories; within one category, by Code.
    std::vector<Row> order = rowsOrderedBy(unCat, F::UnCat::Code);
    orderRowsBy(unCat, order, F::UnCat::Cat);
    const Groups g = groupsOf(unCat, order, F::UnCat::Name, F::UnCat::Color, F::UnCat::Cat);
    const RecordFields f = fieldsOf(RecordKind::Expenses);
    const GroupSums sums =
        sumByGroup(db, f, f.subgroup, g, intervalSelection(sheet.params(), false));

    // Category Code to name; the first row with a Code wins, and QHash::value gives an empty
    // heading name for a category that is not found.
    QHash<int32_t, QString> catNames;
    const Table& cat = db.table(TableId::Cat);
    for (Row r : cat.allRows()) {
        if (auto code = cat.intValue(r, F::Cat::Code); code && !catNames.contains(*code))
            catNames.insert(*code, cat.text(r, F::Cat::Name));
    }

    // total runs over every listed subcategory; blockStart is total at the start of the current
    // block, so total - blockStart is the block's subtotal. E.g. blocks of 40 then 25: at the
    // second heading the line shows 40 and blockStart becomes 40; the last line shows 65 - 40 =
    // 25.
    ReportAmount total = 0;
    ReportAmount blockStart = 0;
    int32_t lastCat = 0;
    const int count = static_cast<int>(g.codes.size());
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const ReportAmount sum = sums.sum[k];
        if (sum > 0) {
            sheet.point(chartValue(sum), g.names[k], g.colors[k]);
            // A heading is written whenever the category changes between listed subcategories; the
            // previous block's subtotal goes first and is skipped when zero, as before the first
            // heading.
            if (g.cats[k] != lastCat) {
                if (total - blockStart != 0)
                    sheet.line(QStringLiteral("ИТОГО: ") + sheet.money(total - blockStart));
                blockStart = total;
                sheet.line(QStringLiteral("=== ") + catNames.value(g.cats[k]) +
                           QStringLiteral(" ==="));
                lastCat = g.cats[k];
            }
            sheet.line(g.names[k] + QStringLiteral(": ") + sheet.money(sum));
            addAmount(total, sum);
        }
        // Progress per subcategory, listed or not.
        sheet.progress(i + 1, count);
    }
    // The last block's subtotal, which no later heading triggers.
    if (total - blockStart != 0)
        sheet.line(QStringLiteral("ИТОГО: ") + sheet.money(total - blockStart));
    sheet.line(QStringLiteral("============"));
    totalLines(sheet, total);
    sheet.titleLine(intervalTitle(sheet, total));
}

void yearByMonthReport(ReportSheet& sheet, RecordKind kind, int year) {
    const QString yearText = QString::number(year);
    sheet.header(
        {sheet.userLine(), QStringLiteral("Отчетный год: ") + yearText, sheet.stampLine()});
    const RecordFields f = fieldsOf(kind);
    const AccountRates rates(sheet.db().table(TableId::Counts));
    Selection s = userSelection(sheet.params());
    s.year = year;
    const RecordScan scan(sheet.db().table(f.table), f, s, f.group);
    // Slot 0 stays unused so a month number indexes directly; the braces start every slot at zero.
    std::array<ReportAmount, 13> months{};
    const Row n = scan.rows();
    for (Row r = 0; r < n; ++r) {
        if (!scan.selected(r)) continue;
        // A month outside the year has no bar to go to.
        const int32_t m = scan.month(r);
        if (m < 1 || m > 12) continue;
        addAmount(months[static_cast<size_t>(m)], scan.amount(r, rates));
    }
    // The single pass is the whole computation, so progress goes straight to one of one.
    sheet.progress(1, 1);

    constexpr uint32_t kGreen = 0x008000;  // 0, 128, 0
    constexpr uint32_t kRed = 0x0000FF;    // 255, 0, 0
    const bool expenses = kind == RecordKind::Expenses;
    ReportAmount total = 0;
    // Every month gets a line and a bar, empty months included, and total sums all twelve.
    for (size_t m = 1; m <= 12; ++m) {
        const ReportAmount v = months[m];
        addAmount(total, v);
        const QString name = MonthName(static_cast<int>(m));
        sheet.line(name + QStringLiteral(": ") + sheet.money(v));
        uint32_t color;
        if (expenses) {
            // More spent than the month before is bad news.
            color = (m == 1 || v == 0) ? kGreen : (v >= months[m - 1] ? kRed : kGreen);
        } else {
            // Incomes reverse it: January and empty months are red, and a month is green only when
            // strictly above the one before; e.g. 600 after 500 is green, 500 after 500 red.
            color = (m == 1 || v == 0) ? kRed : (v > months[m - 1] ? kGreen : kRed);
        }
        sheet.point(chartValue(v), name, color);
    }
    sheet.line();
    sheet.line(QStringLiteral("ИТОГО ЗА ГОД: ") + sheet.money(total));
    sheet.titleLine(sheet.title() + QStringLiteral(" (") + yearText +
                    QStringLiteral(" г.). ИТОГО: ") + sheet.money(total));
}

void incomeMinusExpenseReport(ReportSheet& sheet, ReportMonth month) {
    // One selection for both sums, so incomes and expenses cover the same month and the same
    // users.
    const Selection s = monthSelection(sheet.params(), month);
    const ReportAmount expense = sumAll(sheet.db(), fieldsOf(RecordKind::Expenses), s);
    const ReportAmount income = sumAll(sheet.db(), fieldsOf(RecordKind::Incomes), s);
    // The two slices are written before the header, with fixed colours in 0x00BBGGRR: red for
    // expense, green for income.
    sheet.point(plainValue(expense), QStringLiteral("Расход"), 0x0000FF);
    sheet.point(plainValue(income), QStringLiteral("Доход"), 0x008000);
    const QString period = MonthName(month.month) + QLatin1Char(' ') + QString::number(month.year) +
                           QStringLiteral(" год");
    sheet.header(
        {sheet.userLine(), QStringLiteral("Отчет за месяц: ") + period, sheet.stampLine()});
    const Formats& fm = sheet.params().formats;
    // Income minus expense, so a month that spent more shows a negative difference; e.g. 3000
    // income and 3500 expense give -500.
    ReportAmount difference = income;
    addAmount(difference, -expense);
    sheet.line(QStringLiteral("Доход: ") + generalText(income, fm) + sheet.suffix());
    sheet.line(QStringLiteral("Расход: ") + generalText(expense, fm) + sheet.suffix());
    sheet.line(QStringLiteral("Доход минус расход: ") + generalText(difference, fm) +
               sheet.suffix());
    sheet.titleLine(sheet.title() + QStringLiteral(" (") + period + QStringLiteral("). РАЗНИЦА: ") +
                    sheet.money(difference));
}

}  // namespace velmara
