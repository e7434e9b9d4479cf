// Creating a record and choosing its Code.
//
// Every table with a Code gives a new record the highest existing Code plus 1
// (1 for an empty table), whatever filter is on: the filter is switched off
// while the code is chosen. So codes grow in creation order and are never
// reused, except that deleting the record with the highest code frees that
// code for the next record. Each table has its precondition, its defaults
// and the filter state it is left in:
//
//   table        precondition          defaults besides Code                 filter after
//   tbCat        -                     -                                     off
//   tbUnCat      a category current    Cat, Color of that category           on
//   tbInData     -                     -                                     off
//   tbUsers      -                     IsAdmin false                         off
//   tbCounts     a user current        User, Kurs 1, Sum 0, Main false       on
//   tbInList     -                     -                                     as before
//   tbRash       -                     -                                     as before
//   tbCredit     -                     Disabled false, UserPoint current     as before
//   tbCrList     a credit current      CreditPoint                           on
//   tbIC         -                     Date today, Date2 a month on, user    off
//   tbShow       -                     Active, not Seen, LastMonth -1, day 1 off
//   tbRashPlan   a user current        SummPlan 1000, plan year and month    on
//   tbDohodPlan  a user current        SummPlan 2000, plan year and month    on
//   tbS          -                     Viewed false                          off
//
// The table is left ordered by Code (tbRash and tbInList get their previous
// order back) with the new record current.
#pragma once

#include <QDate>

#include <optional>

#include "store/table.h"

namespace velmara {

class Database;

struct NewRecordContext {
    QDate today;
    int planYear = 0;   // year chosen on the plan page
    int planMonth = 0;  // month chosen on the plan page
};

// Creates the record and posts it (the caller commits). nullopt when the
// table's precondition is not met; nothing is created then.
std::optional<Row> createRecord(Database& db, TableId id, const NewRecordContext& ctx,
                                const FieldValues& extra = {});

// The current user's code: the one record of tbUs (1 when it has none).
int currentUserCode(Database& db);

}  // namespace velmara
