// SPDX-License-Identifier: GPL-3.0-or-later
// Accounts and their balances.
//
// The operations of the accounts list on the page "Пользователи/Счета": adding
// and deleting accounts, the one-default-account rule, the not-active mark,
// typed values, orders, finding and the converted total.
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

#include "common/money.h"
#include "store/table.h"

namespace velmara {

class Database;
class InactiveAccounts;
class UserInteraction;
class Formats;

// What a new account of user `userCode` holds besides its Code: the user,
// Kurs 1, Sum 0, not default.
FieldValues newAccountValues(int userCode);

// Adds an account for `userCode` (committed) and returns its Code; the page
// makes it current in its own view.
int addAccount(Database& db, int userCode);

// Asks "Удаление данного счета повлечет удаление ..." and on Yes deletes
// every income and expense booked on the account (through their own delete
// rules) and then the account. Returns false when the answer was No (or no
// such account exists).
// Its not-active mark goes with it.
bool deleteAccount(Database& db, InactiveAccounts& marks, UserInteraction& ui, int accountCode);

// The default-account rule: setting Main on an account clears it on every
// other account of the same user; clearing it changes nothing else.
void setDefaultAccount(Database& db, int accountCode, bool isDefault);

// Marks the account not active (hidden in the entry dialogs) or active
// again; "nac.adb" is written at once.
void setAccountInactive(Database& db, InactiveAccounts& marks, Row account, bool inactive);

// Values typed into the accounts grid and the rate field. A text that is no
// number is refused with a message naming it, and nothing changes; so is a
// name or unit longer than its field. Returns whether the value was taken.
bool setAccountName(Database& db, UserInteraction& ui, Row account, const QString& name);
bool setAccountUnit(Database& db, UserInteraction& ui, Row account, const QString& unit);
bool setAccountBalance(Database& db, UserInteraction& ui, const Formats& formats, Row account,
                       const QString& typed);
bool setAccountRate(Database& db, UserInteraction& ui, const Formats& formats, Row account,
                    const QString& typed);

// Asks "Поиск наименования счета:" and returns the Code of the first of
// `shown` (the page's shown accounts, in their order) whose name begins with
// the answer, ignoring letter case; nullopt when nothing was asked for or
// found.
std::optional<int32_t> findAccount(const Table& counts, UserInteraction& ui,
                                   const std::vector<Row>& shown);

// The save point of the accounts: commits what is pending and compacts
// "counts.adb" when its dead space is large. Throws StoreError when that
// fails.
void refreshAccounts(Database& db);

// The converted total over the accounts a page shows is convertedTotal
// (funds/account_rates.h).

}  // namespace velmara
