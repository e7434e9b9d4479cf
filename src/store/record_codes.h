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
// its Code belongs to its part (accounts, users, …); the defaults of the
// tables whose parts do not keep them yet are here, in defaultValues, and
// take the record they belong to as an explicit code.
#pragma once

#include <QDate>

#include <optional>

#include "store/table.h"

namespace velmara {

class Database;

// Posts a record of table `id` with the next Code and `values` (the caller
// commits). Throws StoreError when the table's codes are used up; nothing is
// posted then.
Row createRecord(Database& db, TableId id, const FieldValues& values = {});

struct NewRecordContext {
    QDate today;
    int planYear = 0;   // year chosen on the plan page
    int planMonth = 0;  // month chosen on the plan page
};

// The values a new record of a table without a part of its own gets besides
// its Code. `parent` is the record it belongs to: the category of a
// subcategory (tbUnCat: its code and colour), the credit of a repayment
// (tbCrList), the user of a credit, a loan or a plan line (tbCredit, tbIC,
// tbRashPlan, tbDohodPlan). nullopt when the table needs a parent and none
// (or no such record) is given: no record may be made then.
//
//   table        defaults besides Code
//   tbCat        -
//   tbUnCat      Cat, Color of the category
//   tbInData     -
//   tbInList     -
//   tbRash       -
//   tbCredit     Disabled false, UserPoint
//   tbCrList     CreditPoint
//   tbIC         Date today, Date2 a month on, UserPoint
//   tbShow       Active, not Seen, LastMonth -1, day 1
//   tbRashPlan   SummPlan 1000, plan year and month
//   tbDohodPlan  SummPlan 2000, plan year and month
//   tbS          Viewed false
//
// Accounts (newAccountValues) and users (newUserValues) keep theirs in
// their parts.
std::optional<FieldValues> defaultValues(TableId id, Database& db, const NewRecordContext& ctx,
                                         std::optional<int32_t> parent = std::nullopt);

// The current user's code: the one record of tbUs (1 when it has none).
int currentUserCode(Database& db);

}  // namespace velmara
