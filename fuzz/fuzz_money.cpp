// SPDX-License-Identifier: GPL-3.0-or-later
// Typed sums and money arithmetic.
//
// Input: the first byte picks the decimal separator (',' or '.'), the rest is
// UTF-8 text of up to two typed sums on separate lines.
// Invariants checked:
//   - parseTypedSum() and Money::parse() agree; a refusal always has a message;
//   - a parsed amount is in range, and its text parses back to the same amount;
//   - rounding to 0..4 decimals stays in range, is a multiple of the step and
//     moves the amount by at most half a step;
//   - checked sums and differences are refused exactly when the exact result
//     leaves the range, and the operators throw exactly then;
//   - conversion by a rate is symmetric, exact to half a ten-thousandth, and
//     the rate 1 leaves an amount as it is;
//   - a double turned into money and back moves by at most the rounding.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "common/money.h"
#include "fuzz_check.h"

using velmara::Money;
using velmara::MoneyRangeError;

namespace {

__int128 abs128(__int128 v) {
    return v < 0 ? -v : v;
}

bool wideInRange(__int128 v) {
    return v >= -Money::kMaxRaw && v <= Money::kMaxRaw;
}

std::optional<Money> parsed(QStringView text, QChar sep) {
    const std::optional<Money> m = Money::parse(text, sep);
    const velmara::ParsedSum typed = velmara::parseTypedSum(text, sep);
    FUZZ_CHECK(typed.money == m);
    FUZZ_CHECK(typed.error.isEmpty() == m.has_value());
    if (!m) return m;
    FUZZ_CHECK(m->inRange());
    FUZZ_CHECK(Money::parse(m->toString(sep), sep) == m);
    for (int decimals = 0; decimals <= 4; ++decimals) {
        int64_t step = 1;
        for (int i = decimals; i < 4; ++i)
            step *= 10;
        for (Money::Rounding mode :
             {Money::Rounding::HalfEven, Money::Rounding::HalfAwayFromZero}) {
            const Money r = m->rounded(decimals, mode);
            FUZZ_CHECK(r.inRange());
            FUZZ_CHECK(r.raw() % step == 0);
            FUZZ_CHECK(abs128(static_cast<__int128>(r.raw()) - m->raw()) * 2 <= step);
        }
    }
    // A double holds every amount up to 2^50 ten-thousandths closely enough
    // to come back as the same amount; above that it cannot, by its nature,
    // so the round trip is asked only there.
    if (m->raw() >= -(int64_t{1} << 50) && m->raw() <= (int64_t{1} << 50)) {
        FUZZ_CHECK(Money::fromDouble(m->toDouble()) == m);
    }
    return m;
}

void arithmetic(Money a, Money b) {
    const __int128 sum = static_cast<__int128>(a.raw()) + b.raw();
    const __int128 diff = static_cast<__int128>(a.raw()) - b.raw();
    const std::optional<Money> checked = Money::checkedAdd(a, b);
    FUZZ_CHECK(checked.has_value() == wideInRange(sum));
    if (checked) FUZZ_CHECK(checked->raw() == sum);
    try {
        FUZZ_CHECK((a + b).raw() == sum);
        FUZZ_CHECK(wideInRange(sum));
    } catch (const MoneyRangeError& e) {
        FUZZ_CHECK(!wideInRange(sum));
        FUZZ_CHECK(!e.message().isEmpty());
    }
    try {
        FUZZ_CHECK((a - b).raw() == diff);
        FUZZ_CHECK(wideInRange(diff));
    } catch (const MoneyRangeError&) {
        FUZZ_CHECK(!wideInRange(diff));
    }
    FUZZ_CHECK((-a).raw() == -a.raw());
    std::optional<Money> ab, ba;
    try {
        ab = Money::convert(a, b);
    } catch (const MoneyRangeError&) {
    }
    try {
        ba = Money::convert(b, a);
    } catch (const MoneyRangeError&) {
    }
    FUZZ_CHECK(ab == ba);
    if (ab) {
        FUZZ_CHECK(ab->inRange());
        const __int128 exact = static_cast<__int128>(a.raw()) * b.raw();
        FUZZ_CHECK(abs128(static_cast<__int128>(ab->raw()) * Money::kScale - exact) * 2 <=
                   Money::kScale);
    }
    FUZZ_CHECK(Money::convert(a, Money::fromRaw(Money::kScale)) == a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QChar sep = (data[0] & 1) ? QLatin1Char('.') : QLatin1Char(',');
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QStringView first = nl < 0 ? QStringView(text) : QStringView(text).left(nl);
    const std::optional<Money> a = parsed(first, sep);
    if (nl >= 0) {
        const std::optional<Money> b = parsed(QStringView(text).mid(nl + 1), sep);
        if (a && b) arithmetic(*a, *b);
    }
    if (size >= 9) {
        double d;
        std::memcpy(&d, data + 1, sizeof d);
        const std::optional<Money> m = Money::fromDouble(d);
        if (m) {
            FUZZ_CHECK(m->inRange());
            // The nearest ten-thousandth: at most half of one away from d, give
            // or take the rounding of the double arithmetic itself.
            const double slack = std::fabs(d) * 4 * std::numeric_limits<double>::epsilon();
            FUZZ_CHECK(std::fabs(m->toDouble() - d) <= 0.00005 + slack);
        }
    }
    return 0;
}
