// SPDX-License-Identifier: GPL-3.0-or-later
// Exact amounts of money: a signed count of ten-thousandths held in 64 bits.
//
// Every sum, balance and rate of the program is a Money. Arithmetic on it is
// exact; rounding happens only where the program asks for it (turning a
// double into money, multiplying by a rate, rounding a typed sum to cents).
//
// The range of money. The program holds amounts of at most kMaxUnits
// (100 000 000 000 000) whole units either way, that is |raw| <= 10^18
// ten-thousandths. The bound is chosen so that
//   - the sum or difference of two amounts in range fits int64 with room to
//     spare, so a balance change is checked before anything can wrap;
//   - a product of a sum and a rate (at most 10^36 in eight decimals) fits
//     the 128-bit intermediate of conversions and month totals, and so does
//     a total of 170 such products at the very top or of billions at any
//     believable rate; a total that would not fit is refused, never wrapped;
//   - it is symmetric, so negation never leaves it, and -2^63, the store's
//     mark of an empty field, is far outside it;
//   - it is a whole number of units, so rounding an amount in range to
//     fewer decimals stays in range.
// Every operation that makes a new amount (sums, differences, negation,
// products by a rate, rounding, parsing, conversion from double) checks
// that the result is in range: the operators throw MoneyRangeError, the
// functions returning an optional give nullopt. Only fromRaw() takes any
// value unchecked: it is how the store hands over what a file holds.
#pragma once

#include "common/status.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace velmara {

// The refusal of an amount that would leave the range of money; the message
// is for the person. Thrown inside a Database::Operation it rolls back
// everything the operation changed.
class MoneyRangeError : public Error {
  public:
    using Error::Error;
    MoneyRangeError();  // with moneyRangeMessage()
};

class Money {
  public:
    static constexpr int64_t kScale = 10000;  // four decimal places
    static constexpr int64_t kMaxUnits = 100'000'000'000'000;
    static constexpr int64_t kMaxRaw = kMaxUnits * kScale;

    constexpr Money() = default;
    // Any stored value, unchecked (see the range above).
    static constexpr Money fromRaw(int64_t raw) { return Money(raw); }
    // Throws MoneyRangeError outside the range.
    static Money fromUnits(int64_t units);
    // A raw value from 128-bit intermediate math; nullopt outside the range.
    static std::optional<Money> fromWide(__int128 raw);

    // The nearest ten-thousandth, ties to even (as the program's money type
    // has always turned floating values into money). Values outside the range
    // of money give nullopt.
    static std::optional<Money> fromDouble(double value);

    // Parses a decimal number typed by a person: optional sign, digits and at
    // most one decimal separator, which may be `decSep`, '.' or ','. Spaces
    // between digit groups are ignored. Digits beyond the fourth decimal are
    // rounded half to even. Anything else, an empty text or a number outside
    // the range gives nullopt (parseTypedSum() tells the two apart).
    static std::optional<Money> parse(QStringView text, QChar decSep = QLatin1Char(','));

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    bool isZero() const { return raw_ == 0; }
    bool inRange() const { return raw_ >= -kMaxRaw && raw_ <= kMaxRaw; }

    // Shortest plain form: no thousands separators, no trailing zeros,
    // `decSep` before the fraction ("750", "-150,5", "0,0001").
    QString toString(QChar decSep = QLatin1Char(',')) const;

    enum class Rounding { HalfEven, HalfAwayFromZero };
    // Rounds to `decimals` (0..4) places. Throws MoneyRangeError when the
    // result is outside the range (only a value that already was can be).
    Money rounded(int decimals, Rounding mode) const;

    // `amount` times `rate`, both in ten-thousandths, rounded to four decimal
    // places half to even: the converted value of a sum in a foreign unit.
    // Throws MoneyRangeError when the product is outside the range.
    static Money convert(Money amount, Money rate);

    // a + b, or nullopt when it is outside the range.
    static std::optional<Money> checkedAdd(Money a, Money b);

    // The operators throw MoneyRangeError when the result is outside the
    // range; the left operand of += and -= is then unchanged.
    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    friend constexpr auto operator<=>(Money a, Money b) = default;

  private:
    constexpr explicit Money(int64_t raw) : raw_(raw) {}
    static Money wideOrThrow(__int128 raw);
    int64_t raw_ = 0;
};

// Divides a 128-bit value by a power of ten with rounding half to even or half
// away from zero. Shared by Money and the month totals, which keep exact
// products of sums and rates.
__int128 divideRounded(__int128 value, __int128 divisor, Money::Rounding mode);

// The messages about amounts, the same wherever a sum is read or computed.
// "Сумма вне допустимого диапазона: ..." with the bound of the range.
QString moneyRangeMessage();
// "\"<text>\" не является числом."
QString notANumberMessage(QStringView text);
// kMaxUnits as people write it: "100 000 000 000 000".
QString moneyBoundText();

// A sum typed by a person: the amount, or why the text is refused.
struct ParsedSum {
    std::optional<Money> money;
    QString error;  // empty when `money` holds the amount
    explicit operator bool() const { return money.has_value(); }
};

// Reads a typed sum as Money::parse() does. A text that is no number gets
// notANumberMessage(text); a number outside the range of money gets the
// message that names the text and the bound. `text` is quoted as given, so
// callers pass what they show (trimmed).
ParsedSum parseTypedSum(QStringView text, QChar decSep);

}  // namespace velmara
