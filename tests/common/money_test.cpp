// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/money.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace velmara {
namespace {

// Builds an amount straight from ten-thousandths, the unit raw() counts in: raw(10000) is 1,00.
Money raw(int64_t r) {
    return Money::fromRaw(r);
}

TEST(Money, ParsesWhatPeopleType) {
    struct Case {
        const char* text;
        std::optional<int64_t> raw;
    };
    // 250 is raw 2500000. Both separators, a leading or trailing separator, and space groups are
    // accepted. An exponent, a second separator, or a value beyond the range gives no amount.
    // Rounding: 0,00005 is half a raw step and goes to the even 0; 0,00015 is 1.5 steps and goes
    // to 2; 0,000051 is above half and gives 1.
    const Case cases[] = {
        {"250", 2500000},
        {"250,5", 2505000},
        {"250.50", 2505000},
        {",5", 5000},
        {"7,", 70000},
        {"-150,5", -1505000},
        {"1 234,56", 12345600},
        {"0,00005", 0},
        {"0,00015", 2},  // half to even
        {"0,000051", 1},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1e5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        auto m = Money::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(m.has_value(), c.raw.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Money, FromDoubleRoundsTiesToEven) {
    // 1/32 and 3/32 are exact in binary: 312.5 and 937.5 ten-thousandths.
    EXPECT_EQ(Money::fromDouble(0.03125)->raw(), 312);
    // 937.5 goes up to the even 938, while 312.5 went down to 312.
    EXPECT_EQ(Money::fromDouble(0.09375)->raw(), 938);
    EXPECT_EQ(Money::fromDouble(-0.03125)->raw(), -312);
    EXPECT_EQ(Money::fromDouble(250.0)->raw(), 2500000);
    // -12345.6 is no tie and simply rounds to the nearest value, -12346.
    EXPECT_EQ(Money::fromDouble(-1.23456)->raw(), -12346);
    // A double beyond the range gives no amount instead of overflowing.
    EXPECT_FALSE(Money::fromDouble(1e300).has_value());
}

TEST(Money, PrintsShortestForm) {
    // Trailing zeros are dropped. The separator defaults to the comma and can be passed in.
    EXPECT_EQ(raw(7500000).toString(), QStringLiteral("750"));
    EXPECT_EQ(raw(-1505000).toString(), QStringLiteral("-150,5"));
    EXPECT_EQ(raw(1).toString(QLatin1Char('.')), QStringLiteral("0.0001"));
    EXPECT_EQ(raw(-1).toString(), QStringLiteral("-0,0001"));
    EXPECT_EQ(Money().toString(), QStringLiteral("0"));
}

// What a failing assertion on amounts prints.
TEST(Money, TestsPrintAmountsAsPeopleReadThem) {
    // Printed amounts show at least two decimals, and more only when the value needs them. A raw
    // value outside the range is printed as its raw number with a note.
    EXPECT_EQ(::testing::PrintToString(Money::fromUnits(520)), "520,00");
    EXPECT_EQ(::testing::PrintToString(raw(-1505000)), "-150,50");
    EXPECT_EQ(::testing::PrintToString(raw(1)), "0,0001");
    EXPECT_EQ(::testing::PrintToString(raw(std::numeric_limits<int64_t>::min())),
              "raw -9223372036854775808 (outside the range of money)");
}

TEST(Money, RoundsToCents) {
    using R = Money::Rounding;
    // A typed sum is rounded half away from zero: 2,125 -> 2,13, 2,124 -> 2,12.
    EXPECT_EQ(Money::parse(u"2,125")->rounded(2, R::HalfAwayFromZero), raw(21300));
    EXPECT_EQ(Money::parse(u"2,124")->rounded(2, R::HalfAwayFromZero), raw(21200));
    // 2,675 is held exactly, so it is a true tie and goes up to 2,68.
    EXPECT_EQ(Money::parse(u"2,675")->rounded(2, R::HalfAwayFromZero), raw(26800));
    // Away from zero means a negative tie goes further down: -2,125 becomes -2,13.
    EXPECT_EQ(Money::parse(u"-2,125")->rounded(2, R::HalfAwayFromZero), raw(-21300));
    // Whole numbers, halves to even: 1234,5 -> 1234, 1235,5 -> 1236.
    EXPECT_EQ(Money::parse(u"1234,5")->rounded(0, R::HalfEven), Money::fromUnits(1234));
    EXPECT_EQ(Money::parse(u"1235,5")->rounded(0, R::HalfEven), Money::fromUnits(1236));
}

TEST(Money, ConvertsByRateExactly) {
    // 10 units at a rate of 30 are 300; 0,0001 at 0,5 is half a unit: even.
    EXPECT_EQ(Money::convert(Money::fromUnits(10), Money::fromUnits(30)), Money::fromUnits(300));
    // Raw 1 at a rate of 0,5 is half a raw step and goes to the even 0; raw 3 gives 1.5 and goes
    // to 2.
    EXPECT_EQ(Money::convert(raw(1), raw(5000)), raw(0));
    EXPECT_EQ(Money::convert(raw(3), raw(5000)), raw(2));
    // Sums that a double would smear: 0,1 + 0,2 is exactly 0,3.
    EXPECT_EQ(*Money::parse(u"0,1") + *Money::parse(u"0,2"), *Money::parse(u"0,3"));
}

constexpr int64_t kTop = Money::kMaxRaw;  // 10^18: 100 000 000 000 000 units

TEST(MoneyRange, IsSymmetricAndLeavesOutTheEmptyMark) {
    // The bound is the same on both sides, so negating any in-range amount stays in range; int64's
    // minimum lies outside it.
    EXPECT_EQ(kTop, int64_t{1'000'000'000'000'000'000});
    EXPECT_TRUE(raw(kTop).inRange());
    EXPECT_TRUE(raw(-kTop).inRange());
    EXPECT_FALSE(raw(kTop + 1).inRange());
    EXPECT_FALSE(raw(-kTop - 1).inRange());
    EXPECT_FALSE(raw(std::numeric_limits<int64_t>::min()).inRange());  // the store's "empty"
    // fromWide takes a 128-bit value and gives no amount when that value is out of range.
    EXPECT_FALSE(Money::fromWide(static_cast<__int128>(std::numeric_limits<int64_t>::min())));
    EXPECT_EQ(Money::fromWide(-kTop), raw(-kTop));
    // kMaxUnits is the bound in whole units; one unit more throws instead of returning a value.
    EXPECT_EQ(Money::fromUnits(Money::kMaxUnits), raw(kTop));
    EXPECT_THROW(Money::fromUnits(Money::kMaxUnits + 1), MoneyRangeError);
    EXPECT_THROW(Money::fromUnits(std::numeric_limits<int64_t>::max()), MoneyRangeError);
    // 1e14 units is exactly the bound, and a value slightly above it is refused.
    EXPECT_EQ(Money::fromDouble(1e14), raw(kTop));
    EXPECT_FALSE(Money::fromDouble(1.000001e14).has_value());
    EXPECT_FALSE(Money::fromDouble(-1e300).has_value());
}

// Every operation that makes an amount refuses one beyond the range instead
// of wrapping; the same operations just inside the range give exact values.
TEST(MoneyRange, OperationsRefuseResultsBeyondTheRange) {
    using R = Money::Rounding;
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* what;
        std::function<Money()> op;
        std::optional<int64_t> raw;  // nullopt: refused
    };
    // fromRaw builds values beyond the range without a check, as the 922337203685477 case shows,
    // so every operation must check its own result. Rounding kTop - 1 to whole units lands exactly
    // on kTop and is allowed, while int64's maximum cannot be rounded to any number of digits.
    const Case cases[] = {
        {"top + 0,0001", [] { return raw(kTop) + raw(1); }, std::nullopt},
        {"top - 0,0001 + 0,0001", [] { return raw(kTop - 1) + raw(1); }, kTop},
        {"-top - 0,0001", [] { return raw(-kTop) - raw(1); }, std::nullopt},
        {"-top + top", [] { return raw(-kTop) + raw(kTop); }, 0},
        {"top - (-top)", [] { return raw(kTop) - raw(-kTop); }, std::nullopt},
        // A balance stored before the range existed, plus an income of 1,00.
        {"922337203685477 + 1", [] { return Money::fromRaw(9223372036854770000) + raw(10000); },
         std::nullopt},
        {"-(-2^63)", [] { return -Money::fromRaw(std::numeric_limits<int64_t>::min()); },
         std::nullopt},
        {"-top", [] { return -raw(kTop); }, -kTop},
        {"int64 max rounded to 0", [] { return raw(kMax).rounded(0, R::HalfEven); }, std::nullopt},
        {"int64 max rounded to 1", [] { return raw(kMax).rounded(1, R::HalfAwayFromZero); },
         std::nullopt},
        {"int64 max rounded to 3", [] { return raw(kMax).rounded(3, R::HalfEven); }, std::nullopt},
        {"just below top rounded to 0", [] { return raw(kTop - 1).rounded(0, R::HalfEven); }, kTop},
        {"just above -top rounded to 2",
         [] { return raw(-kTop + 1).rounded(2, R::HalfAwayFromZero); }, -kTop},
        {"top × 1", [] { return Money::convert(raw(kTop), Money::fromUnits(1)); }, kTop},
        {"top × 1,0001", [] { return Money::convert(raw(kTop), raw(10001)); }, std::nullopt},
        {"a dollar top × 92,5",
         [] { return Money::convert(Money::fromUnits(Money::kMaxUnits), raw(925000)); },
         std::nullopt},
        {"-top × -1", [] { return Money::convert(raw(-kTop), Money::fromUnits(-1)); }, kTop},
    };
    // A case with a value must compute it exactly. A refused case must throw MoneyRangeError with
    // the Russian range message, and returning normally counts as a failure.
    for (const Case& c : cases) {
        if (c.raw) {
            EXPECT_EQ(c.op().raw(), *c.raw) << c.what;
        } else {
            try {
                c.op();
                ADD_FAILURE() << c.what << " was not refused";
            } catch (const MoneyRangeError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Сумма вне допустимого диапазона: по модулю "
                                                      "не более 100 000 000 000 000."))
                    << c.what;
            }
        }
    }
    // checkedAdd reports overflow by giving no value instead of throwing.
    EXPECT_FALSE(Money::checkedAdd(raw(kTop), raw(1)));
    EXPECT_EQ(Money::checkedAdd(raw(kTop), raw(-1)), raw(kTop - 1));
    Money m = raw(kTop);
    EXPECT_THROW(m += raw(1), MoneyRangeError);
    EXPECT_EQ(m, raw(kTop));  // a refused += leaves its left side alone
}

TEST(MoneyRange, TypedSumsAtAndBeyondTheBound) {
    const QString beyond = QStringLiteral(
        "Сумма \"%1\" вне допустимого диапазона: по модулю не более 100 000 000 000 000.");
    struct Case {
        const char* text;
        std::optional<int64_t> raw;
        const char* error;  // %1 stands for the text
    };
    // A value at the bound, or one that rounds down to it (half a raw step goes to even), passes.
    // 0.6 of a step rounds past the bound and is out of range. Overlong digit runs count as out of
    // range, but any stray character, including the Cyrillic а in "12а", makes the text no number.
    const Case cases[] = {
        {"100000000000000", kTop, ""},
        {"-100 000 000 000 000", -kTop, ""},
        {"99999999999999,9999", kTop - 1, ""},
        {"100000000000000,00005", kTop, ""},  // rounds half to even, down to the bound
        {"100000000000000,00006", std::nullopt, "range"},
        {"100000000000000,0001", std::nullopt, "range"},
        {"-100000000000001", std::nullopt, "range"},
        {"922337203685478", std::nullopt, "range"},
        {"99999999999999999999999999999999999999999", std::nullopt, "range"},
        // A stray letter makes it no number, however long the digits run.
        {"99999999999999999999999999999999999999999x", std::nullopt, "nan"},
        {"12а", std::nullopt, "nan"},
        {"1,2,3", std::nullopt, "nan"},
        {"", std::nullopt, "nan"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // parseTypedSum returns either the amount or a finished error text, and Money::parse must
        // agree on which texts succeed.
        const ParsedSum p = parseTypedSum(text, QLatin1Char(','));
        EXPECT_EQ(static_cast<bool>(p), c.raw.has_value()) << c.text;
        EXPECT_EQ(Money::parse(text).has_value(), c.raw.has_value()) << c.text;
        if (c.raw) {
            EXPECT_EQ(p.money->raw(), *c.raw) << c.text;
            EXPECT_TRUE(p.error.isEmpty()) << c.text;
        } else if (QByteArray(c.error) == "range") {
            EXPECT_EQ(p.error, beyond.arg(text)) << c.text;
        } else {
            EXPECT_EQ(p.error, QStringLiteral("\"%1\" не является числом.").arg(text)) << c.text;
        }
    }
}

}  // namespace
}  // namespace velmara
