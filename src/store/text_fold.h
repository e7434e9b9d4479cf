// SPDX-License-Identifier: GPL-3.0-or-later
// Folding text for comparisons that ignore letter case: case folding, and
// "ё" counts as "е". Works on UTF-8 as the tables keep it.
#pragma once

#include <QChar>

#include <cstddef>
#include <string>

namespace velmara {

// Decodes one code point of valid UTF-8 (the arena holds only what
// QString::toUtf8 produced).
inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra && p < end; ++i)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

inline char32_t foldCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    cp = QChar::toCaseFolded(cp);
    if (cp == 0x0451) cp = 0x0435;  // ё sorts and matches as е
    return cp;
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The folded form of a whole text.
std::string foldUtf8(const char* utf8, size_t len);

// Whether the text begins with `foldedNeedle` (already folded), folding only
// as much of the text as the needle needs.
bool foldedStartsWith(const char* utf8, size_t len, const std::string& foldedNeedle);

}  // namespace velmara
