// SPDX-License-Identifier: GPL-3.0-or-later
// Creating a record and choosing its Code.
//
// Every table with a Code gives a new record the highest existing Code plus 1
// (1 for an empty table), whatever any view shows: codes grow in creation
// order and are never reused, except that deleting the record with the
// highest code frees that code for the next record. When the highest code is
// taken nothing is created and the person is told.
//
// Creating a record touches no view: no filter, no order, no current record.
// The page that asked for the record makes it current in its own view, by
// Code, once the operation has committed. What a new record holds besides
// its Code belongs to its part (accounts, users, credits, the plan, …).
#pragma once

#include <optional>

#include "store/table.h"

namespace velmara {

class Database;

// Posts a record of table `id` of the operation's database with the next
// Code and `values` (the caller commits). Throws StoreError when the table's
// codes are used up; nothing is posted then.
Row createRecord(Operation& op, TableId id, const FieldValues& values = {});

// The current user's code: the one record of tbUs (1 when it has none).
int currentUserCode(Database& db);

}  // namespace velmara
