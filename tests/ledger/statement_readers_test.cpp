// SPDX-License-Identifier: GPL-3.0-or-later
// Reading bank statements: sums and dates as banks write them, CSV records
// and layouts, QIF and OFX (through libofx) — each fixture of tests/data/
// to exactly its operations, and the ways real files go wrong.
#include <QFile>

#include <gtest/gtest.h>

#include "ledger/statement_csv.h"
#include "ledger/statement_ofx.h"
#include "ledger/statement_qif.h"
#include "ledger/statement_source.h"
#include "ledger/statement_values.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// VELMARA_TEST_DATA is a string literal that is joined to "/statements/" at compile time, so every
// fixture name is looked up in the statements folder of the test data.
QString fixture(const char* name) {
    return QStringLiteral(VELMARA_TEST_DATA "/statements/") + QLatin1String(name);
}

// Parses with '.' as the decimal point and dereferences the result without checking it, so every
// expected sum written in the case tables below must be valid text in that notation.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text), QLatin1Char('.'));
}

// Covers group marks (space, U+00A0, U+202F, apostrophe, '.' or ','), leading or trailing signs,
// parentheses, the U+2212 minus and currency marks before or after the number. When both ',' and
// '.' appear, the last one is the decimal mark, so "1,234.56" and "1.234,56" both give 1234.56.
// Repeated points with no comma are grouping, so "1.234.567" is 1234567.
TEST(StatementValues, SumsAsBanksWriteThem) {
    // These two spaces are built from their code points because they cannot be told apart from a
    // plain space in the source.
    const QString nbsp = QString(QChar(0x00A0));
    const QString thin = QString(QChar(0x202F));
    struct Case {
        QString text;
        const char* sum;  // nullptr: refused
    } cases[] = {
        {QStringLiteral("-1 234,56"), "-1234.56"},
        {QStringLiteral("-1") + nbsp + QStringLiteral("234,56"), "-1234.56"},
        {QStringLiteral("1") + thin + QStringLiteral("000 000.5"), "1000000.5"},
        {QStringLiteral("+500,00"), "500"},
        {QStringLiteral("1,234.56"), "1234.56"},
        {QStringLiteral("1.234,56"), "1234.56"},
        {QStringLiteral("1.234.567"), "1234567"},
        {QStringLiteral("(350,00)"), "-350"},
        {QStringLiteral("350,00-"), "-350"},
        {QStringLiteral("−42,10"), "-42.1"},
        {QStringLiteral("1 234,56 ₽"), "1234.56"},
        {QStringLiteral("RUB -15.00"), "-15"},
        {QStringLiteral("99,9руб."), "99.9"},
        {QStringLiteral("1'234.50"), "1234.5"},
        {QStringLiteral(",5"), "0.5"},
        {QStringLiteral("-12abc"), nullptr},
        {QStringLiteral("abc"), nullptr},
        {QStringLiteral("1,2,3.4.5"), nullptr},
        {QStringLiteral("12-34"), nullptr},
        {QStringLiteral(""), nullptr},
        {QStringLiteral("1000000000000000000,00"), nullptr},
    };
    // Each case is parsed on its own; a refused case must give both an empty money and a reason.
    for (const Case& c : cases) {
        // Puts the input text into every failure message, so the failing case can be told from the
        // others.
        SCOPED_TRACE(c.text.toStdString());
        const BankSum s = parseBankSum(c.text);
        if (c.sum) {
            // ASSERT stops this case before *s.money would be read empty, and it prints the reason
            // the parser gave.
            ASSERT_TRUE(s.money) << s.error.toStdString();
            EXPECT_EQ(*s.money, m(c.sum));
        } else {
            EXPECT_FALSE(s.money);
            // A refusal with no reason counts as a failure, because the reason is what the user is
            // shown for that line.
            EXPECT_FALSE(s.error.isEmpty());
        }
    }
    // The overflowing case must say it is out of range, not just that it is no number; its digits
    // are valid and only its size is refused.
    EXPECT_TRUE(parseBankSum(QStringLiteral("1000000000000000000,00"))
                    .error.contains(QStringLiteral("вне допустимого диапазона")));
    // The exact wording is checked, quotes and final full stop included; the QIF test further down
    // expects the same form for a bad sum.
    EXPECT_EQ(parseBankSum(QStringLiteral("-12abc")).error,
              QStringLiteral("\"-12abc\" не является числом."));
}

TEST(StatementValues, DatesInTheirOrders) {
    using O = DateOrder;
    // Each case pairs the text with the order it is read in; an invalid QDate means the text must
    // be refused in that order.
    struct Case {
        const char* text;
        O order;
        QDate date;  // invalid: refused
    } cases[] = {
        {"15.01.2025", O::DayMonthYear, QDate(2025, 1, 15)},
        {"15.01.25", O::DayMonthYear, QDate(2025, 1, 15)},
        {"5.1.2025 18:42:11", O::DayMonthYear, QDate(2025, 1, 5)},
        {"2025-01-15", O::YearMonthDay, QDate(2025, 1, 15)},
        {"2025-01-15T10:30:00", O::YearMonthDay, QDate(2025, 1, 15)},
        {"20250115", O::YearMonthDay, QDate(2025, 1, 15)},
        {"01/15/2025", O::MonthDayYear, QDate(2025, 1, 15)},
        {"1/15'25", O::MonthDayYear, QDate(2025, 1, 15)},
        {"31.12.99", O::DayMonthYear, QDate(1999, 12, 31)},
        {"32.01.2025", O::DayMonthYear, QDate()},
        {"29.02.2025", O::DayMonthYear, QDate()},
        {"15.01.2025", O::MonthDayYear, QDate()},
        {"15-01.2025", O::DayMonthYear, QDate()},
        {"15.01.1850", O::DayMonthYear, QDate()},
        {"Итого", O::DayMonthYear, QDate()},
        {"", O::DayMonthYear, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases show that a time after the date is dropped and that two-digit years map 25 to
        // 2025 and 99 to 1999. They also show that days are checked against the calendar
        // (29.02.2025 fails, since 2025 is no leap year), that mixed separators and a year as
        // early as 1850 fail, and that month-first reading rejects 15 as a month.
        EXPECT_EQ(parseBankDate(QString::fromUtf8(c.text), c.order), c.date);
    }
    // 31 can only be a day, so "12/31/2025" settles the order as month first for all the texts.
    EXPECT_EQ(detectDateOrder({QStringLiteral("01/02/2025"), QStringLiteral("12/31/2025")}),
              O::MonthDayYear);
    // Both numbers here are at most 12, so the numbers alone cannot decide; dotted dates like
    // these must come out day first.
    EXPECT_EQ(detectDateOrder({QStringLiteral("01.02.2025"), QStringLiteral("02.03.2025")}),
              O::DayMonthYear);
    // With no text that reads as a date, no order is returned at all.
    EXPECT_FALSE(detectDateOrder({QStringLiteral("Итого")}));
}

TEST(StatementCsv, RecordsAsRfc4180HasThem) {
    // The text has a quoted separator, doubled quotes, an empty line, a quoted CRLF, a stray quote
    // inside an unquoted field, a line of empty fields and a quote left open at the end of the
    // input.
    const QString text = QStringLiteral(
        "a;\"b;c\";\"say \"\"hi\"\"\"\r\n"
        "\r\n"
        "\"two\r\nlines\";x\"y;z\n"
        ";;\n"
        "last;\"open");
    const CsvRecords r = readCsvRecords(text, QLatin1Char(';'));
    // Five lines hold content, but the empty line and ";;" give no record, which leaves three.
    ASSERT_EQ(r.records.size(), 3u);
    // Record line numbers start at 1 and are the line on which the record begins.
    EXPECT_EQ(r.records[0].line, 1);
    EXPECT_EQ(r.records[0].fields, (QStringList{QStringLiteral("a"), QStringLiteral("b;c"),
                                                QStringLiteral("say \"hi\"")}));
    // The empty line and the line of empty fields are left out; line
    // numbers count the line break inside the quoted field.
    EXPECT_EQ(r.records[1].line, 3);
    // The quoted CRLF comes back as a single "\n". A quote in the middle of an unquoted field is
    // kept as a plain character and does not start quoting.
    EXPECT_EQ(r.records[1].fields, (QStringList{QStringLiteral("two\nlines"),
                                                QStringLiteral("x\"y"), QStringLiteral("z")}));
    EXPECT_EQ(r.records[2].line, 6);
    EXPECT_TRUE(r.records[2].error.contains(QStringLiteral("не закрыта")))
        << r.records[2].error.toStdString();

    // The third argument caps the number of records: two are kept and tooMany tells that more were
    // there.
    const CsvRecords limited = readCsvRecords(QStringLiteral("1\n2\n3\n"), QLatin1Char(';'), 2);
    EXPECT_EQ(limited.records.size(), 2u);
    EXPECT_TRUE(limited.tooMany);
    QString wide;
    // Each "x;" adds a field, so the line ends up well over kCsvMaxFields fields.
    for (int i = 0; i < kCsvMaxFields + 10; ++i)
        wide += QStringLiteral("x;");
    const CsvRecords tooWide = readCsvRecords(wide, QLatin1Char(';'));
    // The over-wide line is still one record, carrying an error and no fields, so its line can be
    // reported rather than lost.
    ASSERT_EQ(tooWide.records.size(), 1u);
    EXPECT_FALSE(tooWide.records[0].error.isEmpty());
    EXPECT_TRUE(tooWide.records[0].fields.isEmpty());

    // The ';' inside the quoted field does not count, so ',' is the only separator that appears on
    // both lines.
    EXPECT_EQ(detectCsvSeparator(QStringLiteral("a,b,\"c;d\"\n1,2,3\n")), QLatin1Char(','));
    // ',' appears only as a decimal comma on the second line, while the tab appears on every line,
    // so the tab wins.
    EXPECT_EQ(detectCsvSeparator(QStringLiteral("a\tb\n1,5\t2\n")), QLatin1Char('\t'));
    // ';' is on every line; ',' only inside the sum "1,5".
    EXPECT_EQ(detectCsvSeparator(QStringLiteral("Дата;Сумма\n01.01.2025;1,5\n")), QLatin1Char(';'));
}

TEST(StatementCsv, TheLayoutIsFoundAndKept) {
    const QByteArray bytes = test::readFile(fixture("debit_credit_cp1251.csv"));
    // Encoding and separator are both found from the raw bytes, with no hint given.
    const CsvTable t = readCsvTable(bytes);
    EXPECT_EQ(t.encoding, TextEncoding::Cp1251);
    EXPECT_EQ(t.separator, QLatin1Char(';'));
    // -1 marks a role with no column: this fixture has separate debit and credit columns instead
    // of one signed sum.
    const CsvLayout l = guessCsvLayout(t);
    EXPECT_TRUE(l.header);
    EXPECT_EQ(l.columns, 6);
    EXPECT_EQ(l.date, 0);
    EXPECT_EQ(l.sum, -1);
    EXPECT_EQ(l.debit, 3);
    EXPECT_EQ(l.credit, 4);
    EXPECT_EQ(l.description, 2);
    // A layout written with toText must read back with fromText as an equal layout, so a stored
    // layout survives between runs.
    EXPECT_EQ(CsvLayout::fromText(l.toText()), l);
    // Refused texts: an empty one, a bare version tag, a v2 text, one with enc=9, and one whose
    // date column 7 lies past its six columns.
    for (const char* broken : {"", "v1", "v2;enc=0",
                               "v1;enc=9;sep=59;first=0;header=1;columns=6;"
                               "date=0;order=0;sum=1;debit=-1;credit=-1;"
                               "plus=0;desc=2;desc2=-1;cat=-1",
                               "v1;enc=0;sep=59;first=0;header=1;columns=6;date=7;order=0;sum=1;"
                               "debit=-1;credit=-1;plus=0;desc=2;desc2=-1;cat=-1"}) {
        EXPECT_FALSE(CsvLayout::fromText(QLatin1String(broken))) << broken;
    }
    // The shape ignores letter case, so that a bank that changes it keeps
    // its layout.
    CsvTable upper = t;
    // Only the first record, the header row, is changed, in one field.
    upper.records[0].fields[2] = upper.records[0].fields[2].toUpper();
    EXPECT_EQ(csvShape(upper, l), csvShape(t, l));
}

// One expected operation: its source line, its date, its sum as text for m() and its description.
// fitId defaults to empty, which CSV and QIF lines must match.
struct Expected {
    int line;
    QDate date;
    const char* sum;
    const char* description;
    const char* fitId = "";
};

// CSV goes through the table reader and a freshly guessed layout; every other format goes through
// readStatement. Failures are EXPECTs, so a caller still gets a Statement (possibly empty) and the
// per-case checks report what is missing.
Statement read(const char* name) {
    StatementSource src;
    EXPECT_TRUE(readStatementSource(fixture(name), &src));
    Statement st;
    if (src.format == StatementFormat::Csv) {
        const CsvTable t = readCsvTable(src.bytes);
        // No stored layout is used, so each CSV fixture must be readable from its guessed layout
        // alone.
        st = csvStatement(t, guessCsvLayout(t));
    } else {
        const Status s = readStatement(src, &st);
        EXPECT_TRUE(s) << s.message().toStdString();
    }
    return st;
}

TEST(StatementReaders, EachFixtureReadsToItsOperations) {
    struct Case {
        const char* file;
        StatementFormat format;
        std::vector<Expected> lines;
    } cases[] = {
        {"card_utf8_bom.csv",
         StatementFormat::Csv,
         {{2, QDate(2025, 1, 15), "-1234.56", "Пятёрочка"},
          {3, QDate(2025, 1, 14), "-350", "Яндекс Go"},
          {4, QDate(2025, 1, 10), "50000", "Зарплата ООО \"Ромашка\""},
          {5, QDate(2025, 1, 8), "-2100", "Кафе \"Уют\" Москва"},
          {7, QDate(2025, 1, 5), "-150", "ПЯТЕРОЧКА 4411"}}},
        {"account_cp1251.csv",
         StatementFormat::Csv,
         {{4, QDate(2025, 1, 20), "-1234.56", "ПЯТЕРОЧКА 1234 МОСКВА RU"},
          {5, QDate(2025, 1, 21), "5000", "Перевод от Иванова И.И."},
          {6, QDate(2025, 1, 22), "-870.10", "АПТЕКА \"ЗДОРОВЬЕ\""}}},
        {"debit_credit_cp1251.csv",
         StatementFormat::Csv,
         {{2, QDate(2025, 2, 3), "-500", "Оплата услуг связи МТС"},
          {3, QDate(2025, 2, 5), "45000", "Поступление заработной платы"},
          {4, QDate(2025, 2, 7), "-4321.09", "Коммунальные платежи за январь"}}},
        // The time 01:00 at +3 is the 12th where the bank is, whatever the
        // zone of the computer.
        {"bank_102.ofx",
         StatementFormat::Ofx,
         {{39, QDate(2025, 3, 5), "-2500", "АЗС ЛУКОЙЛ 77 Оплата топлива", "202503050001"},
          {47, QDate(2025, 3, 10), "30000", "Зарплата за февраль", "202503100002"},
          {54, QDate(2025, 3, 12), "-799.90", "МТС мобильная связь", "202503120003"}}},
        {"card_211.ofx",
         StatementFormat::Ofx,
         {{21, QDate(2025, 4, 2), "-1890", "ОЗОН & Ко Покупка", "CC-20250402-1"},
          {29, QDate(2025, 4, 15), "120.50", "Кэшбэк", "CC-20250415-2"}}},
        {"bank.qif",
         StatementFormat::Qif,
         {{2, QDate(2025, 5, 3), "-1234.56", "ПЯТЕРОЧКА Продукты на неделю"},
          {8, QDate(2025, 5, 10), "45000", "ООО Ромашка"},
          {13, QDate(2025, 5, 20), "-10000", "Перевод на вклад"}}},
    };
    // Each fixture is read whole, and its good lines are compared in order with the expected list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Statement st = read(c.file);
        EXPECT_EQ(st.format, c.format);
        std::vector<StatementLine> ok;
        for (const StatementLine& l : st.lines) {
            if (l.ok()) ok.push_back(l);
        }
        // ASSERT keeps the indexing below within both vectors.
        ASSERT_EQ(ok.size(), c.lines.size());
        for (size_t i = 0; i < ok.size(); ++i) {
            SCOPED_TRACE(i);
            // For OFX the line is also a line of the file, the one a transaction begins on (39, 47
            // and 54 in the first OFX fixture).
            EXPECT_EQ(ok[i].line, c.lines[i].line);
            EXPECT_EQ(ok[i].date, c.lines[i].date);
            EXPECT_EQ(ok[i].sum, m(c.lines[i].sum));
            EXPECT_EQ(ok[i].description, QString::fromUtf8(c.lines[i].description));
            // Only OFX carries a bank transaction id; CSV and QIF lines must come out with an
            // empty one.
            EXPECT_EQ(ok[i].fitId, QString::fromUtf8(c.lines[i].fitId));
        }
    }
    // The bank's categories come along: the card's own, QIF's first part.
    EXPECT_EQ(read("card_utf8_bom.csv").lines[1].bankCategory, QStringLiteral("Транспорт"));
    const Statement qif = read("bank.qif");
    EXPECT_EQ(qif.lines[0].bankCategory, QStringLiteral("Продукты"));
    // A QIF category written in brackets is a transfer to an account, and it gives no bank
    // category.
    EXPECT_TRUE(qif.lines[2].bankCategory.isEmpty());  // a transfer, "[Вклад]"
}

TEST(StatementReaders, LinesThatCannotBeReadKeepTheirLineAndReason) {
    const Statement st = read("errors.csv");
    std::vector<std::pair<int, QString>> errors;
    for (const StatementLine& l : st.lines) {
        // Failed lines keep both the file line they came from and the reason.
        if (!l.ok()) errors.emplace_back(l.line, l.error);
    }
    // Exactly six failures, in file order, one per kind of fault in the fixture.
    ASSERT_EQ(errors.size(), 6u);
    const std::pair<int, const char*> expected[] = {
        {3, "\"-12abc\" не является числом"},
        {4, "вне допустимого диапазона"},
        {5, "\"32.06.2025\" не является датой"},
        {6, "полей в строке 2, а в таблице 3"},
        {7, "сумма равна нулю"},
        {8, "не закрыта до конца файла"},
    };
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first, expected[i].first);
        // Only a part of each reason is checked, since the full text can carry more, such as the
        // offending value.
        EXPECT_TRUE(errors[i].second.contains(QString::fromUtf8(expected[i].second)))
            << errors[i].second.toStdString();
    }
    const Statement total = read("account_cp1251.csv");
    EXPECT_EQ(total.lines.back().line, 7);
    EXPECT_EQ(total.lines.back().error, QStringLiteral("\"Итого\" не является датой"));
}

TEST(StatementReaders, QifRecordsWithoutWhatTheyNeed) {
    // The category section gives no lines, and neither does the record of the investment section.
    // The bank section gives four faulty records, and the card section ends without "^". That is
    // five lines.
    const Statement st =
        readQif(QStringLiteral("!Type:Cat\nNПродукты\n^\n"
                               "!Type:Bank\nD15.01.2025\nPБез суммы\n^\nT-5.00\nPБез даты\n^\n"
                               "D16.01.2025\nT1O0\n^\nD31.02.2025\nT-1\n^\n"
                               "!Type:Invst\nD1/1/2025\nT100\n^\n"
                               "!Type:CCard\nD17.01.2025\nT-9.99\nPОбрезанная"));
    ASSERT_EQ(st.lines.size(), 5u);
    EXPECT_EQ(st.lines[0].error, QStringLiteral("нет суммы (T)"));
    EXPECT_EQ(st.lines[0].line, 5);
    EXPECT_EQ(st.lines[1].error, QStringLiteral("нет даты (D)"));
    // A bad sum ends with a full stop, like parseBankSum's own message, while the bad date at
    // index 3 has none; both forms are exact.
    EXPECT_EQ(st.lines[2].error, QStringLiteral("\"1O0\" не является числом."));
    EXPECT_EQ(st.lines[3].error, QStringLiteral("\"31.02.2025\" не является датой"));
    // A record cut off at the end of the input is reported, not silently dropped.
    EXPECT_TRUE(st.lines[4].error.contains(QStringLiteral("не завершена")))
        << st.lines[4].error.toStdString();
    EXPECT_FALSE(looksLikeQif(QStringLiteral("Дата;Сумма")));
    // Detection skips a leading BOM and ignores letter case in "!Type:".
    EXPECT_TRUE(looksLikeQif(QStringLiteral("\xFEFF!type:bank")));
}

// An OFX statement cut anywhere after its header is refused whole, never
// read as the operations before the cut.
TEST(StatementReaders, ATruncatedOfxIsRefused) {
    for (const char* name : {"bank_102.ofx", "card_211.ofx"}) {
        const QByteArray whole = test::readFile(fixture(name));
        // Cuts fall at byte 300, at the middle, 3 bytes into the first "</STMTTRN>" (leaving
        // "</S"), and 10 bytes before the end.
        for (qsizetype cut : {qsizetype(300), whole.size() / 2, whole.indexOf("</STMTTRN>") + 3,
                              whole.size() - 10}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            Statement st;
            // left(cut) keeps the first cut bytes, so every read sees a file that ends in the
            // middle.
            const Status s = readOfx(whole.left(cut), &st);
            // The whole read must fail, so no partial list of operations can reach the caller.
            ASSERT_FALSE(s);
            EXPECT_TRUE(s.message().contains(QStringLiteral("обрезан")))
                << s.message().toStdString();
        }
    }
}

TEST(StatementReaders, OfxValuesThatLibofxWouldBend) {
    const QByteArray whole = test::readFile(fixture("bank_102.ofx"));
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        // libofx reads "1 234,56" as 1 and "1,234.56" as 1.234: refused here.
        {"<TRNAMT>-2500.00", "<TRNAMT>-2 500,00", "\"-2 500,00\" не является числом (TRNAMT)"},
        {"<TRNAMT>-2500.00", "<TRNAMT>-2,500.00", "\"-2,500.00\" не является числом (TRNAMT)"},
        {"<TRNAMT>-2500.00", "<TRNAMT>abc", "\"abc\" не является числом (TRNAMT)"},
        {"<TRNAMT>-2500.00", "<TRNAMT>-99999999999999999999", "вне допустимого диапазона"},
        {"<TRNAMT>-2500.00", "<TRNAMT>0.00", "сумма равна нулю"},
        // libofx makes a date that is none into the moment of reading.
        {"<DTPOSTED>20250305", "<DTPOSTED>20251345", "\"20251345\" не является датой (DTPOSTED)"},
        {"<DTPOSTED>20250305", "<DTPOSTED>yesterday", "\"yesterday\" не является датой (DTPOSTED)"},
        {"<DTPOSTED>20250305", "<DTPOSTED>", "нет даты (DTPOSTED)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        QByteArray changed = whole;
        changed.replace(QByteArray(c.from), QByteArray(c.to));
        Statement st;
        const Status s = readOfx(changed, &st);
        // A bad value refuses only its own line; the statement as a whole still reads.
        ASSERT_TRUE(s) << s.message().toStdString();
        // All three transactions are still present, with the faulty one kept as a failed line.
        ASSERT_EQ(st.lines.size(), 3u);
        EXPECT_EQ(st.lines[0].line, 39);
        EXPECT_TRUE(st.lines[0].error.contains(QString::fromUtf8(c.error)))
            << st.lines[0].error.toStdString();
        EXPECT_TRUE(st.lines[1].ok());
    }
}

TEST(StatementSources, WhatIsNoStatementIsRefusedWithItsReason) {
    // Files are written into a temporary folder, so each case reads a real file from disk.
    test::TempFolder dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty.csv", QByteArray(), "файл пуст"},
        {"blank.csv", QByteArray("\r\n  \r\n"), "файл пуст"},
        {"photo.jpg", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01", 13), "не текстовый файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir.file(QLatin1String(c.name)), c.bytes);
        StatementSource src;
        const Status s = readStatementSource(dir.file(QLatin1String(c.name)), &src);
        ASSERT_FALSE(s);
        // The reason, the file name and the closing sentence must all be in the message the user
        // sees.
        EXPECT_TRUE(s.message().contains(QString::fromUtf8(c.reason))) << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(QLatin1String(c.name)));
        EXPECT_TRUE(s.message().endsWith(QStringLiteral("Ничего не записано.")));
    }
    // 100 MB: refused by its size, without reading it all.
    QFile big(dir.file(QStringLiteral("garbage.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize sets the file to 100 << 20 bytes without writing any data, so the size check can be
    // tested cheaply.
    ASSERT_TRUE(big.resize(100LL << 20));
    big.close();
    StatementSource src;
    const Status s = readStatementSource(big.fileName(), &src);
    ASSERT_FALSE(s);
    // The message names the 32 MB limit that the file exceeds.
    EXPECT_TRUE(s.message().contains(QStringLiteral("больше 32 МБ"))) << s.message().toStdString();
    EXPECT_FALSE(readStatementSource(dir.file(QStringLiteral("missing.csv")), &src));
    // Neither a path that does not exist nor a folder is a readable statement.
    EXPECT_FALSE(readStatementSource(dir.path(), &src));
}

}  // namespace
}  // namespace velmara
