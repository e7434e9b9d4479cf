// Accounts and their balances.
//
// ChangeCountSum is the one way any rule changes a balance. The rest are the
// operations of the accounts list on the page "Пользователи/Счета": adding
// and deleting accounts, the one-default-account rule, the not-active mark,
// typed values, orders, finding and the converted total.
#pragma once

#include <QString>

#include <optional>

#include "common/money.h"
#include "store/table.h"

namespace velmara {

class Database;
struct Session;

// Adds `amount` (with its sign) to the balance of the account with `code`,
// in exact money; an empty balance counts as 0. Nothing happens when no
// account has that code. The caller's operation commits. A balance that
// would leave the range of money is refused with MoneyRangeError (naming
// the account) and stays as it was.
void ChangeCountSum(Database& db, int accountCode, Money amount);

// Adds an account for the user current in the users grid: next code, Kurs 1,
// Sum 0, not default; nullopt (nothing created) when no user is current.
std::optional<Row> addAccount(Session& s);

// Asks "Удаление данного счета повлечет удаление ..." and on Yes deletes
// every income and expense booked on the account (through their own delete
// rules) and then the account. Returns false when the answer was No.
bool deleteAccount(Session& s, Row account);

// The default-account rule: setting Main on an account clears it on every
// other account of the same user; clearing it changes nothing else.
void setDefaultAccount(Session& s, Row account, bool isDefault);

// Marks the account not active (hidden in the entry dialogs) or active
// again; "nac.adb" is written at once.
void setAccountInactive(Session& s, Row account, bool inactive);

// Values typed into the accounts grid and the rate field. A text that is no
// number is refused with a message naming it, and nothing changes; so is a
// name or unit longer than its field. Returns whether the value was taken.
bool setAccountName(Session& s, Row account, const QString& name);
bool setAccountUnit(Session& s, Row account, const QString& unit);
bool setAccountBalance(Session& s, Row account, const QString& typed);
bool setAccountRate(Session& s, Row account, const QString& typed);

// The orders of the accounts list: "Name", "Long", "Sum", "Sum_DESC", "Code".
void sortAccounts(Session& s, const QString& order);

// Asks "Поиск наименования счета:" and makes the first shown account whose
// name begins with the answer current.
bool findAccount(Session& s);

// Writes "counts.adb" and shows the end of the list.
void refreshAccounts(Session& s);

// The converted total over the shown accounts: Σ Sum × Kurs (an empty Kurs
// counts as 1, a Kurs of 0 makes the account count 0; accounts with an
// empty Sum are skipped), each product rounded to 4 decimals. Throws
// MoneyRangeError when a product or the total is outside the range of money.
Money convertedTotal(Session& s);

// The account filter of the entry dialogs for user U: "user=U" and
// " and Code<>c" for every account marked not active in NACountList.
QString entryAccountFilter(const QStringList& naCountList, int user);

}  // namespace velmara
