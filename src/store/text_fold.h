// SPDX-License-Identifier: GPL-3.0-or-later
// Folding text for comparisons that ignore letter case: case folding, and
// "ё" counts as "е". Works on UTF-8 as the tables keep it.
#pragma once

#include <QChar>
#include <QString>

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

// The text of UTF-8 bytes as stored. Unlike QString::fromUtf8, a leading
// U+FEFF stays: it belongs to the text (a name pasted from another program),
// not to a file.
inline QString textFromUtf8(const char* utf8, size_t len) {
    QString marks;
    while (len >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF &&
           static_cast<unsigned char>(utf8[1]) == 0xBB &&
           static_cast<unsigned char>(utf8[2]) == 0xBF) {
        marks += QChar(0xFEFF);
        utf8 += 3;
        len -= 3;
    }
    const QString rest = QString::fromUtf8(utf8, static_cast<qsizetype>(len));
    return marks.isEmpty() ? rest : marks + rest;
}

// The folded form of a whole text.
std::string foldUtf8(const char* utf8, size_t len);

// Whether the text begins with `foldedNeedle` (already folded), folding only
// as much of the text as the needle needs.
bool foldedStartsWith(const char* utf8, size_t len, const std::string& foldedNeedle);

}  // namespace velmara
