// SPDX-License-Identifier: GPL-3.0-or-later
// The monthly plan of expenses (tbRashPlan, by category) and incomes
// (tbDohodPlan, by income source) and its comparison with the recorded facts.
//
// One plan row stands for one category in one month. Its fact is the sum of
// the month's records of that category, each converted by its account's rate
// (an empty or zero rate, or a missing account, counts as 1); the fact and
// the difference are whole numbers, rounded half to even. The computation is
// exact: sums and rates are multiplied in 128-bit integers, so a fact of
// 250.5 is 250 and one of 251.5 is 252, never a neighbour by a floating
// error. It is one pass over the records with a sum per category.
//
// Every change is one committed operation; views hear of it afterwards.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "common/money.h"
#include "store/filter.h"
#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;

enum class PlanKind { Expense, Income };

TableId planTable(PlanKind kind);          // tbRashPlan or tbDohodPlan
TableId planCategoryTable(PlanKind kind);  // tbCat or tbInData

// The rows of one month: "Year=" + year + " and Month=" + month.
CompiledFilter planMonthFilter(int year, int month);
// " Расходы: план на март" / " Доходы: план на март".
QString planMonthText(PlanKind kind, int month);
// The month's name in lower case ("январь" .. "декабрь"); empty outside 1..12.
QString lowerMonthName(int month);

// CheckPlanError: true when the month's expense or income plan holds a
// category twice (two empty categories count as the same); each list with a
// duplicate gets its own message through RunMsg.
bool CheckPlanError(Database& db, UserInteraction& ui, int year, int month);

// CalcPlanFact: after the duplicate check, every plan row of the month gets
// its fact and difference (expenses: plan minus fact; incomes: fact minus
// plan). False, with nothing changed, when the check failed.
bool CalcPlanFact(Database& db, UserInteraction& ui, int year, int month);

// PreparePlanSumm: the totals of one half over the month's rows (empty
// values skipped), as whole numbers rounded half to even. `better`: the month
// goes better than planned (expenses: plan above fact; incomes: fact above
// plan), drawn green, else red.
struct PlanTotals {
    int64_t plan = 0;
    int64_t fact = 0;
    int64_t difference = 0;
    bool better = false;
};
PlanTotals PreparePlanSumm(const Database& db, PlanKind kind, int year, int month);

// A new row of the month with the default planned sum (1000 for expenses,
// 2000 for incomes) and no category yet. nullopt when there is no user at
// all: no row may be made then.
std::optional<int32_t> addPlanRow(Database& db, PlanKind kind, int year, int month);
// "Удалить запись?" (caption "Удаление"); Yes deletes the row.
bool deletePlanRow(Database& db, UserInteraction& ui, PlanKind kind, std::optional<int32_t> code);
// "Удалить весь план по расходам на месяц?" (or "по доходам"); Yes deletes
// every row of the month. Returns how many went.
int deleteMonthPlan(Database& db, UserInteraction& ui, PlanKind kind, int year, int month);
// "Заполнить все": a row for every category (in Code order) that has none in
// the month yet, then the recalculation. Returns how many rows were added.
int fillAllCategories(Database& db, UserInteraction& ui, PlanKind kind, int year, int month);
// "Прошлый мес.": the previous month's rows (Code order) whose category has
// no row in this month yet are copied with their planned sum, then the
// recalculation. An empty previous month is told ("В 12-м месяце план не
// обнаружен!") and nothing is added. Returns how many rows were added.
int copyPreviousMonth(Database& db, UserInteraction& ui, PlanKind kind, int year, int month);
// The month before (year, month): December of the year before for January.
std::pair<int, int> previousMonth(int year, int month);

// Typed text of the editable columns. The category is chosen by its name
// (the first category of that name in Code order); the planned sum is a sum
// as people type it; a refused text is told and changes nothing. Return
// whether the text was taken.
bool setPlanCategory(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& name);
bool setPlanSum(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& text,
                QChar decSep);
bool setPlanInfo(Database& db, UserInteraction& ui, PlanKind kind, Row r, const QString& text);

// The field a click on column `column` (0 category, 1 plan, 2 fact,
// 3 difference, 4 note) orders by.
QString planSortField(int column);

}  // namespace velmara
