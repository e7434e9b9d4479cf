// SPDX-License-Identifier: GPL-3.0-or-later
// Code -> a small number (the slot of a record found by its Code), in
// constant time, so that a computation over a million records looks each
// one's account or group up without a search.
#pragma once

#include <QHash>

#include <cstdint>
#include <vector>

namespace velmara {

// Codes are looked up in a plain array when they are small and dense enough,
// in a hash otherwise.
class CodeSlots {
  public:
    CodeSlots() = default;
    explicit CodeSlots(const std::vector<int32_t>& codes);
    // The slot of `code` (its place in the list given; the first of equal
    // codes), -1 when none.
    int slot(int32_t code) const {
        if (dense_) {
            const int64_t i = static_cast<int64_t>(code) - base_;
            return i >= 0 && i < static_cast<int64_t>(array_.size()) ? array_[i] : -1;
        }
        auto it = hash_.constFind(code);
        return it == hash_.constEnd() ? -1 : *it;
    }

  private:
    bool dense_ = true;
    int64_t base_ = 0;
    std::vector<int32_t> array_;
    QHash<int32_t, int> hash_;
};

}  // namespace velmara
