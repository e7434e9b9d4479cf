// SPDX-License-Identifier: GPL-3.0-or-later
// A stable radix sort of record positions by 64-bit keys: the sort of every
// view order (numbers, dates, sums, and texts by their rank).
#pragma once

#include <cstdint>
#include <vector>

namespace velmara {

// Sorts `rows` by `keys` (same length), stable. `keys` is used as scratch
// space and holds no useful order afterwards.
void radixSort(std::vector<uint32_t>& rows, std::vector<uint64_t>& keys);

}  // namespace velmara
