#include "reports/report_lookups.h"

#include <algorithm>
#include <limits>

#include "common/money.h"
#include "store/schema.h"
#include "store/table.h"

namespace velmara {

namespace {
// A plain array is used while it has at most this many entries per code and
// stays small in any case.
constexpr int64_t kDenseLimit = 1 << 22;
}  // namespace

CodeSlots::CodeSlots(const std::vector<int32_t>& codes) {
    if (codes.empty()) return;
    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
    const int64_t span = static_cast<int64_t>(*hi) - *lo + 1;
    dense_ = span <= kDenseLimit && span <= 64 * static_cast<int64_t>(codes.size()) + 1024;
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

std::vector<uint32_t> rowsOrderedBy(const Table& t, int field) {
    std::vector<Row> rows = t.allRows();
    constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();
    std::vector<std::pair<int64_t, Row>> keyed;
    keyed.reserve(rows.size());
    for (Row r : rows) {
        const auto v = t.intValue(r, field);
        keyed.emplace_back(v ? *v : kEmpty, r);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
    return rows;
}

}  // namespace velmara
