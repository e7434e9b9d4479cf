// SPDX-License-Identifier: GPL-3.0-or-later
// The filters of the expense and income lists, built from their two check
// boxes ("Фильтровать": the chosen month only; "По всем": all users), the
// chosen month and year and the current user:
//
//   Фильтровать  По всем   filter
//   off          on        none (filtering off)
//   off          off       UserPoint=U
//   on           on        month=M and year=Y
//   on           off       UserPoint=U and month=M and year=Y
//
// The rules build the filter; the list page applies it to its own view.
#pragma once

#include <QString>

#include "ledger/records.h"
#include "store/filter.h"

namespace velmara {

class Database;
struct Options;
class TableView;

struct ListFilter {
    CompiledFilter filter;
    bool on = false;
};

ListFilter listFilter(Ledger l, bool byMonth, bool allUsers, int month, int year, int user);

// The filter of a list from the options and the current user `user`.
ListFilter listFilterOf(const Options& options, Ledger l, int user);
// Applies a list filter to a view.
void applyListFilter(TableView& view, const ListFilter& f);
// Whether a list follows the current user (its "По всем" is not checked).
bool listFollowsUser(const Options& options, Ledger l);

}  // namespace velmara
