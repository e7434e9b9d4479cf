// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/plan.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "common/interaction.h"
#include "common/run_msg.h"
#include "funds/account_rates.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// categoryOf returns this for a row whose CatPont is empty, so all such rows share one key:
// hasDuplicate counts two of them as a duplicate, and copyPreviousMonth copies them once.
constexpr int32_t kNoCategory = -1;  // an empty CatPont of a plan row
// Products of a sum and a rate carry eight decimals.
constexpr __int128 kProductScale = static_cast<__int128>(Money::kScale) * Money::kScale;

// Selects tbRashPlan or tbDohodPlan through planTable, so every helper below serves either half
// with the same field ids.
Table& planOf(Database& db, PlanKind kind) {
    return db.table(planTable(kind));
}
const Table& planOf(const Database& db, PlanKind kind) {
    return db.table(planTable(kind));
}

// The plan rows' category code, or kNoCategory when the field is empty.
int32_t categoryOf(const Table& plan, Row r) {
    return plan.intOr(r, F::Plan::CatPont, kNoCategory);
}

// The month's rows in Code order.
std::vector<Row> monthRows(const Table& plan, int year, int month) {
    // Rows are picked with intValue, so a row lacking Year or Month never matches.
    std::vector<Row> rows;
    for (Row r : plan.allRows()) {
        if (plan.intValue(r, F::Plan::Year) == year && plan.intValue(r, F::Plan::Month) == month)
            rows.push_back(r);
    }
    // A stable sort keeps rows with equal or empty Code in their table order; an empty Code sorts
    // last because it reads as the largest int32.
    std::stable_sort(rows.begin(), rows.end(), [&plan](Row a, Row b) {
        return plan.intOr(a, F::Plan::Code, std::numeric_limits<int32_t>::max()) <
               plan.intOr(b, F::Plan::Code, std::numeric_limits<int32_t>::max());
    });
    return rows;
}

// Returns at the first category seen twice; the month's rows are the only ones checked.
bool hasDuplicate(const Table& plan, int year, int month) {
    std::set<int32_t> seen;
    for (Row r : monthRows(plan, year, month)) {
        if (!seen.insert(categoryOf(plan, r)).second) return true;
    }
    return false;
}

// The planned sum a new row gets from addPlanRow and fillAllCategories.
Money defaultPlanSum(PlanKind kind) {
    return Money::fromUnits(kind == PlanKind::Expense ? 1000 : 2000);
}

// Turns a sum in product scale (sum raw times rate raw) into whole units, half to even. Example:
// 10.25 at rate 1.5 is 15.375, giving 15; 250.5 gives 250 and 251.5 gives 252. A result beyond
// ±Money::kMaxUnits throws MoneyRangeError instead of being cut to int64.
int64_t wholeUnits(__int128 productScaled) {
    const __int128 units = divideRounded(productScaled, kProductScale, Money::Rounding::HalfEven);
    if (units > Money::kMaxUnits || units < -Money::kMaxUnits) throw MoneyRangeError();
    return static_cast<int64_t>(units);
}

// The facts of one half: per category, the exact sum of Summ x rate of the
// month's records, in eight decimals. One pass over the records.
std::unordered_map<int32_t, __int128> monthFacts(Database& db, PlanKind kind, int year, int month,
                                                 const std::set<int32_t>& categories) {
    // Rates are looked up per record through its account field; an empty account reaches rateOfRaw
    // as kEmpty.
    const AccountRates rates(db.tbCounts());
    const RecordFields& f = kind == PlanKind::Expense ? kExpenseFields : kIncomeFields;
    Table& records = db.table(f.table);

    // Only categories that have a plan row are seeded, so records of any other category fall
    // through the find below. A plan row with an empty category is seeded as -1, which no record's
    // group matches, so its fact stays 0.
    std::unordered_map<int32_t, __int128> facts;
    for (int32_t c : categories)
        facts.emplace(c, 0);
    // An empty field never equals a year, a month or a category.
    constexpr int32_t kEmpty = std::numeric_limits<int32_t>::min();
    for (Row r : records.allRows()) {
        if (records.intOr(r, f.month, kEmpty) != month || records.intOr(r, f.year, kEmpty) != year)
            continue;
        auto fact = facts.find(records.intOr(r, f.group, kEmpty));
        if (fact == facts.end()) continue;
        // Each term is Summ raw times rate raw, the same scale as kProductScale; the total stays
        // exact until wholeUnits rounds it.
        fact->second += static_cast<__int128>(records.money(r, f.sum).raw()) *
                        rates.rateOfRaw(records.intOr(r, f.account, kEmpty));
    }
    return facts;
}

// Callers must have passed CheckPlanError first: a row's category is only a key here, so two rows
// of one category would both get the whole category's fact.
void calcHalf(Operation& op, PlanKind kind, int year, int month) {
    Database& db = op.db();
    Table& plan = planOf(db, kind);
    const std::vector<Row> rows = monthRows(plan, year, month);
    std::set<int32_t> categories;
    for (Row r : rows)
        categories.insert(categoryOf(plan, r));
    const auto facts = monthFacts(db, kind, year, month, categories);
    for (Row r : rows) {
        // at() cannot miss: every row's category was put into `categories` and seeded in
        // monthFacts.
        const __int128 s = facts.at(categoryOf(plan, r));
        // The planned sum is raised by one more Money::kScale to meet the facts' product scale
        // before the subtraction.
        const __int128 planned =
            static_cast<__int128>(plan.money(r, F::Plan::SummPlan).raw()) * Money::kScale;
        // Fact and difference are rounded separately from exact values. Example for expenses: plan
        // 1000, facts 1200.4 gives fact 1200 and difference -200.4, rounded to -200.
        const Money fact = Money::fromUnits(wholeUnits(s));
        const Money itog =
            Money::fromUnits(wholeUnits(kind == PlanKind::Expense ? planned - s : s - planned));
        // Rows whose stored values already match are left out, so a recalculation with nothing new
        // writes nothing into the operation.
        if (plan.moneyValue(r, F::Plan::SummFact) == fact &&
            plan.moneyValue(r, F::Plan::Itog) == itog)
            continue;  // nothing to write
        plan.update(op, r, {{F::Plan::SummFact, fact}, {F::Plan::Itog, itog}});
    }
}

// The month's categories that already have a row.
std::set<int32_t> plannedCategories(const Table& plan, int year, int month) {
    std::set<int32_t> s;
    for (Row r : monthRows(plan, year, month))
        s.insert(categoryOf(plan, r));
    return s;
}

// Year and Month are added to the caller's fields here, so every new row lands in the month it was
// made for.
Row insertPlanRow(Operation& op, PlanKind kind, int year, int month, FieldValues values) {
    values.push_back({F::Plan::Year, year});
    values.push_back({F::Plan::Month, month});
    return createRecord(op, planTable(kind), values);
}

// "плана расходов на 03.2013", as the history names a plan's changes.
QString planOfMonth(PlanKind kind, int year, int month) {
    return (kind == PlanKind::Expense ? QStringLiteral("плана расходов на %1.%2")
                                      : QStringLiteral("плана доходов на %1.%2"))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year);
}

// A row lacking Year or Month is named with 0 for it.
QString planOfRow(const Database& db, PlanKind kind, Row r) {
    const Table& plan =
        kind == PlanKind::Expense ? db.table(TableId::RashPlan) : db.table(TableId::DohodPlan);
    return planOfMonth(kind, plan.intOr(r, F::Plan::Year, 0), plan.intOr(r, F::Plan::Month, 0));
}

}  // namespace

// The two plan tables are told apart only by kind; every PlanKind-taking function goes through
// here or planOf.
TableId planTable(PlanKind kind) {
    return kind == PlanKind::Expense ? TableId::RashPlan : TableId::DohodPlan;
}

TableId planCategoryTable(PlanKind kind) {
    return kind == PlanKind::Expense ? TableId::Cat : TableId::InData;
}

// Built against the expense plan's schema; the page applies the same filter to both halves' views.
CompiledFilter planMonthFilter(int year, int month) {
    const TableSchema& s = schemaOf(TableId::RashPlan);
    return allOf({fieldIs(s, F::Plan::Year, year), fieldIs(s, F::Plan::Month, month)});
}

QString lowerMonthName(int month) {
    static const char16_t* names[] = {u"январь",   u"февраль", u"март",   u"апрель",
                                      u"май",      u"июнь",    u"июль",   u"август",
                                      u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
    if (month < 1 || month > 12) return {};
    // The array index is month - 1, safe after the range check above.
    return QString::fromUtf16(names[month - 1]);
}

QString planMonthText(PlanKind kind, int month) {
    return (kind == PlanKind::Expense ? QStringLiteral(" Расходы: план на ")
                                      : QStringLiteral(" Доходы: план на ")) +
           lowerMonthName(month);
}

// Both halves are checked even when the first fails, so the user sees a message for each list that
// has a duplicate.
bool CheckPlanError(Database& db, UserInteraction& ui, int year, int month) {
    const QString stopped = QStringLiteral("\r\nРасчет фактических сумм остановлен.");
    bool failed = false;
    if (hasDuplicate(db.tbRashPlan(), year, month)) {
        RunMsg(ui, QStringLiteral("В списке расходов найдены одинаковые категории!") + stopped);
        failed = true;
    }
    if (hasDuplicate(db.tbDohodPlan(), year, month)) {
        RunMsg(ui, QStringLiteral("В списке доходов найдены одинаковые категории!") + stopped);
        failed = true;
    }
    return failed;
}

bool CalcPlanFact(Database& db, UserInteraction& ui, int year, int month) {
    if (CheckPlanError(db, ui, year, month)) return false;
    // Both halves are recalculated inside one operation and committed together, so views hear of
    // the recalculation once.
    Database::Operation op(db);
    op.describe(QStringLiteral("пересчет факта плана на %1.%2")
                    .arg(month, 2, 10, QLatin1Char('0'))
                    .arg(year));
    calcHalf(op, PlanKind::Expense, year, month);
    calcHalf(op, PlanKind::Income, year, month);
    op.commit();
    return true;
}

PlanTotals PreparePlanSumm(const Database& db, PlanKind kind, int year, int month) {
    const Table& plan = planOf(db, kind);
    // Sums run over raw values in 128 bits; the difference comes from these exact sums, not from
    // the rounded plan and fact.
    __int128 p = 0, f = 0;
    for (Row r : monthRows(plan, year, month)) {
        if (auto v = plan.moneyValue(r, F::Plan::SummPlan)) p += v->raw();
        if (auto v = plan.moneyValue(r, F::Plan::SummFact)) f += v->raw();
    }
    auto whole = [](__int128 raw) {
        const __int128 u = divideRounded(raw, Money::kScale, Money::Rounding::HalfEven);
        if (u > Money::kMaxUnits || u < -Money::kMaxUnits) throw MoneyRangeError();
        return static_cast<int64_t>(u);
    };
    PlanTotals t;
    t.plan = whole(p);
    t.fact = whole(f);
    t.difference = whole(kind == PlanKind::Expense ? p - f : f - p);
    // The comparison is strict: an expense plan of 1000 with a fact of 1000 is not better and is
    // drawn red.
    t.better = kind == PlanKind::Expense ? p > f : f > p;
    return t;
}

std::optional<int32_t> addPlanRow(Database& db, PlanKind kind, int year, int month) {
    // With no live user nothing is written and no operation is opened.
    if (db.tbUsers().liveCount() == 0) return std::nullopt;
    Database::Operation op(db);
    op.describe(QStringLiteral("новая строка ") + planOfMonth(kind, year, month));
    const Row r = insertPlanRow(op, kind, year, month, {{F::Plan::SummPlan, defaultPlanSum(kind)}});
    // The new row's Code is read before commit so the page can move its cursor onto it; 0 stands
    // in when Code is empty.
    const int32_t code = planOf(db, kind).intOr(r, F::Plan::Code, 0);
    op.commit();
    return code;
}

bool deletePlanRow(Database& db, UserInteraction& ui, PlanKind kind, std::optional<int32_t> code) {
    Table& plan = planOf(db, kind);
    // A missing code or a row already gone returns false before the question is asked.
    if (!code || !plan.findCode(*code)) return false;
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    // The row is looked up again after the answer, and a row no longer found returns false.
    auto r = plan.findCode(*code);
    if (!r) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление строки ") + planOfRow(db, kind, *r));
    plan.remove(op, *r);
    op.commit();
    return true;
}

int deleteMonthPlan(Database& db, UserInteraction& ui, PlanKind kind, int year, int month) {
    Table& plan = planOf(db, kind);
    // An empty month asks nothing and returns 0.
    if (monthRows(plan, year, month).empty()) return 0;
    const QString question = kind == PlanKind::Expense
                                 ? QStringLiteral("Удалить весь план по расходам на месяц?")
                                 : QStringLiteral("Удалить весь план по доходам на месяц?");
    if (!ui.question(question, QStringLiteral("Удаление"))) return 0;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление ") + planOfMonth(kind, year, month));
    // The rows are gathered again after the question; the count returned is of the rows actually
    // removed.
    const std::vector<Row> rows = monthRows(plan, year, month);
    for (Row r : rows)
        plan.remove(op, r);
    op.commit();
    return static_cast<int>(rows.size());
}

int fillAllCategories(Database& db, UserInteraction& ui, PlanKind kind, int year, int month) {
    // With no live user nothing is added and no recalculation runs.
    if (db.tbUsers().liveCount() == 0) return 0;
    const Table& cats = db.table(planCategoryTable(kind));
    const std::set<int32_t> planned = plannedCategories(planOf(db, kind), year, month);
    std::vector<int32_t> missing;
    for (Row r : cats.allRows()) {
        // Field 0 of the category table is taken as its code; categories with an empty code are
        // skipped.
        if (auto c = cats.intValue(r, 0); c && !planned.count(*c)) missing.push_back(*c);
    }
    // Rows are inserted in ascending code order, so a Code-ordered view lists the new rows the way
    // the category table is numbered.
    std::sort(missing.begin(), missing.end());
    if (!missing.empty()) {
        Database::Operation op(db);
        op.describe(QStringLiteral("все категории в строки ") + planOfMonth(kind, year, month));
        for (int32_t c : missing)
            insertPlanRow(op, kind, year, month,
                          {{F::Plan::CatPont, c}, {F::Plan::SummPlan, defaultPlanSum(kind)}});
        op.commit();
    }
    // The recalculation runs even when nothing was added; its result does not change the count
    // returned.
    CalcPlanFact(db, ui, year, month);
    return static_cast<int>(missing.size());
}

std::pair<int, int> previousMonth(int year, int month) {
    // Example: (2013, 1) gives (2012, 12); (2013, 3) gives (2013, 2).
    return month == 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
}

int copyPreviousMonth(Database& db, UserInteraction& ui, PlanKind kind, int year, int month) {
    Table& plan = planOf(db, kind);
    const auto [py, pm] = previousMonth(year, month);
    const std::vector<Row> before = monthRows(plan, py, pm);
    // The message names only the previous month's number, e.g. 12 when copying into January.
    if (before.empty()) {
        RunMsg(ui, QStringLiteral("В %1-м месяце план не обнаружен!").arg(pm));
        return 0;
    }
    if (db.tbUsers().liveCount() == 0) return 0;
    // Seeded with this month's categories, so any category already planned here is not copied
    // again.
    std::set<int32_t> planned = plannedCategories(plan, year, month);
    std::vector<std::pair<int32_t, Value>> copies;
    for (Row r : before) {
        const int32_t c = categoryOf(plan, r);
        // Two rows of one category in the month before are copied once.
        if (!planned.insert(c).second) continue;
        // The planned sum is copied as a Value, keeping an empty sum empty.
        copies.emplace_back(c, plan.value(r, F::Plan::SummPlan));
    }
    if (!copies.empty()) {
        Database::Operation op(db);
        op.describe(QStringLiteral("копия прошлого месяца в строки ") +
                    planOfMonth(kind, year, month));
        for (const auto& [c, sum] : copies) {
            FieldValues v = {{F::Plan::SummPlan, sum}};
            // A row without a category is written with no CatPont at all, so it stays empty rather
            // than holding -1.
            if (c != kNoCategory) v.push_back({F::Plan::CatPont, c});
            insertPlanRow(op, kind, year, month, std::move(v));
        }
        op.commit();
    }
    CalcPlanFact(db, ui, year, month);
    return static_cast<int>(copies.size());
}

bool setPlanCategory(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& name) {
    const Table& cats = db.table(planCategoryTable(kind));
    const QString wanted = name.trimmed();
    std::optional<int32_t> code;
    // Names are matched exactly after trimming only the typed text; among equal names the smallest
    // code wins.
    for (Row c : cats.allRows()) {
        const auto k = cats.intValue(c, 0);
        if (!k || cats.text(c, 1) != wanted) continue;
        if (!code || *k < *code) code = *k;
    }
    if (!code) {
        ui.message(kind == PlanKind::Expense
                       ? QStringLiteral("Категория расхода \"%1\" не найдена.").arg(wanted)
                       : QStringLiteral("Источник дохода \"%1\" не найден.").arg(wanted),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    Database::Operation op(db);
    op.describe(QStringLiteral("изменение строки ") + planOfRow(db, kind, r));
    planOf(db, kind).setValue(op, r, F::Plan::CatPont, *code);
    op.commit();
    return true;
}

bool setPlanSum(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& text,
                QChar decSep) {
    // The typed text is parsed with the page's decimal separator; a refusal shows parseTypedSum's
    // own message and writes nothing.
    const ParsedSum sum = parseTypedSum(text.trimmed(), decSep);
    if (!sum) {
        ui.message(sum.error, QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    Database::Operation op(db);
    // The new sum is passed to describe along with the text naming the plan.
    op.describe(QStringLiteral("сумма строки ") + planOfRow(db, kind, r), *sum.money);
    planOf(db, kind).setValue(op, r, F::Plan::SummPlan, *sum.money);
    op.commit();
    return true;
}

bool setPlanInfo(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& text) {
    // A FieldError from setValue, such as a note the field refuses, is shown to the user and false
    // is returned.
    try {
        Database::Operation op(db);
        op.describe(QStringLiteral("изменение строки ") + planOfRow(db, kind, r));
        planOf(db, kind).setValue(op, r, F::Plan::Info, text);
        op.commit();
    } catch (const FieldError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

// Columns follow the grid built in PlanPage::buildHalf; any other column gives an empty name,
// which sortBy ignores.
QString planSortField(int column) {
    switch (column) {
        case 0:
            return QStringLiteral("CatPont");
        case 1:
            return QStringLiteral("SummPlan");
        case 2:
            return QStringLiteral("SummFact");
        case 3:
            return QStringLiteral("Itog");
        case 4:
            return QStringLiteral("Info");
        default:
            return {};
    }
}

}  // namespace velmara
