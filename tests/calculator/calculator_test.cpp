// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/calculator.h"

#include <gtest/gtest.h>

#include "support/qt_print.h"

namespace velmara {
namespace {

// Each case starts from a whole-unit amount, types the keys and checks the display, which uses a
// comma as separator. In "10/0=4=", the division by zero leaves 10 and / pending, so 4= gives 10/4
// = 2,5.
TEST(Calculator, KeySequences) {
    struct Case {
        int start;
        // Besides digits, operators, comma and =, the letter B presses Backspace and C presses CE.
        const char* keys;  // B = Backspace, C = CE
        const char* display;
    };
    const Case cases[] = {
        {100, "*3=", "300"},
        {0, "3-5=", "-2"},
        {0, "10/0=", "0"},      // division by zero changes nothing
        {0, "10/0=4=", "2,5"},  // ... and stays pending
        {0, "5+0=", "5"},
        {0, "07", "7"},
        {0, ",", "0,"},
        {0, ",,5", "0,5"},
        {0, "12+3", "3"},
        {0, "125B", "12"},
        {0, "7B", "0"},
        {0, "2+3+4=", "7"},  // no precedence, the second + replaces the first
        {0, "2+3=*4=", "20"},
        {0, "2+3==", "5"},
        {0, "2+3=9", "9"},  // a digit after a result starts a new number
        {0, "1/3=", "0,333333333333333"},
        {0, "0,1+0,2=", "0,3"},
        {0, "5C", "0"},
        {0, "12+C3=", "15"},
        {0, "12+,5=", "12,5"},
        {250, "", "250"},
    };
    // type must accept every sequence; a failure is caught before the display is checked.
    for (const Case& c : cases) {
        Calculator calc(Money::fromUnits(c.start));
        ASSERT_TRUE(calc.type(QString::fromUtf8(c.keys))) << c.keys;
        EXPECT_EQ(calc.display(), QString::fromUtf8(c.display)) << c.keys;
    }
}

// result() hands back the absolute value, so 3-5 = -2 yields 2. A start parsed from "2,5" is shown
// unchanged.
TEST(Calculator, OkHandsBackTheAbsoluteValue) {
    Calculator a(Money::fromUnits(100));
    a.type(QStringLiteral("*3="));
    EXPECT_EQ(*a.result(), Money::fromUnits(300));
    Calculator b{Money()};
    b.type(QStringLiteral("3-5="));
    EXPECT_EQ(*b.result(), Money::fromUnits(2));
    Calculator c(*Money::parse(u"2,5"));
    EXPECT_EQ(c.display(), QStringLiteral("2,5"));
    EXPECT_EQ(*c.result(), *Money::parse(u"2,5"));
}

// Backspace on "-2" leaves "-", which does not parse. Equals then fails and the display stays.
// result() gives nothing and leaves lastError as it was.
TEST(Calculator, ADisplayThatIsNoNumberIsReported) {
    Calculator c{Money()};
    c.type(QStringLiteral("3-5="));       // -2
    c.press(Calculator::Key::Backspace);  // "-"
    EXPECT_EQ(c.display(), QStringLiteral("-"));
    c.press(Calculator::Key::Plus);
    EXPECT_FALSE(c.press(Calculator::Key::Equals));
    EXPECT_EQ(c.lastError(), QStringLiteral("\"-\" не является числом."));
    EXPECT_EQ(c.display(), QStringLiteral("-"));
    EXPECT_FALSE(c.result().has_value());
    EXPECT_EQ(c.lastError(), QStringLiteral("\"-\" не является числом."));
}

// The limit is Money::kMaxUnits. Typed 10^14, or 0-10^14, fits. One more does not fit. 10^7*10^7 =
// 10^14 fits, while 10^7*(10^7+1) does not. Every refusal sets moneyRangeMessage.
TEST(Calculator, OkHandsBackOnlyWhatTheProgramCanHold) {
    struct Case {
        const char* keys;
        std::optional<int64_t> units;  // nullopt: refused
    };
    const Case cases[] = {
        {"100000000000000", Money::kMaxUnits},
        {"-100000000000000=", Money::kMaxUnits},  // 0 - 10^14: the absolute value
        {"100000000000001", std::nullopt},
        {"99999999*99999999=", std::nullopt},
        {"10000000*10000000=", Money::kMaxUnits},
        {"10000000*10000001=", std::nullopt},
    };
    for (const Case& c : cases) {
        Calculator calc{Money()};
        ASSERT_TRUE(calc.type(QString::fromUtf8(c.keys))) << c.keys;
        const auto m = calc.result();
        ASSERT_EQ(m.has_value(), c.units.has_value())
            << c.keys << " " << calc.display().toStdString();
        if (m) {
            EXPECT_EQ(*m, Money::fromUnits(*c.units)) << c.keys;
        } else {
            EXPECT_EQ(calc.lastError(), moneyRangeMessage()) << c.keys;
        }
    }
}

// 200 nines times 200 nines is refused on Equals, and the display keeps the second operand with *
// still pending. CE, 0 and = then give huge*0 = 0.
TEST(Calculator, AResultTooLargeToShowIsRefusedAndStaysPending) {
    Calculator c{Money()};
    const QString huge(200, QLatin1Char('9'));  // typed digits have no limit
    ASSERT_TRUE(c.type(huge + "*" + huge));
    EXPECT_FALSE(c.press(Calculator::Key::Equals));
    EXPECT_EQ(c.lastError(), moneyRangeMessage());
    EXPECT_EQ(c.display(), huge);
    EXPECT_EQ(c.pendingOperator(), QStringLiteral("*"));
    ASSERT_TRUE(c.type(QStringLiteral("C0=")));
    EXPECT_EQ(c.display(), QStringLiteral("0"));
}

// The second argument makes the dot the separator, and 1.5*2 shows as 3 without decimals.
TEST(Calculator, OtherDecimalSeparators) {
    Calculator c(*Money::parse(u"1,5"), QLatin1Char('.'));
    EXPECT_EQ(c.display(), QStringLiteral("1.5"));
    c.type(QStringLiteral("*2="));
    EXPECT_EQ(c.display(), QStringLiteral("3"));
}

}  // namespace
}  // namespace velmara
