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

struct Session;
class Table;

struct ListFilter {
    QString expression;
    bool on = false;
};

ListFilter listFilter(bool byMonth, bool allUsers, int month, int year, int user);

// Applies the expense list's filter from the options and the current user.
void applyExpenseListFilter(Session& s);
void applyIncomeListFilter(Session& s);

// "Changing the current user": sets tbUs to `user` and applies the filters
// that follow the current user (expenses and incomes unless their "По всем"
// is checked, credits unless their all-users box is), each list then at its
// last record.
void changeCurrentUser(Session& s, int user);

}  // namespace velmara
