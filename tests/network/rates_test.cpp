// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/rates.h"

#include <QFile>

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "store/database.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// The service's list as it comes: Windows-1251, Russian names, comma decimals.
QByteArray feed(const QByteArray& usd, const QByteArray& eur, const QByteArray& gbp) {
    // The list opens with an AUD entry that none of the three slots uses, so every parse also has
    // to pass over an entry it does not keep; its name bytes are in the declared single-byte
    // encoding.
    QByteArray b =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
        "<ValCurs Date=\"15.03.2013\" name=\"Foreign Currency Market\">"
        "<Valute ID=\"R01010\"><NumCode>036</NumCode><CharCode>AUD</CharCode>"
        "<Nominal>1</Nominal><Name>\xc0\xe2\xf1\xf2\xf0\xe0\xeb\xe8\xe9\xf1\xea\xe8\xe9 "
        "\xe4\xee\xeb\xeb\xe0\xf0</Name><Value>31,6111</Value></Valute>";
    // The ID decides the slot, not the order in the feed: the UTF-8 test below sends only R01239
    // and finds it at index 1, so slots 0, 1 and 2 follow R01235, R01239 and R01035.
    auto entry = [&](const char* id, const char* chr, const QByteArray& value) {
        // Only a null value leaves the entry out, which the parser reports as Missing; an empty
        // but non-null QByteArray("") still writes an entry with an empty Value, which the parser
        // reports as Broken.
        if (value.isNull()) return;
        b += QByteArray("<Valute ID=\"") + id + "\"><CharCode>" + chr +
             "</CharCode><Nominal>1</Nominal><Name>\xc4\xee\xeb\xeb\xe0\xf0</Name><Value>" + value +
             "</Value></Valute>";
    };
    entry("R01235", "USD", usd);
    entry("R01239", "EUR", eur);
    entry("R01035", "GBP", gbp);
    return b + "</ValCurs>";
}

// Renders slot i as the tests compare it: a rate goes through rateText with separator sep, and a
// broken or missing value becomes a marker; Missing breaks out of the switch, so the function ends
// on a return in every case.
QString shown(const RatesFeed& f, int i, QChar sep = QLatin1Char(',')) {
    const auto& e = f.entries[static_cast<size_t>(i)];
    switch (e.found) {
        case RatesFeed::Found::Rate:
            return rateText(e.rate, sep);
        case RatesFeed::Found::Broken:
            return QStringLiteral("<broken>");
        case RatesFeed::Found::Missing:
            break;
    }
    return QStringLiteral("<missing>");
}

// Values get four decimals whatever their count in the feed ("90,5" becomes "90,5000"), and a dot
// is read as well as a comma ("101.25" becomes "101,2500"). "74,8712" is held as raw 748712, the
// value times 10000, and the output separator is only the one passed to rateText.
TEST(RatesFeedTest, ReadsTheThreeRatesExactlyWithFourDecimals) {
    const RatesFeed f = parseRatesFeed(feed("74,8712", "90,5", "101.25"));
    ASSERT_TRUE(f.readable()) << f.broken.toStdString();
    EXPECT_EQ(shown(f, 0), QStringLiteral("74,8712"));
    EXPECT_EQ(shown(f, 1), QStringLiteral("90,5000"));
    EXPECT_EQ(shown(f, 2), QStringLiteral("101,2500"));
    EXPECT_EQ(shown(f, 0, QLatin1Char('.')), QStringLiteral("74.8712"));
    // Exact: no double on the way.
    EXPECT_EQ(f.entries[0].rate.raw(), 748712);
}

// Each row sends three values and names what each slot must show. A null value is missing and ""
// is broken. The spaces around " 1,5 " are ignored. "7x,12", "1,2,3", "-", "1e3" and "," are
// broken.
TEST(RatesFeedTest, MissingAndBrokenValuesAreToldApart) {
    struct Case {
        QByteArray usd, eur, gbp;
        const char* want[3];
    } cases[] = {
        {"74,8712", "90,5", QByteArray(), {"74,8712", "90,5000", "<missing>"}},
        {"7x,12", "90,5", "1", {"<broken>", "90,5000", "1,0000"}},
        {"", " 1,5 ", "1,2,3", {"<broken>", "1,5000", "<broken>"}},
        {"-", "1e3", ",", {"<broken>", "<broken>", "<broken>"}},
    };
    for (const Case& c : cases) {
        const RatesFeed f = parseRatesFeed(feed(c.usd, c.eur, c.gbp));
        // A bad value spoils only its own entry; the feed as a whole stays readable and the other
        // slots still read.
        ASSERT_TRUE(f.readable());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown(f, i), QString::fromUtf8(c.want[i])) << c.usd.constData() << " " << i;
    }
}

// An empty body, an HTML page, an unclosed ValCurs and bare text are all refused. Where a Value
// for R01235 appears, in the third and fourth bodies, no entry is taken from a feed that is not
// readable.
TEST(RatesFeedTest, AnAnswerThatIsNoXmlIsRefusedWhole) {
    for (const QByteArray& body :
         {QByteArray(), QByteArray("<html><body>Service unavailable"),
          QByteArray("<ValCurs><Valute ID=\"R01235\"><Value>74,8712</Value></Valute>"),
          QByteArray("R01235 <Value>74,8712<")}) {
        const RatesFeed f = parseRatesFeed(body);
        EXPECT_FALSE(f.readable()) << body.constData();
        for (const auto& e : f.entries)
            EXPECT_EQ(e.found, RatesFeed::Found::Missing);
    }
}

// With encoding="UTF-8" declared, the Cyrillic name is read as UTF-8, and the single EUR entry
// lands in slot 1.
TEST(RatesFeedTest, AUtf8FeedIsReadByItsDeclaration) {
    const QByteArray body = QStringLiteral(
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ValCurs>"
                                "<Valute ID=\"R01239\"><Name>Евро</Name>"
                                "<Value>90,5</Value></Valute></ValCurs>")
                                .toUtf8();
    const RatesFeed f = parseRatesFeed(body);
    ASSERT_TRUE(f.readable());
    EXPECT_EQ(shown(f, 1), QStringLiteral("90,5000"));
}

// readLastRates gives nothing before any file exists, and nothing for a file with the wrong number
// of lines. A saved empty rate comes back as an empty string. The account's choice lives in
// "<code>.txt" under the program path as two lines, the choice and its rate text. A one-line file
// reads as nothing, and writing with an empty code is refused.
TEST(RatesFilesTest, TheLastRatesAndTheAccountsChoiceAreRemembered) {
    test::TestWorld w;
    const QString dir = w.programPath();
    EXPECT_FALSE(readLastRates(dir));
    ASSERT_TRUE(writeLastRates(dir, {QStringLiteral("74,8712"), QString(), QStringLiteral("1")}));
    const auto last = readLastRates(dir);
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)[0], QStringLiteral("74,8712"));
    EXPECT_EQ((*last)[1], QString());
    ASSERT_TRUE(writeTextLines(lastRatesPath(dir), {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(readLastRates(dir));  // two lines are not the three rates

    EXPECT_FALSE(readRateChoice(dir, QStringLiteral("7")));
    ASSERT_TRUE(writeRateChoice(dir, QStringLiteral("7"), 2, QStringLiteral("90,5000")));
    EXPECT_EQ(readRateChoice(dir, QStringLiteral("7")), 2);
    EXPECT_EQ(*readTextLines(dir + QStringLiteral("7.txt")),
              QStringList({QStringLiteral("2"), QStringLiteral("90,5000")}));
    ASSERT_TRUE(writeTextLines(dir + QStringLiteral("8.txt"), {QStringLiteral("4")}));
    EXPECT_FALSE(readRateChoice(dir, QStringLiteral("8")));
    EXPECT_FALSE(writeRateChoice(dir, QString(), 1, QStringLiteral("1")));
}

// applyRate refuses a zero rate, a negative rate and an account code that findCode does not know
// (9999), and none of those refusals changes the stored rate. A positive rate is stored and is
// still there after the database is reopened.
TEST(RatesFilesTest, OnlyARateAboveZeroReachesTheAccount) {
    test::TestWorld w;
    Database& db = *w.db;
    const Row r = *db.tbCounts().findCode(1);
    const auto before = db.tbCounts().moneyValue(r, F::Counts::Kurs);
    EXPECT_FALSE(applyRate(db, 1, Money()));
    EXPECT_FALSE(applyRate(db, 1, -*Money::parse(u"1")));
    EXPECT_FALSE(applyRate(db, 9999, *Money::parse(u"74,8712")));
    EXPECT_EQ(db.tbCounts().moneyValue(r, F::Counts::Kurs), before);
    EXPECT_TRUE(applyRate(db, 1, *Money::parse(u"74,8712")));
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(1), F::Counts::Kurs),
              *Money::parse(u"74,8712"));
}

TEST(RatesFeedTest, TheFeedIsReadByItsOwnEncodingWithAMarkOrBlankLinesBeforeIt) {
    const QString text = QStringLiteral(
        "<ValCurs Date=\"15.03.2013\"><Valute ID=\"R01235\"><Name>Доллар США</Name>"
        "<Value>74,8712</Value></Valute><Valute ID=\"R01239\"><Name>Евро</Name>"
        "<Value>90,5</Value></Valute></ValCurs>");
    // Builds a UTF-16 body: the byte-order mark, then CR LF, the declaration and the text, each
    // QChar as two bytes. For example, '<' (0x003C) becomes 3C 00 in little-endian order and 00 3C
    // in big-endian order.
    auto utf16 = [&](bool little, const QString& declaration) {
        QByteArray b = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : QStringLiteral("\r\n") + declaration + text) {
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            const char hi = static_cast<char>(c.unicode() >> 8);
            b += little ? lo : hi;
            b += little ? hi : lo;
        }
        return b;
    };
    // GBP is left out, so slot 2 must come back as missing in every case, whatever the encoding.
    const QByteArray cp1251 = feed("74,8712", "90,5", QByteArray());
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"Windows-1251 as declared", cp1251},
        {"blank lines before the declaration", "\r\n\r\n  \t\n" + cp1251},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text.toUtf8()},
        {"UTF-8 with a mark and blank lines",
         "\xEF\xBB\xBF\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.toUtf8()},
        {"UTF-16 little-endian",
         utf16(true, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"))},
        {"UTF-16 big-endian",
         utf16(false, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"))},
        {"no declaration, Windows-1251 bytes", cp1251.mid(cp1251.indexOf("?>") + 2)},
        {"no declaration, UTF-8", text.toUtf8()},
    };
    // Every body carries the same two rates, so a case that mistakes its encoding, or stumbles
    // over a mark or leading blank lines, fails the same three checks; SCOPED_TRACE names that
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RatesFeed f = parseRatesFeed(c.body);
        ASSERT_TRUE(f.readable()) << f.broken.toStdString();
        EXPECT_EQ(shown(f, 0), QStringLiteral("74,8712"));
        EXPECT_EQ(shown(f, 1), QStringLiteral("90,5000"));
        EXPECT_EQ(shown(f, 2), QStringLiteral("<missing>"));
    }
}

// A hundred thousand unclosed a elements inside ValCurs are refused, with a message containing
// "вложенность", instead of being followed.
TEST(RatesFeedTest, AFeedNestedBeyondAnyRealOneIsRefusedNotFollowed) {
    QByteArray deep = "<?xml version=\"1.0\"?><ValCurs>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const RatesFeed f = parseRatesFeed(deep);
    EXPECT_FALSE(f.readable());
    EXPECT_TRUE(f.broken.contains(QStringLiteral("вложенность"))) << f.broken.toStdString();
    // A cancel stops the reading at once.
    std::atomic<bool> cancel{true};
    // The flag is set before reading starts, so even a well-formed feed ends with broken equal to
    // "прервано".
    EXPECT_EQ(parseRatesFeed(feed("74,8712", "90,5", "1"), &cancel).broken,
              QStringLiteral("прервано"));
}

}  // namespace
}  // namespace velmara
