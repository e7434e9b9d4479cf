// SPDX-License-Identifier: GPL-3.0-or-later
// The balances of accounts as the ledger moves them.
//
// ChangeCountSum is the one way any rule changes a balance: the expense and
// income flows, and the deletion of accounts through them. It lives below
// the accounts list so that the ledger needs nothing of the accounts page's
// rules, and the accounts rules use the ledger's delete rules.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "common/money.h"

namespace velmara {

class Operation;

// Adds `amount` (with its sign) to the balance of the account with `code`,
// in exact money; an empty balance counts as 0. Nothing happens when no
// account has that code. `op` commits. A balance that
// would leave the range of money is refused with MoneyRangeError (naming
// the account) and stays as it was.
void ChangeCountSum(Operation& op, int accountCode, Money amount);

// The account filter of the entry dialogs for user U: "user=U" and
// " and Code<>c" for every account marked not active.
QString entryAccountFilter(const std::vector<int32_t>& inactive, int user);

}  // namespace velmara
