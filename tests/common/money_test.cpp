#include "common/money.h"

#include <gtest/gtest.h>

namespace velmara {
namespace {

Money raw(int64_t r) {
    return Money::fromRaw(r);
}

TEST(Money, ParsesWhatPeopleType) {
    struct Case {
        const char* text;
        std::optional<int64_t> raw;
    };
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
    EXPECT_EQ(Money::fromDouble(0.09375)->raw(), 938);
    EXPECT_EQ(Money::fromDouble(-0.03125)->raw(), -312);
    EXPECT_EQ(Money::fromDouble(250.0)->raw(), 2500000);
    EXPECT_EQ(Money::fromDouble(-1.23456)->raw(), -12346);
    EXPECT_FALSE(Money::fromDouble(1e300).has_value());
}

TEST(Money, PrintsShortestForm) {
    EXPECT_EQ(raw(7500000).toString(), QStringLiteral("750"));
    EXPECT_EQ(raw(-1505000).toString(), QStringLiteral("-150,5"));
    EXPECT_EQ(raw(1).toString(QLatin1Char('.')), QStringLiteral("0.0001"));
    EXPECT_EQ(raw(-1).toString(), QStringLiteral("-0,0001"));
    EXPECT_EQ(Money().toString(), QStringLiteral("0"));
}

TEST(Money, RoundsToCents) {
    using R = Money::Rounding;
    // A typed sum is rounded half away from zero: 2,125 -> 2,13, 2,124 -> 2,12.
    EXPECT_EQ(Money::parse(u"2,125")->rounded(2, R::HalfAwayFromZero), raw(21300));
    EXPECT_EQ(Money::parse(u"2,124")->rounded(2, R::HalfAwayFromZero), raw(21200));
    EXPECT_EQ(Money::parse(u"2,675")->rounded(2, R::HalfAwayFromZero), raw(26800));
    EXPECT_EQ(Money::parse(u"-2,125")->rounded(2, R::HalfAwayFromZero), raw(-21300));
    // Whole numbers, halves to even: 1234,5 -> 1234, 1235,5 -> 1236.
    EXPECT_EQ(Money::parse(u"1234,5")->rounded(0, R::HalfEven), Money::fromUnits(1234));
    EXPECT_EQ(Money::parse(u"1235,5")->rounded(0, R::HalfEven), Money::fromUnits(1236));
}

TEST(Money, ConvertsByRateExactly) {
    // 10 units at a rate of 30 are 300; 0,0001 at 0,5 is half a unit: even.
    EXPECT_EQ(Money::convert(Money::fromUnits(10), Money::fromUnits(30)), Money::fromUnits(300));
    EXPECT_EQ(Money::convert(raw(1), raw(5000)), raw(0));
    EXPECT_EQ(Money::convert(raw(3), raw(5000)), raw(2));
    // Sums that a double would smear: 0,1 + 0,2 is exactly 0,3.
    EXPECT_EQ(*Money::parse(u"0,1") + *Money::parse(u"0,2"), *Money::parse(u"0,3"));
}

}  // namespace
}  // namespace velmara
