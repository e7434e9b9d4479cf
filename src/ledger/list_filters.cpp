// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/list_filters.h"

#include "settings/options.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

ListFilter listFilter(Ledger l, bool byMonth, bool allUsers, int month, int year, int user) {
    // The user condition comes first, then month and year. For example, byMonth on and allUsers
    // off give three conditions joined by allOf. When both the user and the month conditions are
    // left out, the result is an off filter with an empty condition.
    const RecordFields& f = l == Ledger::Expenses ? kExpenseFields : kIncomeFields;
    const TableSchema& schema = schemaOf(f.table);
    std::vector<FilterCondition> conditions;
    if (!allUsers) conditions.push_back(fieldIs(schema, f.user, user));
    if (byMonth) {
        conditions.push_back(fieldIs(schema, f.month, month));
        conditions.push_back(fieldIs(schema, f.year, year));
    }
    if (conditions.empty()) return ListFilter{};
    return ListFilter{allOf(std::move(conditions)), true};
}

ListFilter listFilterOf(const Options& o, Ledger l, int user) {
    if (l == Ledger::Expenses) {
        return listFilter(l, o.cbOutListFilter, o.cbOutListAll, o.seMonthOut, o.seYearOut, user);
    }
    return listFilter(l, o.cbInListFilter, o.cbInListAll, o.seMonthIn, o.seYearIn, user);
}

void applyListFilter(TableView& view, const ListFilter& f) {
    // An off filter switches the view's filtering off instead of setting an empty filter.
    if (f.on) {
        view.setFilter(f.filter, true);
    } else {
        view.setFilterOn(false);
    }
}

bool listFollowsUser(const Options& options, Ledger l) {
    // True when the list's "По всем" box is unchecked, the two cases of the table that include
    // UserPoint=U.
    return !(l == Ledger::Expenses ? options.cbOutListAll : options.cbInListAll);
}

}  // namespace velmara
