// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/text_fold.h"

namespace velmara {

// Decodes each code point, folds it, and re-encodes it as UTF-8; the reserve assumes the output is
// about as long as the input.
std::string foldUtf8(const char* utf8, size_t len) {
    std::string out;
    out.reserve(len);
    auto p = reinterpret_cast<const unsigned char*>(utf8);
    auto end = p + len;
    while (p < end)
        appendUtf8(out, foldCodePoint(nextCodePoint(p, end)));
    return out;
}

bool foldedStartsWith(const char* utf8, size_t len, const std::string& needle) {
    auto q = reinterpret_cast<const unsigned char*>(utf8);
    auto end = q + len;
    std::string folded;
    // Folding stops as soon as the folded prefix is as long as the needle. For a needle "ab", the
    // text "ABCDEF" is folded only to "ab".
    while (q < end && folded.size() < needle.size())
        appendUtf8(folded, foldCodePoint(nextCodePoint(q, end)));
    return folded.size() >= needle.size() && folded.compare(0, needle.size(), needle) == 0;
}

}  // namespace velmara
