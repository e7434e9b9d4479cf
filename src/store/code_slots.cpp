// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/code_slots.h"

#include <algorithm>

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

}  // namespace velmara
