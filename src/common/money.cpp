// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/money.h"

#include <cmath>

namespace velmara {

namespace {

// The bound is checked in 128 bits, before fromWide() and wideOrThrow() narrow the value to int64.
bool wideInRange(__int128 raw) {
    return raw >= -Money::kMaxRaw && raw <= Money::kMaxRaw;
}

enum class ParseOutcome { Ok, NotANumber, OutOfRange };

// The one reader of typed numbers behind Money::parse() and parseTypedSum().
// A number too large to hold is read to its end first, so that a long text
// with a stray letter is still "no number" rather than "too large".
ParseOutcome parseNumber(QStringView text, QChar decSep, Money* out) {
    bool negative = false;
    bool seenDigit = false;
    bool seenSep = false;
    bool tooLarge = false;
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
                // Once the integer part passes kMaxUnits it stops growing, so intPart cannot
                // overflow however long the text is, while the remaining characters are still
                // checked.
                if (!tooLarge) intPart = intPart * 10 + d;
                if (intPart > Money::kMaxUnits) tooLarge = true;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyNonZero = true;
            }
        } else if (c == decSep || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // A second separator of any of the three kinds makes the text no number: "1.234,5" is
            // refused.
            if (seenSep) return ParseOutcome::NotANumber;
            seenSep = true;
        } else if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F)) {
            // a blank between digit groups ("1 234,50"); trailing blanks too
            if (seenSep && fracDigits > 0) {
                while (i < n && text[i].isSpace())
                    ++i;
                if (i != n) return ParseOutcome::NotANumber;
                break;
            }
        } else {
            return ParseOutcome::NotANumber;
        }
    }
    if (!seenDigit) return ParseOutcome::NotANumber;
    if (tooLarge) return ParseOutcome::OutOfRange;
    // Pads the fraction to four places: ",5" read as 5 becomes 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 raw = intPart * Money::kScale + frac;
    // Half to even on the magnitude: "0,00015" gives frac 1 and roundDigit 5; raw 1 is odd, so it
    // becomes 2 (0,0002). "0,00005" stays 0, and "1,23456" rounds up to 1,2346.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (raw % 2 != 0)))) ++raw;
    // A rounded amount can still exceed kMaxRaw, for example kMaxUnits with a non-zero fraction,
    // which fromWide() refuses.
    auto m = Money::fromWide(negative ? -raw : raw);
    if (!m) return ParseOutcome::OutOfRange;
    *out = *m;
    return ParseOutcome::Ok;
}

}  // namespace

MoneyRangeError::MoneyRangeError() : Error(moneyRangeMessage()) {}

QString moneyBoundText() {
    QString digits = QString::number(Money::kMaxUnits);
    // Walks from the right in steps of three; at > 0 keeps a blank from leading the text.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

QString moneyRangeMessage() {
    return QStringLiteral("Сумма вне допустимого диапазона: по модулю не более %1.")
        .arg(moneyBoundText());
}

QString notANumberMessage(QStringView text) {
    return QStringLiteral("\"%1\" не является числом.").arg(text);
}

ParsedSum parseTypedSum(QStringView text, QChar decSep) {
    ParsedSum out;
    Money m;
    switch (parseNumber(text, decSep, &m)) {
        case ParseOutcome::Ok:
            out.money = m;
            break;
        case ParseOutcome::NotANumber:
            out.error = notANumberMessage(text);
            break;
        case ParseOutcome::OutOfRange:
            out.error =
                QStringLiteral("Сумма \"%1\" вне допустимого диапазона: по модулю не более %2.")
                    .arg(text, moneyBoundText());
            break;
    }
    return out;
}

// The quotient truncates toward zero and the remainder takes the dividend's sign, so rounding up
// means one step away from zero: -12350 / 100 gives q -123 and r -50, a tie with q odd, so the
// result is -124.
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

Money Money::fromUnits(int64_t units) {
    // Multiplied in 128 bits, so a huge units value is refused rather than wrapped.
    return wideOrThrow(static_cast<__int128>(units) * kScale);
}

std::optional<Money> Money::fromWide(__int128 raw) {
    if (!wideInRange(raw)) return std::nullopt;
    return Money(static_cast<int64_t>(raw));
}

Money Money::wideOrThrow(__int128 raw) {
    if (!wideInRange(raw)) throw MoneyRangeError();
    return Money(static_cast<int64_t>(raw));
}

std::optional<Money> Money::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double scaled = std::nearbyint(value * static_cast<double>(kScale));  // ties to even
    // Compared as doubles first: the cast of a value beyond int64 is undefined.
    if (std::fabs(scaled) > static_cast<double>(kMaxRaw)) return std::nullopt;
    return fromWide(static_cast<int64_t>(scaled));
}

std::optional<Money> Money::parse(QStringView text, QChar decSep) {
    Money m;
    if (parseNumber(text, decSep, &m) != ParseOutcome::Ok) return std::nullopt;
    return m;
}

QString Money::toString(QChar decSep) const {
    // Negation is done in 128 bits, so even an unchecked -2^63 from fromRaw() does not overflow
    // here.
    __int128 v = raw_;
    bool negative = v < 0;
    if (negative) v = -v;
    int64_t units = static_cast<int64_t>(v / kScale);
    int frac = static_cast<int>(v % kScale);
    QString s;
    if (negative) s += QLatin1Char('-');
    s += QString::number(units);
    if (frac != 0) {
        // The fraction is padded to four digits and its trailing zeros are dropped: raw -1505000
        // gives units 150 and frac 5000, then "5000", then "5", so "-150,5"; raw 1 gives "0,0001".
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
    // step is 10^(4 - decimals): two decimals give 100, so raw 12345 (1,2345) becomes q 123 and
    // then 12300 (1,23); a negative count is clamped to 0, giving 10000.
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const __int128 q = divideRounded(raw_, step, mode);
    return wideOrThrow(q * step);
}

Money Money::convert(Money amount, Money rate) {
    const __int128 product = static_cast<__int128>(amount.raw_) * rate.raw_;  // 8 decimals
    // For 2,5 × 1,2345, raw 25000 × 12345 = 308 625 000 in eight decimals; dividing by 10000
    // leaves a tie at 30862, which is even, so the result is 3,0862.
    return wideOrThrow(divideRounded(product, kScale, Rounding::HalfEven));
}

std::optional<Money> Money::checkedAdd(Money a, Money b) {
    return fromWide(static_cast<__int128>(a.raw_) + b.raw_);
}

Money Money::operator-() const {
    // For an amount in range the symmetric bound means negation cannot leave it; only a value from
    // fromRaw() outside the range can throw here.
    return wideOrThrow(-static_cast<__int128>(raw_));
}

Money Money::operator+(Money o) const {
    return wideOrThrow(static_cast<__int128>(raw_) + o.raw_);
}

Money Money::operator-(Money o) const {
    return wideOrThrow(static_cast<__int128>(raw_) - o.raw_);
}

}  // namespace velmara
