// Exact amounts of money: a signed count of ten-thousandths held in 64 bits.
//
// Every sum, balance and rate of the program is a Money. Arithmetic on it is
// exact; rounding happens only where the program asks for it (turning a
// double into money, multiplying by a rate, rounding a typed sum to cents).
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace velmara {

class Money {
  public:
    static constexpr int64_t kScale = 10000;  // four decimal places

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) { return Money(raw); }
    static constexpr Money fromUnits(int64_t units) { return Money(units * kScale); }

    // The nearest ten-thousandth, ties to even (as the program's money type
    // has always turned floating values into money). Values outside the range
    // of Money give nullopt.
    static std::optional<Money> fromDouble(double value);

    // Parses a decimal number typed by a person: optional sign, digits and at
    // most one decimal separator, which may be `decSep`, '.' or ','. Spaces
    // between digit groups are ignored. Digits beyond the fourth decimal are
    // rounded half to even. Anything else, or an empty text, gives nullopt.
    static std::optional<Money> parse(QStringView text, QChar decSep = QLatin1Char(','));

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    bool isZero() const { return raw_ == 0; }

    // Shortest plain form: no thousands separators, no trailing zeros,
    // `decSep` before the fraction ("750", "-150,5", "0,0001").
    QString toString(QChar decSep = QLatin1Char(',')) const;

    enum class Rounding { HalfEven, HalfAwayFromZero };
    // Rounds to `decimals` (0..4) places.
    Money rounded(int decimals, Rounding mode) const;

    // `amount` times `rate`, both in ten-thousandths, rounded to four decimal
    // places half to even: the converted value of a sum in a foreign unit.
    static Money convert(Money amount, Money rate);

    Money operator-() const { return Money(-raw_); }
    Money operator+(Money o) const { return Money(raw_ + o.raw_); }
    Money operator-(Money o) const { return Money(raw_ - o.raw_); }
    Money& operator+=(Money o) {
        raw_ += o.raw_;
        return *this;
    }
    Money& operator-=(Money o) {
        raw_ -= o.raw_;
        return *this;
    }
    friend constexpr auto operator<=>(Money a, Money b) = default;

  private:
    constexpr explicit Money(int64_t raw) : raw_(raw) {}
    int64_t raw_ = 0;
};

// Divides a 128-bit value by a power of ten with rounding half to even or half
// away from zero. Shared by Money and the month totals, which keep exact
// products of sums and rates.
__int128 divideRounded(__int128 value, __int128 divisor, Money::Rounding mode);

}  // namespace velmara
