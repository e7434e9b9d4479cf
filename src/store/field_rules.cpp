// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/field_rules.h"

#include "common/money.h"

namespace velmara {

namespace {

// The one reason given by textProblem and utf8TextProblem whenever a character fails allowed().
const QString kControl =
    QStringLiteral("текст содержит перевод строки или другой управляющий символ");

// Whether a character may stand in a text of that kind.
bool allowed(TextKind kind, char32_t c) {
    // Any lets every code point through; Lines also admits tab, LF and CR; every kind then refuses
    // C0 controls, DEL and C1 controls (0x7F..0x9F), and U+2028 and U+2029, so a tab in a one-line
    // field gives kControl.
    if (kind == TextKind::Any) return true;
    if (kind == TextKind::Lines && (c == '\t' || c == '\n' || c == '\r')) return true;
    return !(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029);
}

QString tooLong(const FieldDef& def) {
    return QStringLiteral("текст длиннее %1 символов").arg(def.width);
}

}  // namespace

QString integerProblem(const FieldDef& def, int64_t v) {
    // Both bounds are inclusive: with min 1 and max 12, the values 0 and 13 fail and 1 and 12
    // pass.
    if (v < def.min || v > def.max) {
        return QStringLiteral("число %1 вне допустимого диапазона (%2..%3)")
            .arg(v)
            .arg(def.min)
            .arg(def.max);
    }
    return QString();
}

QString moneyProblem(int64_t raw) {
    // The raw value is checked against the symmetric range ±kMaxRaw, bounds included; the message
    // quotes kMaxUnits instead.
    if (raw < -Money::kMaxRaw || raw > Money::kMaxRaw) {
        return QStringLiteral("сумма вне допустимого диапазона (не более %1 по модулю)")
            .arg(Money::kMaxUnits);
    }
    return QString();
}

QString yearProblem(int year) {
    if (year < 1 || year > 9999) {
        return QStringLiteral("год %1 вне допустимого диапазона (1..9999)").arg(year);
    }
    return QString();
}

QString textProblem(const FieldDef& def, QStringView text) {
    // The width counts UTF-16 units and is checked first, so an over-long text is reported as too
    // long even if it also holds a control character; a width of 0 or less sets no limit.
    if (def.width > 0 && text.size() > def.width) return tooLong(def);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t cp = c.unicode();
        // A high surrogate followed by a low one becomes a single code point, and i skips the low
        // one; a lone high or stray low surrogate is refused.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[++i]);
        } else if (c.isSurrogate()) {
            return QStringLiteral("текст содержит недопустимый символ");
        }
        if (!allowed(def.text, cp)) return kControl;
    }
    return QString();
}

QString utf8TextProblem(const FieldDef& def, const char* utf8, size_t bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* const end = p + bytes;
    size_t units = 0;  // UTF-16 code units, as the width counts them
    const QString invalid = QStringLiteral("текст не в кодировке UTF-8");
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (!allowed(def.text, c)) return kControl;
            ++p;
            ++units;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t least;
        // Lead bytes C0, C1 and F5..FF, and continuation bytes 80..BF standing first, fall to the
        // else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            least = 0x10000;
        } else {
            return invalid;
        }
        // The lead byte needs `extra` bytes after it: for extra 2, at least three bytes must
        // remain.
        if (end - p <= extra) return invalid;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return invalid;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        // `least` refuses overlong forms (E0 80 80 decodes to 0, below 0x800); F4 90 80 80 exceeds
        // 0x10FFFF; encoded surrogates are refused too.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
        if (!allowed(def.text, cp)) return kControl;
        p += extra + 1;
        // Code points above 0xFFFF count two units, as in UTF-16, so the width agrees with
        // textProblem's.
        units += cp >= 0x10000 ? 2 : 1;
    }
    // Unlike textProblem, the width is checked only after the whole text, so bad bytes or control
    // characters are reported before the length.
    if (def.width > 0 && units > static_cast<size_t>(def.width)) return tooLong(def);
    return QString();
}

QString valueProblem(const FieldDef& def, const Value& v) {
    // A null passes for every field, and a value whose kind differs from the field's type passes
    // unchecked.
    if (v.isNull()) return QString();
    switch (def.type) {
        case FieldType::Integer:
            return v.isInt() ? integerProblem(def, v.toInt()) : QString();
        case FieldType::Money:
            return v.isMoney() ? moneyProblem(v.toMoney().raw()) : QString();
        case FieldType::Date:
            return v.isDate() ? yearProblem(v.toDate().year()) : QString();
        case FieldType::Text:
        case FieldType::Memo:
            return v.isText() ? textProblem(def, v.toText()) : QString();
        case FieldType::Boolean:
        case FieldType::Float:
            return QString();
    }
    return QString();
}

QString datePartsProblem(int dateMonth, int dateYear, int32_t month, int32_t year) {
    // Both parts must match: a record of month 4 whose Date falls in month 3 is refused even when
    // the years agree.
    if (month != dateMonth || year != dateYear) {
        return QStringLiteral("месяц и год записи (%1.%2) не совпадают с ее датой (%3.%4)")
            .arg(month)
            .arg(year)
            .arg(dateMonth)
            .arg(dateYear);
    }
    return QString();
}

}  // namespace velmara
