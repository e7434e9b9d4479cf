// SPDX-License-Identifier: GPL-3.0-or-later
// Money lent to other people (tbIC, "Список должников (мне должны)"):
// lending, getting it back in whole or in part, and the values typed into
// the debtor list.
//
// Lending takes the sum off the account the person chooses; money that comes
// back goes onto one. Each flow asks first and then changes the tables in
// one operation; a cancel leaves nothing behind.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

#include "store/table.h"

namespace velmara {

class Database;
class Formats;
class UserInteraction;

// "<дать в долг>": the account the money leaves (a sum above 0 is taken off
// it and recorded); a record due a month after today. Returns its Code;
// nullopt when the choice was cancelled.
std::optional<int32_t> lendMoney(Database& db, UserInteraction& ui, QDate today, int user);

// "<вернули долг>" for the record `code`: "Вам вернули сумму долга
// полностью?". All of it: the record goes and the sum chosen goes onto the
// chosen account. A part: the part goes onto the account and the record
// owes that much less (it stays, also at 0). Returns whether anything
// changed.
bool moneyReturned(Database& db, UserInteraction& ui, std::optional<int32_t> code);

// A value typed into the debtor list: "Кто должен", "Примечание" (text),
// "Когда дал(а) в долг", "Когда вернут" (dates) or "Сумма". A text that does
// not fit its field is refused with a message and nothing changes.
enum class DebtorField { Name, Info, Date, Date2, Sum };
bool setDebtorValue(Database& db, UserInteraction& ui, const Formats& formats, int32_t code,
                    DebtorField field, const QString& typed);

// The money has not come back in time: "Когда вернут" is set and today is
// later.
bool debtorOverdue(const Table& loans, Row r, QDate today);

// The field a column title of the debtor list orders by.
QString debtorSortField(const QString& title);

// "<->" of the debtor list: "dolg.adb" written now.
void refreshLoans(Database& db);

}  // namespace velmara
