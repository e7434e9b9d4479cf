// The filters of the expense and income lists, built from their two check
// boxes ("Фильтровать": the chosen month only; "По всем": all users), the
// chosen month and year and the current user:
//
//   Фильтровать  По всем   filter
//   off          on        none (filtering off)
//   off          off       UserPoint=U
//   on           on        month=M and year=Y
//   on           off       UserPoint=U and month=M and year=Y
#pragma once

#include <QString>

namespace velmara {

class Database;
struct Options;
class Table;

struct ListFilter {
    QString expression;
    bool on = false;
};

ListFilter listFilter(bool byMonth, bool allUsers, int month, int year, int user);

// Applies the expense list's filter from the options and the current user.
void applyExpenseListFilter(Database& db, const Options& options);
void applyIncomeListFilter(Database& db, const Options& options);

// What follows the current user (store/current_user.h) when it changes: the
// expense and income lists unless their "По всем" is checked, the credits
// unless their all-users box is; each list then at its last record.
void expensesFollowUser(Database& db, const Options& options);
void incomesFollowUser(Database& db, const Options& options);
void creditsFollowUser(Database& db, const Options& options, int user);

}  // namespace velmara
