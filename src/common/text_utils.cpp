// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_utils.h"

#include "common/text_codec.h"

namespace velmara {

namespace {
// The two key strings are parallel: the character at index i in one is typed by the same physical
// key as the character at index i in the other, so SwapLayout relies on both having equal length
// and the same key order.
const QString& cyrillicKeys() {
    static const QString s = QStringLiteral(
        "йцукенгшщзхъфывапролджэячсмитьбюё"
        "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
    return s;
}
const QString& latinKeys() {
    static const QString s = QStringLiteral(
        "qwertyuiop[]asdfghjkl;'zxcvbnm,.`"
        "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~");
    return s;
}
}  // namespace

// The direction is chosen once for the whole text, and characters of the other alphabet are left
// as they are: in "пhbdtn" the single п makes the text Cyrillic-to-Latin, п becomes g and the
// Latin letters stay, giving "ghbdtn".
void SwapLayout(QString& text) {
    if (text.isEmpty()) return;
    const QString& cyr = cyrillicKeys();
    const QString& lat = latinKeys();
    bool hasCyrillic = false;
    for (QChar c : text) {
        if (cyr.contains(c)) {
            hasCyrillic = true;
            break;
        }
    }
    const QString& from = hasCyrillic ? cyr : lat;
    const QString& to = hasCyrillic ? lat : cyr;
    for (QChar& c : text) {
        qsizetype i = from.indexOf(c);
        if (i >= 0) c = to[i];
    }
}

QString SwappedLayout(QString text) {
    SwapLayout(text);
    return text;
}

// XOR 5 flips bits 0 and 2 of the code, for example 'a' (0x61) becomes 'd' (0x64); the result
// always stays a 16-bit code.
QString XorText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = QChar(static_cast<char16_t>(c.unicode() ^ 5));
    return out;
}

// Each letter in А..я and Ј goes through its Windows-1251 byte to the KOI8-R character of that
// byte. A letter cp1251ByteOf cannot place stays unchanged, as do Ё, Latin letters, digits and
// punctuation.
QString Koi8Repair(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        char16_t u = c.unicode();
        bool letter = (u >= 0x0410 && u <= 0x044F) || u == 0x0408;  // А..я, Ј
        if (letter) {
            int byte = cp1251ByteOf(c);
            if (byte >= 0) c = koi8rCharOf(static_cast<unsigned char>(byte));
        } else if (u == 0x0451) {  // ё has no letter at its KOI8-R place
            c = QChar(0x0408);     // Ј
        }
        // Ё stays as it is.
    }
    return out;
}

// The output is never longer than the input, so reserving the input's size avoids regrowth.
QString RemoveSpaces(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ')) out += c;
    }
    return out;
}

}  // namespace velmara
