#include "common/money.h"

#include <cmath>
#include <limits>

namespace velmara {

namespace {
constexpr int64_t kMaxRaw = std::numeric_limits<int64_t>::max();
}

__int128 divideRounded(__int128 value, __int128 divisor, Money::Rounding mode) {
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r == 0) return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    int sign = value < 0 ? -1 : 1;
    bool up;
    if (twice > divisor) {
        up = true;
    } else if (twice < divisor) {
        up = false;
    } else {
        up = mode == Money::Rounding::HalfAwayFromZero || (q % 2 != 0);
    }
    return up ? q + sign : q;
}

std::optional<Money> Money::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double scaled = std::nearbyint(value * static_cast<double>(kScale));  // ties to even
    if (scaled >= 9.2e18 || scaled <= -9.2e18) return std::nullopt;
    return Money(static_cast<int64_t>(scaled));
}

std::optional<Money> Money::parse(QStringView text, QChar decSep) {
    bool negative = false;
    bool seenDigit = false;
    bool seenSep = false;
    __int128 intPart = 0;
    __int128 frac = 0;  // first four decimals
    int fracDigits = 0;
    // Digits past the fourth decide the rounding: first of them and whether
    // any later one is non-zero.
    int roundDigit = -1;
    bool stickyNonZero = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    for (; i < n; ++i) {
        QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            int d = c.unicode() - '0';
            seenDigit = true;
            if (!seenSep) {
                intPart = intPart * 10 + d;
                if (intPart > kMaxRaw / kScale) return std::nullopt;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyNonZero = true;
            }
        } else if (c == decSep || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (seenSep) return std::nullopt;
            seenSep = true;
        } else if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)) {
            // a blank between digit groups ("1 234,50"); trailing blanks too
            if (seenSep && fracDigits > 0) {
                while (i < n && text[i].isSpace())
                    ++i;
                if (i != n) return std::nullopt;
                break;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = intPart * kScale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (raw % 2 != 0)))) ++raw;
    if (raw > kMaxRaw) return std::nullopt;
    int64_t r = static_cast<int64_t>(raw);
    return Money(negative ? -r : r);
}

QString Money::toString(QChar decSep) const {
    __int128 v = raw_;
    bool negative = v < 0;
    if (negative) v = -v;
    int64_t units = static_cast<int64_t>(v / kScale);
    int frac = static_cast<int>(v % kScale);
    QString s;
    if (negative) s += QLatin1Char('-');
    s += QString::number(units);
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += decSep;
        s += f;
    }
    return s;
}

Money Money::rounded(int decimals, Rounding mode) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    __int128 q = divideRounded(raw_, step, mode);
    return Money(static_cast<int64_t>(q * step));
}

Money Money::convert(Money amount, Money rate) {
    __int128 product = static_cast<__int128>(amount.raw_) * rate.raw_;  // 8 decimals
    return Money(static_cast<int64_t>(divideRounded(product, kScale, Rounding::HalfEven)));
}

}  // namespace velmara
