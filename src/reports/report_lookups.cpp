// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_lookups.h"

#include <algorithm>
#include <limits>

#include "common/money.h"
#include "store/radix_sort.h"
#include "store/schema.h"
#include "store/table.h"

namespace velmara {

namespace {
// Codes are counted up from 1, so their span is about the table's size: a
// plain array over it (16 MB at most) is cheaper than hashing every record.
constexpr int64_t kDenseLimit = 1 << 22;
}  // namespace

CodeSlots::CodeSlots(const std::vector<int32_t>& codes) {
    if (codes.empty()) return;
    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
    const int64_t span = static_cast<int64_t>(*hi) - *lo + 1;
    dense_ = span <= kDenseLimit;
    if (dense_) {
        base_ = *lo;
        array_.assign(static_cast<size_t>(span), -1);
        for (size_t i = 0; i < codes.size(); ++i) {
            int32_t& s = array_[static_cast<size_t>(codes[i] - base_)];
            if (s < 0) s = static_cast<int32_t>(i);  // the first of equal codes
        }
    } else {
        for (size_t i = 0; i < codes.size(); ++i) {
            if (!hash_.contains(codes[i])) hash_.insert(codes[i], static_cast<int>(i));
        }
    }
}

AccountRates::AccountRates(const Table& counts) {
    std::vector<int32_t> codes;
    for (Row r : counts.allRows()) {
        const auto code = counts.intValue(r, F::Counts::Code);
        if (!code) continue;
        const Money k = counts.money(r, F::Counts::Kurs);
        codes.push_back(*code);
        rates_.push_back(k.isZero() ? Money::kScale : k.raw());
    }
    index_ = CodeSlots(codes);
}

int64_t AccountRates::rateOf(std::optional<int32_t> account) const {
    if (!account) return Money::kScale;
    const int s = index_.slot(*account);
    return s < 0 ? Money::kScale : rates_[static_cast<size_t>(s)];
}

UserNames::UserNames(const Table& users) {
    for (Row r : users.allRows()) {
        const auto code = users.intValue(r, F::Users::Code);
        if (code && !names_.contains(*code)) names_.insert(*code, users.text(r, F::Users::Name));
    }
}

std::optional<QString> UserNames::nameOf(std::optional<int32_t> user) const {
    if (!user) return std::nullopt;
    auto it = names_.constFind(*user);
    if (it == names_.constEnd()) return std::nullopt;
    return *it;
}

void orderRowsBy(const Table& t, std::vector<Row>& rows, int field) {
    std::vector<uint64_t> keys;
    keys.reserve(rows.size());
    for (Row r : rows) {
        // Signed values in unsigned order, an empty value below them all.
        const auto v = t.intValue(r, field);
        keys.push_back(v ? (static_cast<uint64_t>(static_cast<uint32_t>(*v) ^ 0x80000000u) + 1)
                         : 0);
    }
    radixSort(rows, keys);
}

std::vector<Row> rowsOrderedBy(const Table& t, int field) {
    std::vector<Row> rows = t.allRows();
    orderRowsBy(t, rows, field);
    return rows;
}

}  // namespace velmara
