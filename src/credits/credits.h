// SPDX-License-Identifier: GPL-3.0-or-later
// Credits taken and debts owed (tbCredit): adding, changing and deleting
// them, the list's filter, its status line, its colours, its order and
// finding by name.
//
// A credit changes no account when it is taken; a debt puts the borrowed
// money on the account the person chooses. Each flow asks everything it
// needs first and then changes the tables in one operation, so a cancel at
// any step leaves nothing behind, on disk or in memory. The rules take the
// record they work on by its Code; which record is current belongs to the
// page's view.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

#include "store/filter.h"
#include "store/table.h"

namespace velmara {

class Database;
class Formats;
class UserInteraction;

// "Добавить" of the credit list: the credit dialog in add mode for `user`;
// a debt then asks on which account the borrowed money goes (a sum above 0
// goes onto it; a cancel adds nothing). Returns the new record's Code.
std::optional<int32_t> addCredit(Database& db, UserInteraction& ui, int user);

// "Редактировать": the credit dialog in edit mode; on "Выбор" the record
// takes the dialog's values (its Code, owner, C and U stay). Returns whether
// it changed.
bool editCredit(Database& db, UserInteraction& ui, int32_t code);

// A value typed into "Осталось мес.": the record is edited through the
// dialog first, as every change of a credit is; then the typed count is
// stored, whatever the dialog's answer. A text that is no whole number from
// 0 up is refused with a message and nothing changes.
bool setMonthsLeft(Database& db, UserInteraction& ui, int32_t code, const QString& typed);

// "Удалить запись?" and on Yes the record goes with all its repayments.
bool deleteCredit(Database& db, UserInteraction& ui, int32_t code);

// The filter of the list from its two boxes and the current user:
//   По всем пользователям  Скрыть погашенные  shown
//   on                     off                everything (filter off)
//   on                     on                 Disabled=false
//   off                    off                UserPoint=user
//   off                    on                 UserPoint=user and Disabled=false
struct CreditFilter {
    CompiledFilter filter;
    bool on = false;
};
CreditFilter creditFilter(bool allUsers, bool hideRepaid, int user);

// The status line under the list for the record `r` (pcr).
QString creditStatus(const Table& credits, Row r, const Formats& formats);

// The payment is overdue: the record is open and today is later than its
// next payment date (an empty date is never overdue).
bool creditOverdue(const Table& credits, Row r, QDate today);

// How a row of the list is drawn: repaid grey, overdue red, debts bold.
enum class CreditLook { Plain, Repaid, Overdue };
CreditLook creditLook(const Table& credits, Row r, QDate today);

// The field a column title of the list orders by; empty for "Осталось мес.".
QString creditSortField(const QString& title);

// The user whose accounts the account choice offers first when a debt is
// repaid or money is lent: the first of the users table (0 when it is empty).
int firstUserCode(Database& db);

// "<->" of the credit list: "credit.adb" (and its repayments) written now.
void refreshCredits(Database& db);

}  // namespace velmara
