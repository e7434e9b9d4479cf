// SPDX-License-Identifier: GPL-3.0-or-later
#include "funds/account_rates.h"

#include "store/schema.h"
#include "store/table.h"

namespace velmara {

int64_t countedRate(const Table& counts, Row account) {
    const Money kurs = counts.money(account, F::Counts::Kurs);
    // money() gives zero for an empty Kurs as well as for a stored 0, so both count as kUnitRate.
    // A Kurs of 2.5 gives its raw ten-thousandths, 25000.
    return kurs.isZero() ? kUnitRate : kurs.raw();
}

AccountRates::AccountRates(const Table& counts) {
    std::vector<int32_t> codes;
    for (Row r : counts.allRows()) {
        const auto code = counts.intValue(r, F::Counts::Code);
        // Rows without a Code are skipped in both vectors together, so slot i of index_ always
        // matches rates_[i].
        if (!code) continue;
        codes.push_back(*code);
        rates_.push_back(countedRate(counts, r));
    }
    index_ = CodeSlots(codes);
}

std::optional<Money> convertedBalance(const Table& counts, Row account) {
    const auto sum = counts.moneyValue(account, F::Counts::Sum);
    if (!sum) return std::nullopt;
    // Unlike countedRate, only an empty Kurs falls back to 1 here. A stored 0 is passed on and
    // makes the converted balance zero.
    return Money::convert(
        *sum, counts.moneyValue(account, F::Counts::Kurs).value_or(Money::fromUnits(1)));
}

Money convertedTotal(const Table& counts, const std::vector<Row>& accounts) {
    Money total;
    for (Row r : accounts) {
        if (const auto balance = convertedBalance(counts, r)) total += *balance;
    }
    return total;
}

}  // namespace velmara
