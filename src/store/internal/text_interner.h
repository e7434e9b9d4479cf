// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers the distinct texts of a column, so that a text order becomes an
// order of small integers (see TableView's text sort).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmara {

// A quick hash of a short text, eight bytes at a time.
inline uint64_t quickHash(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// Gives every distinct text a number, in order of first appearance.
class TextInterner {
  public:
    // Starts small: texts repeat, and a small table stays in the cache.
    TextInterner() { slots_.assign(1024, Slot{}); }
    uint32_t id(const char* p, uint32_t n) {
        if (distinct.size() * 2 >= slots_.size()) grow();
        const uint64_t h = quickHash(p, n);
        size_t i = h & (slots_.size() - 1);
        for (;;) {
            Slot& s = slots_[i];
            if (s.id == kEmpty) {
                s = Slot{h, static_cast<uint32_t>(distinct.size())};
                distinct.emplace_back(p, n);
                return s.id;
            }
            if (s.hash == h && distinct[s.id].size() == n &&
                std::memcmp(distinct[s.id].data(), p, n) == 0) {
                return s.id;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
    }
    std::vector<std::string_view> distinct;

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint32_t id = kEmpty;
    };
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.id == kEmpty) continue;
            size_t i = s.hash & (slots_.size() - 1);
            while (slots_[i].id != kEmpty)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
};

}  // namespace velmara
