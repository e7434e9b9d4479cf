// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the statements of a mail text.
#include "network/mail_statements.h"

#include <gtest/gtest.h>

#include "common/text_codec.h"
#include "network/mail_test_support.h"

namespace velmara {
namespace {

using S = MailStatement;

// A named text and the statements SetMailData must read from it, in order.
struct Case {
    const char* name;
    QString text;
    std::vector<MailStatement> expected;
};

TEST(SetMailData, ReadsTheStatementsOfAText) {
    // The decimal separator the sums are rewritten with.
    const QChar sep = u',';
    // Names are lowercased and lose their spaces, a missing or empty sum becomes "1", and a sum
    // that is no number becomes empty.
    const Case cases[] = {
        {"an expense and an income",
         QStringLiteral("Расх: Еда, Молоко, 85,50; прих: Зарплата, 30000"),
         {S{1, "еда", "молоко", "85,50"}, S{2, "зарплата", "", "30000"}}},
        {"an empty subcategory", QStringLiteral("расх:такси,,300"), {S{1, "такси", "", "300"}}},
        {"nothing after the comma is 1",
         QStringLiteral("прих:подарок,"),
         {S{2, "подарок", "", "1"}}},
        {"no comma at all is 1", QStringLiteral("прих:подарок"), {S{2, "подарок", "", "1"}}},
        {"one comma: the rest is the sum",
         QStringLiteral("расх:еда,100"),
         {S{1, "еда", "", "100"}}},
        {"greeting and signature",
         QStringLiteral("Привет, дорогая программа!; расх: Транспорт, Такси, 350; "
                        "С уважением, Иван Петров"),
         {S{1, "транспорт", "такси", "350"}}},
        {"spaces are removed, also in names and sums",
         QStringLiteral("расх: Коммунальные платежи, Вода, 1 500"),
         {S{1, "коммунальныеплатежи", "вода", "1500"}}},
        {"the sum ends at the first other character",
         QStringLiteral("прих:аванс,12.5руб.;"),
         {S{2, "аванс", "", "12,5"}}},
        {"a mark in first place adds nothing",
         QStringLiteral("прих:аванс,,5"),
         {S{2, "аванс", "", "5"}}},
        {"a sum that is no number", QStringLiteral("прих:аванс,много"), {S{2, "аванс", "", ""}}},
        {"a piece with both words is an income",
         QStringLiteral("расх:еда,хлеб,10прих:зарплата,20"),
         {S{2, "зарплата", "", "20"}}},
        {"not a statement", QStringLiteral("Расходы за неделю пришлю завтра"), {}},
        {"an empty text", QString(), {}},
    };
    // The case name is printed beside any mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(SetMailData(c.text, sep), c.expected) << c.name;
    }
}

TEST(SetMailData, WritesTheSumWithTheDecimalSeparatorGiven) {
    // With '.' as separator, the comma in "85,50" becomes "85.50".
    EXPECT_EQ(SetMailData(QStringLiteral("расх:еда,хлеб,85,50"), u'.'),
              (std::vector<MailStatement>{S{1, "еда", "хлеб", "85.50"}}));
    // Both '.' and ',' are replaced by the separator, so "1.234,5" becomes "1,234,5".
    EXPECT_EQ(mailSumText(QStringLiteral("1.234,5"), u','), QStringLiteral("1,234,5"));
    // An empty sum text becomes "1".
    EXPECT_EQ(mailSumText(QString(), u','), QStringLiteral("1"));
}

TEST(SetMailData, RecognisesKoi8TextReadAsWindows1251) {
    const QString original = QStringLiteral("Привет; Расх: Еда, Хлеб, 50; прих: Зарплата, 100");
    // The KOI8-R bytes of the text, read as if they were Windows-1251.
    const QString misread = decodeCp1251(test::koi8rBytes(original));
    // Makes sure the garbled text really differs from the original, so the check below has
    // meaning.
    ASSERT_NE(misread, original);
    EXPECT_EQ(SetMailData(misread, u','),
              (std::vector<MailStatement>{S{1, "еда", "хлеб", "50"}, S{2, "зарплата", "", "100"}}));
    // A text in the right code page is read as it is.
    EXPECT_EQ(SetMailData(original, u',').size(), 2u);
}

}  // namespace
}  // namespace velmara
