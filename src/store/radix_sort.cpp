// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/radix_sort.h"

#include <bit>
#include <cstddef>

namespace velmara {

namespace {

// Turns the counts of a histogram into the first place of each bucket.
inline void toStarts(uint32_t* counts, size_t buckets) {
    uint32_t sum = 0;
    for (size_t d = 0; d < buckets; ++d) {
        const uint32_t c = counts[d];
        counts[d] = sum;
        sum += c;
    }
}

}  // namespace

// Stable LSD radix sort of `rows` by `keys` (same length). Only the bits in
// which some keys differ are sorted on, in as few passes of at most 11 bits
// as they need (a million sums take three passes, dates two).
void radixSort(std::vector<uint32_t>& rows, std::vector<uint64_t>& keys) {
    const size_t n = rows.size();
    if (n < 2) return;
    uint64_t varying = 0;
    for (size_t i = 1; i < n; ++i)
        varying |= keys[i] ^ keys[0];
    if (varying == 0) return;
    const int low = std::countr_zero(varying);
    const int bits = 64 - std::countl_zero(varying) - low;
    const int passes = (bits + 10) / 11;
    const int width = (bits + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << width) - 1;
    const size_t buckets = size_t{1} << width;
    std::vector<uint32_t> hist(static_cast<size_t>(passes) * buckets, 0);
    if (bits <= 32) {
        // Key and record in one word: half the memory to move in each pass.
        // The keys' own buffer serves as the second buffer.
        std::vector<uint64_t> packed(n);
        std::vector<uint64_t>& packed2 = keys;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t k = (keys[i] >> low) & 0xFFFFFFFFu;
            packed[i] = (k << 32) | rows[i];  // keys[i] is not read again
            for (int p = 0; p < passes; ++p) {
                ++hist[static_cast<size_t>(p) * buckets + ((k >> (p * width)) & mask)];
            }
        }
        for (int p = 0; p < passes; ++p) {
            uint32_t* pos = hist.data() + static_cast<size_t>(p) * buckets;
            toStarts(pos, buckets);
            const int shift = 32 + p * width;
            for (size_t i = 0; i < n; ++i)
                packed2[pos[(packed[i] >> shift) & mask]++] = packed[i];
            packed.swap(packed2);
        }
        for (size_t i = 0; i < n; ++i)
            rows[i] = static_cast<uint32_t>(packed[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = keys[i] >> low;
        for (int p = 0; p < passes; ++p)
            ++hist[static_cast<size_t>(p) * buckets + ((k >> (p * width)) & mask)];
    }
    std::vector<uint32_t> rows2(n);
    std::vector<uint64_t> keys2(n);
    for (int p = 0; p < passes; ++p) {
        uint32_t* pos = hist.data() + static_cast<size_t>(p) * buckets;
        toStarts(pos, buckets);
        const int shift = low + p * width;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = pos[(keys[i] >> shift) & mask]++;
            rows2[at] = rows[i];
            keys2[at] = keys[i];
        }
        rows.swap(rows2);
        keys.swap(keys2);
    }
}

}  // namespace velmara
