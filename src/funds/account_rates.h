// SPDX-License-Identifier: GPL-3.0-or-later
// What the money on an account is worth in the base currency: the account's
// rate (Kurs) as every total of the program counts it.
//
// There are two rules, and each is written here once:
//   - a record's sum is counted at its account's rate, or at 1 when the
//     rate is empty or 0 or the account no longer exists (the month totals
//     of the lists, the plan's facts, the reports);
//   - the balances of a user's accounts are counted at their rates, an
//     empty rate as 1 and a rate of 0 as 0 (the total under the accounts
//     list and in the entry dialogs).
// Both are exact: rates and sums are money in ten-thousandths, and a
// product keeps eight decimals until the caller rounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/money.h"
#include "store/code_slots.h"

namespace velmara {

class Table;
using Row = uint32_t;

// The rate 1 in ten-thousandths.
constexpr int64_t kUnitRate = Money::kScale;

// The rate of an existing account as the totals count a record's sum: its
// Kurs, 1 when Kurs is empty or 0. In ten-thousandths.
int64_t countedRate(const Table& counts, Row account);

// The counted rate of every account, found by Code in constant time, for
// computations that count many records. An account that does not exist
// counts with 1.
class AccountRates {
  public:
    explicit AccountRates(const Table& counts);
    // The rate in ten-thousandths.
    int64_t rateOf(std::optional<int32_t> account) const {
        return account ? rateOfRaw(*account) : kUnitRate;
    }
    // The same for a stored account field (Table::kEmptyInt when empty).
    int64_t rateOfRaw(int32_t account) const {
        const int i = index_.slot(account);
        return i < 0 ? kUnitRate : rates_[static_cast<size_t>(i)];
    }

  private:
    CodeSlots index_;
    std::vector<int64_t> rates_;
};

// The balance of an account in the base currency as the total over a
// user's accounts counts it: Sum × Kurs rounded to four decimals, an empty
// Kurs counting as 1 and a Kurs of 0 as 0; nullopt when the balance is
// empty. Throws MoneyRangeError when the product leaves the range of money.
std::optional<Money> convertedBalance(const Table& counts, Row account);

// The sum of convertedBalance over `accounts` (empty balances left out).
// Throws MoneyRangeError when the total leaves the range of money.
Money convertedTotal(const Table& counts, const std::vector<Row>& accounts);

}  // namespace velmara
