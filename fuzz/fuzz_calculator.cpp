// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's key sequences.
//
// Input: the first byte picks the decimal separator, the next eight the
// starting amount (taken into the range of money), every further byte is one
// key press.
// Invariants checked:
//   - no key sequence crashes or reaches undefined behaviour (long displays,
//     huge products, division by zero);
//   - only "=" can refuse, it then says why and changes nothing;
//   - the display is never empty and shows a number as typed or computed
//     (digits, the separator, a sign, an exponent), never "inf" or "nan";
//   - "OK" gives a non-negative amount in range, or says why not.
#include <cstring>

#include "calculator/calculator.h"
#include "fuzz_check.h"

using velmara::Calculator;
using velmara::Money;

namespace {

bool displayable(const QString& display, QChar sep) {
    if (display.isEmpty()) return false;
    for (QChar c : display) {
        const bool ok = c.isDigit() || c == sep || c == QLatin1Char('-') || c == QLatin1Char('+') ||
                        c == QLatin1Char('e');
        if (!ok) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const QChar sep = (data[0] & 1) ? QLatin1Char('.') : QLatin1Char(',');
    int64_t raw;
    std::memcpy(&raw, data + 1, sizeof raw);
    raw %= Money::kMaxRaw + 1;
    Calculator calc(Money::fromRaw(raw), sep);
    FUZZ_CHECK_SHOWING(displayable(calc.display(), sep), calc.display());
    constexpr int kKeys = static_cast<int>(Calculator::Key::ClearEntry) + 1;
    for (size_t i = 9; i < size; ++i) {
        const auto key = static_cast<Calculator::Key>(data[i] % kKeys);
        const QString before = calc.display();
        const QString pending = calc.pendingOperator();
        if (calc.press(key)) {
            FUZZ_CHECK(calc.lastError().isEmpty());
        } else {
            FUZZ_CHECK(key == Calculator::Key::Equals);
            FUZZ_CHECK(!calc.lastError().isEmpty());
            FUZZ_CHECK(calc.display() == before && calc.pendingOperator() == pending);
        }
        FUZZ_CHECK_SHOWING(displayable(calc.display(), sep), calc.display());
    }
    const std::optional<Money> result = calc.result();
    if (result) {
        FUZZ_CHECK(result->inRange() && result->raw() >= 0);
    } else {
        FUZZ_CHECK(!calc.lastError().isEmpty());
    }
    return 0;
}
