// SPDX-License-Identifier: GPL-3.0-or-later
// Repayments of credits and debts (tbCrList): adding one with everything it
// does to its credit or debt, deleting one, and the total of a record's
// repayments.
//
// A credit's regular repayment lowers the months left by one and moves the
// next payment date a month on (AddMonth, from the old date); the first
// instalment of a credit with one changes neither; the last month marks it
// repaid. A debt's repayment lowers what is owed and takes the money off the
// account the person chooses. For a credit the person is offered to book
// the repayment as an expense, through the expense dialog pre-filled with
// the sum, the date and the owner. All of it - the repayment, the credit,
// the expense and the balance - is written in one operation after the last
// question was answered.
#pragma once

#include <QDate>

#include <cstdint>
#include <optional>

#include "common/money.h"

namespace velmara {

class Database;
class Formats;
class UserInteraction;

// The repayment list's "Добавить" for the credit or debt `creditCode`
// (nothing without one; a repaid record is refused with a warning). Returns
// the new repayment's Code; nullopt when nothing was recorded.
std::optional<int32_t> addRepayment(Database& db, UserInteraction& ui, const Formats& formats,
                                    QDate today, std::optional<int32_t> creditCode);

// "Удалить запись?" and on Yes the repayment goes; its credit or debt stays
// as it is.
bool deleteRepayment(Database& db, UserInteraction& ui, std::optional<int32_t> code);

// The sum of the repayments of a credit or debt; nullopt when it has none.
// Throws MoneyRangeError when the total leaves the range of money.
std::optional<Money> repaymentTotal(Database& db, int32_t creditCode);

// The field a column title of the repayment list orders by.
QString repaymentSortField(const QString& title);

// The question asked before a credit's repayment is booked as an expense.
QString repaymentExpenseQuestion();

}  // namespace velmara
