// SPDX-License-Identifier: GPL-3.0-or-later
// The report computations over small hand-made tables.
#include <gtest/gtest.h>

#include <QLocale>

#include "common/money.h"
#include "reports/report.h"
#include "store/database.h"
#include "support/changes.h"
#include "support/reports.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Parses a dotted decimal text into Money. The optional result is dereferenced directly, so
// callers must pass texts that parse.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text), QLatin1Char('.'));
}

// Builds small tables in a temporary database. Users 1 and 2 always exist, and the parameters fix
// the clock, user 1, the currency word and Russian formats. Those formats produce the comma
// decimals in the expected texts.
class ReportTest : public ::testing::Test {
  protected:
    ReportTest() : db(dir.path()) {
        user(1, "Андрей");
        user(2, "Марина");
        params.now = QDateTime(QDate(2013, 3, 15), QTime(12, 5, 9));
        params.userCode = 1;
        params.currency = QStringLiteral("руб.");
        params.formats = Formats(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // The records stay in the one open operation: the reports read the
    // tables as they are, and nothing is written (there are no files).
    void add(TableId t, const FieldValues& v) { db.table(t).insert(change.op(), v); }
    void user(int code, const char* name) {
        add(TableId::Users, {{F::Users::Code, code}, {F::Users::Name, QString::fromUtf8(name)}});
    }
    // When no rate is given, the Kurs field is left out of the record entirely. This lets tests
    // cover accounts with no rate as well as accounts with a zero rate. The balance defaults to an
    // empty Money.
    void account(int code, int owner, const char* name, std::optional<Money> kurs, Money sum = {}) {
        FieldValues v{{F::Counts::Code, code},
                      {F::Counts::User, owner},
                      {F::Counts::Name, QString::fromUtf8(name)},
                      {F::Counts::Sum, sum}};
        if (kurs) v.push_back({F::Counts::Kurs, *kurs});
        add(TableId::Counts, v);
    }
    void category(int code, const char* name, int color) {
        add(TableId::Cat, {{F::Cat::Code, code},
                           {F::Cat::Name, QString::fromUtf8(name)},
                           {F::Cat::Color, color}});
    }
    void subcategory(int code, int cat, const char* name, int color) {
        add(TableId::UnCat, {{F::UnCat::Code, code},
                             {F::UnCat::Cat, cat},
                             {F::UnCat::Name, QString::fromUtf8(name)},
                             {F::UnCat::Color, color}});
    }
    void source(int code, const char* name, int color) {
        add(TableId::InData, {{F::InData::Code, code},
                              {F::InData::Name, QString::fromUtf8(name)},
                              {F::InData::Color, color}});
    }
    // Each row's code is one above the table's current largest code, so codes stay unique within a
    // test. The month and year columns are copied from the date. sub defaults to 0.
    void expense(int cat, QDate d, int who, int acc, const char* sum, int sub = 0) {
        const int code = db.tbRash().maxCode() + 1;
        add(TableId::Rash, {{F::Rash::Code, code},
                            {F::Rash::CatPont, cat},
                            {F::Rash::UnCatPoint, sub},
                            {F::Rash::Date, d},
                            {F::Rash::Month, d.month()},
                            {F::Rash::Year, d.year()},
                            {F::Rash::UserPoint, who},
                            {F::Rash::CountPoint, acc},
                            {F::Rash::Summ, m(sum)}});
    }
    // Like expense, gives each income a fresh code and derives its month and year columns from the
    // date.
    void income(int src, QDate d, int who, int acc, const char* sum) {
        const int code = db.tbInList().maxCode() + 1;
        add(TableId::InList, {{F::InList::Code, code},
                              {F::InList::DohodPont, src},
                              {F::InList::Date, d},
                              {F::InList::Month, d.month()},
                              {F::InList::Year, d.year()},
                              {F::InList::UserPoint, who},
                              {F::InList::CountPoint, acc},
                              {F::InList::Summ, m(sum)}});
    }

    // The fixture's params are read at call time, so a test can change them between two runs of
    // the same report.
    ReportResult run(const ReportInfo& report) { return runReport(db, report, params); }

    // The lines after the header (which ends in its empty line).
    static QStringList body(const ReportResult& r, int headerLines) {
        // The header length differs by report: 7 lines for month and year reports, 8 for interval
        // reports (which add start and end lines), and 6 for balance, debt and credit reports.
        return r.lines.mid(headerLines);
    }

    // Members are built in declaration order: the folder must exist before the database opens in
    // it, and the change helper needs the database. Reordering these fields would break
    // construction.
    test::TempFolder dir;
    Database db;
    test::Changes change{db};
    ReportParams params;
};

constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kRed = 0x0000FF;

// Lookup returns the very entry in the list and needs the exact text: a different letter case or a
// trailing space finds nothing.
TEST_F(ReportTest, TheListHoldsSeventeenTitlesFoundOnlyByExactText) {
    ASSERT_EQ(reportList().size(), 17u);
    for (const ReportInfo& r : reportList()) {
        EXPECT_EQ(reportByTitle(r.title), &r) << r.title.toStdString();
    }
    EXPECT_FALSE(reportByTitle(u"расходы за текущий месяц"));
    EXPECT_FALSE(reportByTitle(u"Расходы за текущий месяц "));
    EXPECT_EQ(test::report(u"Расходы за год по месяцам").chart, ChartKind::Bar);
    EXPECT_EQ(test::report(u"Кредит - сводный отчет").front, ReportFront::Text);
    EXPECT_EQ(test::report(u"Доход минус расход").input, ReportInput::Month);
}

// The previous month wraps January to December of the year before. The proposed month is two
// months back but, in these cases, never before January of today's year. For example, March 15
// proposes January, and January 10 proposes January itself.
TEST_F(ReportTest, MonthsOfTheMonthReportsAndTheChooser) {
    struct Case {
        QDate today;
        ReportMonth previous, proposed;
    } cases[] = {
        {QDate(2013, 1, 10), {12, 2012}, {1, 2013}},   {QDate(2013, 2, 28), {1, 2013}, {1, 2013}},
        {QDate(2013, 3, 15), {2, 2013}, {1, 2013}},    {QDate(2013, 5, 1), {4, 2013}, {3, 2013}},
        {QDate(2013, 12, 31), {11, 2013}, {10, 2013}},
    };
    for (const Case& c : cases) {
        const ReportMonth p = previousReportMonth(c.today);
        const ReportMonth q = proposedReportMonth(c.today);
        EXPECT_EQ(std::make_pair(p.month, p.year),
                  std::make_pair(c.previous.month, c.previous.year));
        EXPECT_EQ(std::make_pair(q.month, q.year),
                  std::make_pair(c.proposed.month, c.proposed.year));
    }
}

// Surrounding spaces are trimmed, and both 1800 and 2099 are accepted. Signs, fractions, leading
// zeros, letters and an empty text are refused.
TEST_F(ReportTest, TheYearPromptTakesOnlyAYear) {
    EXPECT_EQ(parseReportYear(QStringLiteral("2013")), 2013);
    EXPECT_EQ(parseReportYear(QStringLiteral(" 1800 ")), 1800);
    EXPECT_EQ(parseReportYear(QStringLiteral("2099")), 2099);
    for (const char* bad : {"", "1799", "2100", "20a3", "-2013", "2013.0", "0002013", "двадцать"}) {
        EXPECT_FALSE(parseReportYear(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(reportYearMessage(QStringLiteral("абв")),
              QStringLiteral("\"абв\" не является годом. Введите год от 1800 до 2099."));
}

// With no rows, the header (banner, blank, type, user, period, creation time, blank) is followed
// by one more blank line and a zero total. No chart points are produced, and the title line joins
// the report name, period and total.
TEST_F(ReportTest, AnEmptyMonthIsTheHeaderAndAZeroTotal) {
    const ReportResult r = run(test::report(u"Расходы за текущий месяц"));
    EXPECT_EQ(r.lines,
              (QStringList{QStringLiteral("<===== Отчет ====>"), QString(),
                           QStringLiteral("Тип отчета: Расходы за текущий месяц"),
                           QStringLiteral("Пользователь: Андрей"),
                           QStringLiteral("Отчет за месяц: Март 2013 год."),
                           QStringLiteral("Дата/время создания отчета: 15.03.2013 12:05:09"),
                           QString(), QString(), QStringLiteral("ИТОГО: 0,00 руб.")}));
    EXPECT_TRUE(r.points.empty());
    EXPECT_EQ(r.chart, ChartKind::Pie);
    EXPECT_EQ(
        r.titleLines,
        QStringList{QStringLiteral("Расходы за текущий месяц (Март 2013 год.) ИТОГО: 0,00 руб.")});
}

// Trace for "Еда": 10 on the account with rate 2.5 counts as 25. The accounts with rate 0, with no
// rate and with a missing code each count 10 at face value, giving 55. The "Возвраты" rows sum to
// -25, and that group is not listed. User 2's row and the February row fall outside the report.
TEST_F(ReportTest, MonthByCategoryCountsRatesSkipsLossesAndOtherUsersAndMonths) {
    category(1, "Еда", 0x0000FF);
    category(2, "Возвраты", 0x00FF00);
    category(3, "Транспорт", 0xFF0000);
    account(1, 1, "Евро", m("2.5"));
    account(2, 1, "Нулевой", m("0"));
    account(3, 1, "Пустой", std::nullopt);
    const QDate d(2013, 3, 3);
    expense(1, d, 1, 1, "10");  // 25
    expense(1, d, 1, 2, "10");  // 10
    expense(1, d, 1, 3, "10");  // 10
    expense(1, d, 1, 9, "10");  // an account that is gone: 10
    expense(2, d, 1, 3, "-30");
    expense(2, d, 1, 3, "5");
    expense(3, d, 2, 3, "99");                   // another user
    expense(3, QDate(2013, 2, 28), 1, 3, "77");  // another month
    params.currency = QStringLiteral("EUR");
    const ReportResult r = run(test::report(u"Расходы за текущий месяц"));
    EXPECT_EQ(body(r, 7), (QStringList{QStringLiteral("Еда: 55,00 EUR."), QString(),
                                       QStringLiteral("ИТОГО: 55,00 EUR.")}));
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points[0].value, 55.0);
    EXPECT_EQ(r.points[0].label, QStringLiteral("Еда"));
    EXPECT_EQ(r.points[0].color, 0x0000FFu);

    params.allUsers = true;
    const ReportResult all = run(test::report(u"Расходы за текущий месяц"));
    EXPECT_EQ(all.lines[3], QStringLiteral("По всем пользователям"));
    EXPECT_EQ(body(all, 7), (QStringList{QStringLiteral("Еда: 55,00 EUR."),
                                         QStringLiteral("Транспорт: 99,00 EUR."), QString(),
                                         QStringLiteral("ИТОГО: 154,00 EUR.")}));
}

// Each group of 0.004 prints as 0,00 and gets a zero point, yet the total of 0.008 prints as 0,01.
// The total is rounded from the raw sum, not from the rounded group values.
TEST_F(ReportTest, TinySumsAreListedWithZeroSlicesAndRoundedTotal) {
    category(1, "А", 1);
    category(2, "Б", 2);
    account(1, 1, "Счет", std::nullopt);
    expense(1, QDate(2013, 3, 1), 1, 1, "0.004");
    expense(2, QDate(2013, 3, 1), 1, 1, "0.004");
    const ReportResult r = run(test::report(u"Расходы за текущий месяц"));
    EXPECT_EQ(body(r, 7),
              (QStringList{QStringLiteral("А: 0,00 руб."), QStringLiteral("Б: 0,00 руб."),
                           QString(), QStringLiteral("ИТОГО: 0,01 руб.")}));
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0].value, 0.0);
    EXPECT_EQ(r.points[1].value, 0.0);
}

// Codes near the int limit still match. "Далекая" is 1 × rate 3 = 3. "Ближняя" is 1 × rate 2 plus
// 1 on the missing account 12345 at face value, which also gives 3.
TEST_F(ReportTest, FarApartCodesAndAccountsFindTheirGroups) {
    category(2000000000, "Далекая", 1);
    category(5, "Ближняя", 2);
    account(1500000000, 1, "Счет", m("3"));
    account(7, 1, "Другой", m("2"));
    expense(2000000000, QDate(2013, 3, 1), 1, 1500000000, "1");
    expense(5, QDate(2013, 3, 1), 1, 7, "1");
    expense(5, QDate(2013, 3, 1), 1, 12345, "1");
    EXPECT_EQ(
        body(run(test::report(u"Расходы за текущий месяц")), 7),
        (QStringList{QStringLiteral("Ближняя: 3,00 руб."), QStringLiteral("Далекая: 3,00 руб."),
                     QString(), QStringLiteral("ИТОГО: 6,00 руб.")}));
}

// 1234567.005 rounds up to 1234567,01, and 0.0049 rounds to 0,00. The chart value carries the same
// rounded 1234567.01. On March 15 the "previous month" report covers February.
TEST_F(ReportTest, MoneyTextsRoundHalfAwayFromZero) {
    category(1, "А", 1);
    category(2, "Б", 2);
    account(1, 1, "Счет", std::nullopt);
    expense(1, QDate(2013, 2, 1), 1, 1, "1234567.005");
    expense(2, QDate(2013, 2, 1), 1, 1, "0.0049");
    const ReportResult r = run(test::report(u"Расходы за прошлый месяц"));
    EXPECT_EQ(r.lines[4], QStringLiteral("Отчет за месяц: Февраль 2013 год."));
    EXPECT_EQ(body(r, 7),
              (QStringList{QStringLiteral("А: 1234567,01 руб."), QStringLiteral("Б: 0,00 руб."),
                           QString(), QStringLiteral("ИТОГО: 1234567,01 руб.")}));
    EXPECT_EQ(r.points[0].value, 1234567.01);
}

// With all users, one line per source is shown and it is named after the user of its last counted
// row. For "Зарплата", that is Андрей's 50 on December 6, after Марина's 100, giving 150. The
// label keeps the trailing space of the "name (user) " form.
TEST_F(ReportTest, IncomesOfAMonthWithAllUsersNameTheLastCountingUser) {
    source(1, "Зарплата", 0x00AA00);
    source(2, "Подарки", 0x00BB00);
    account(1, 1, "Счет", std::nullopt);
    income(1, QDate(2012, 12, 5), 2, 1, "100");
    income(1, QDate(2012, 12, 6), 1, 1, "50");
    income(2, QDate(2012, 12, 7), 2, 1, "20");
    params.month = 12;
    params.year = 2012;
    params.allUsers = true;
    const ReportResult r = run(test::report(u"Доходы за указанный месяц (выбор)"));
    EXPECT_EQ(body(r, 7), (QStringList{QStringLiteral("Зарплата (Андрей) : 150,00 руб."),
                                       QStringLiteral("Подарки (Марина) : 20,00 руб."), QString(),
                                       QStringLiteral("ИТОГО: 170,00 руб.")}));
    EXPECT_EQ(r.points[0].label, QStringLiteral("Зарплата (Андрей) "));
    EXPECT_EQ(r.points[0].color, 0x00AA00u);
    EXPECT_EQ(r.titleLines[0],
              QStringLiteral("Доходы за указанный месяц (выбор) (Декабрь 2012 год.) "
                             "ИТОГО: 170,00 руб."));

    // For user 1 alone, only the 50 of December 6 counts; "Подарки" belongs to Марина and drops
    // out.
    params.allUsers = false;
    const ReportResult one = run(test::report(u"Доходы за указанный месяц (выбор)"));
    EXPECT_EQ(body(one, 7), (QStringList{QStringLiteral("Зарплата: 50,00 руб."), QString(),
                                         QStringLiteral("ИТОГО: 50,00 руб.")}));
}

// With all users, an interval line is named after the highest user code among its rows. Codes 2,
// 3, 1 and 3 give Соня, including her negative row.
TEST_F(ReportTest, IncomesOfAnIntervalWithAllUsersNameTheHighestUser) {
    source(1, "Зарплата", 5);
    user(3, "Соня");
    account(1, 1, "Счет", std::nullopt);
    income(1, QDate(2013, 1, 1), 2, 1, "10");
    income(1, QDate(2013, 1, 2), 3, 1, "10");
    income(1, QDate(2013, 1, 3), 1, 1, "10");
    income(1, QDate(2013, 1, 4), 3, 1, "-100");    // counts, and still names its user
    income(1, QDate(2012, 12, 31), 2, 1, "1000");  // before the interval
    params.from = QDate(2013, 1, 1);
    params.to = QDate(2013, 1, 31);
    params.allUsers = true;
    const ReportResult r = run(test::report(u"Доходы за интервал времени"));
    EXPECT_EQ(r.lines.mid(3, 2), (QStringList{QStringLiteral("Начало интервала: 01.01.2013"),
                                              QStringLiteral("Конец интервала: 31.01.2013")}));
    EXPECT_EQ(r.lines[5], QStringLiteral("По всем пользователям"));
    // The sum is -70: no line; only a positive group is listed.
    EXPECT_EQ(body(r, 8), (QStringList{QString(), QStringLiteral("ИТОГО: 0,00 руб.")}));
    // Adding 100 from user 2 makes the sum 30. The name stays Соня, since code 3 is still the
    // highest and Марина's row is the latest.
    income(1, QDate(2013, 1, 5), 2, 1, "100");
    const ReportResult later = run(test::report(u"Доходы за интервал времени"));
    EXPECT_EQ(body(later, 8), (QStringList{QStringLiteral("Зарплата (Соня) : 30,00 руб."),
                                           QString(), QStringLiteral("ИТОГО: 30,00 руб.")}));
    EXPECT_EQ(
        later.titleLines[0],
        QStringLiteral("Доходы за интервал времени (01.01.2013 - 31.01.2013) ИТОГО: 30,00 руб."));
}

// Both end days count: 2 on December 15 plus 4 on January 10 gives 6, while the 14th and the 11th
// fall outside. The progress callback is called once, with 100.
TEST_F(ReportTest, IntervalsCountBothEndDaysAndAReversedOneIsEmpty) {
    category(1, "Еда", 1);
    account(1, 1, "Счет", std::nullopt);
    expense(1, QDate(2012, 12, 14), 1, 1, "1");
    expense(1, QDate(2012, 12, 15), 1, 1, "2");
    expense(1, QDate(2013, 1, 10), 1, 1, "4");
    expense(1, QDate(2013, 1, 11), 1, 1, "8");
    std::vector<int> progress;
    params.progress = [&](int p) { progress.push_back(p); };
    params.from = QDate(2012, 12, 15);
    params.to = QDate(2013, 1, 10);
    EXPECT_EQ(run(test::report(u"Расходы за интервал времени")).lines.mid(8),
              (QStringList{QStringLiteral("Еда: 6,00 руб."), QString(),
                           QStringLiteral("ИТОГО: 6,00 руб.")}));
    EXPECT_EQ(progress, std::vector<int>{100});
    // With the start after the end, no row matches and the report shows only a zero total.
    std::swap(params.from, params.to);
    EXPECT_EQ(run(test::report(u"Расходы за интервал времени")).lines.mid(8),
              (QStringList{QString(), QStringLiteral("ИТОГО: 0,00 руб.")}));
}

// The row for user 7, whose user record does not exist, is left out, so the total is 10 + 20 = 30.
// Every line of the output is the same whether or not allUsers is set.
TEST_F(ReportTest, SpentByUserIgnoresTheAllUsersSwitchAndHasNoUserLine) {
    category(1, "Еда", 1);
    account(1, 1, "Счет", std::nullopt);
    user(3, "Соня");
    expense(1, QDate(2013, 3, 1), 2, 1, "20");
    expense(1, QDate(2013, 3, 2), 1, 1, "10");
    expense(1, QDate(2013, 3, 2), 7, 1, "10");  // a user who is gone
    params.from = QDate(2013, 3, 1);
    params.to = QDate(2013, 3, 31);
    const ReportResult one = run(test::report(u"Кто сколько потратил за интервал"));
    params.allUsers = true;
    const ReportResult all = run(test::report(u"Кто сколько потратил за интервал"));
    EXPECT_EQ(one.lines, all.lines);
    EXPECT_EQ(
        one.lines,
        (QStringList{QStringLiteral("<===== Отчет ====>"), QString(),
                     QStringLiteral("Тип отчета: Кто сколько потратил за интервал"),
                     QStringLiteral("Начало интервала: 01.03.2013"),
                     QStringLiteral("Конец интервала: 31.03.2013"),
                     QStringLiteral("Дата/время создания отчета: 15.03.2013 12:05:09"), QString(),
                     QStringLiteral("Андрей: 10,00 руб."), QStringLiteral("Марина: 20,00 руб."),
                     QString(), QStringLiteral("ИТОГО: 30,00 руб.")}));
    ASSERT_EQ(one.points.size(), 2u);
    // The color field of these points holds no value.
    EXPECT_FALSE(one.points[0].color);
}

// Trace: Хлеб is 5 + 3 = 8 and Сыр is 7, so the "Еда" block totals 15; Мебель totals 100 under
// "Дом". "Отдых" gets no block because its only row falls in April. A closing rule line and the
// grand total of 115 follow the blocks.
TEST_F(ReportTest, SubcategoriesComeInBlocksOfTheirCategories) {
    category(1, "Еда", 1);
    category(2, "Дом", 2);
    category(3, "Отдых", 3);
    subcategory(10, 2, "Ремонт", 0x10);
    subcategory(11, 1, "Хлеб", 0x11);
    subcategory(12, 1, "Сыр", 0x12);
    subcategory(13, 2, "Мебель", 0x13);
    subcategory(14, 3, "Кино", 0x14);
    subcategory(15, 1, "Рыба", 0x15);
    account(1, 1, "Счет", std::nullopt);
    const QDate d(2013, 3, 10);
    expense(1, d, 1, 1, "5", 11);
    expense(1, d, 1, 1, "7", 12);
    expense(1, d, 1, 1, "3", 11);
    expense(2, d, 1, 1, "100", 13);
    expense(3, QDate(2013, 4, 1), 1, 1, "50", 14);  // after the interval
    params.from = QDate(2013, 3, 1);
    params.to = QDate(2013, 3, 31);
    const ReportResult r = run(test::report(u"Расходы за интервал по подкатегориям"));
    EXPECT_EQ(body(r, 8),
              (QStringList{QStringLiteral("=== Еда ==="), QStringLiteral("Хлеб: 8,00 руб."),
                           QStringLiteral("Сыр: 7,00 руб."), QStringLiteral("ИТОГО: 15,00 руб."),
                           QStringLiteral("=== Дом ==="), QStringLiteral("Мебель: 100,00 руб."),
                           QStringLiteral("ИТОГО: 100,00 руб."), QStringLiteral("============"),
                           QString(), QStringLiteral("ИТОГО: 115,00 руб.")}));
    // Points follow the block order, and each takes its subcategory's color (0x13 for Мебель).
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[2].label, QStringLiteral("Мебель"));
    EXPECT_EQ(r.points[2].color, 0x13u);
    EXPECT_EQ(r.titleLines[0], QStringLiteral("Расходы за интервал по подкатегориям (01.03.2013 - "
                                              "31.03.2013) ИТОГО: 115,00 руб."));
}

// Every month gets a point and a line, with zero for empty months. The expected colors are fixed
// per month for this five-month data set. The January 2013 row of 999 is outside the year.
TEST_F(ReportTest, YearReportsListEveryMonthWithTheirColours) {
    category(1, "Еда", 1);
    source(1, "Зарплата", 1);
    account(1, 1, "Счет", std::nullopt);
    // Expenses: 100, 100, 0, 50, 40; incomes: 100, 200, 200, 0, 10.
    const char* out[] = {"100", "100", nullptr, "50", "40"};
    const char* in[] = {"100", "200", "200", nullptr, "10"};
    for (int i = 0; i < 5; ++i) {
        if (out[i]) expense(1, QDate(2012, i + 1, 3), 1, 1, out[i]);
        if (in[i]) income(1, QDate(2012, i + 1, 3), 1, 1, in[i]);
    }
    expense(1, QDate(2013, 1, 3), 1, 1, "999");
    params.year = 2012;
    const ReportResult e = run(test::report(u"Расходы за год по месяцам"));
    EXPECT_EQ(e.chart, ChartKind::Bar);
    ASSERT_EQ(e.points.size(), 12u);
    const std::vector<uint32_t> expenseColors = {kGreen, kRed,   kGreen, kRed,   kGreen, kGreen,
                                                 kGreen, kGreen, kGreen, kGreen, kGreen, kGreen};
    const std::vector<uint32_t> incomeColors = {kRed, kGreen, kRed, kRed, kGreen, kRed,
                                                kRed, kRed,   kRed, kRed, kRed,   kRed};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(e.points[i].color, expenseColors[i]) << i;
    EXPECT_EQ(e.points[1].label, QStringLiteral("Февраль"));
    EXPECT_EQ(e.lines[4], QStringLiteral("Отчетный год: 2012"));
    // The seven header lines place "Отчетный год" at index 4 and January at index 7, so December
    // lands at index 7 + 11 = 18.
    EXPECT_EQ(e.lines.mid(7, 3), (QStringList{QStringLiteral("Январь: 100,00 руб."),
                                              QStringLiteral("Февраль: 100,00 руб."),
                                              QStringLiteral("Март: 0,00 руб.")}));
    EXPECT_EQ(e.lines.mid(18), (QStringList{QStringLiteral("Декабрь: 0,00 руб."), QString(),
                                            QStringLiteral("ИТОГО ЗА ГОД: 290,00 руб.")}));
    // Expenses total 100 + 100 + 50 + 40 = 290, and incomes 100 + 200 + 200 + 10 = 510.
    EXPECT_EQ(e.titleLines[0],
              QStringLiteral("Расходы за год по месяцам (2012 г.). ИТОГО: 290,00 руб."));
    const ReportResult i = run(test::report(u"Доходы за год по месяцам"));
    ASSERT_EQ(i.points.size(), 12u);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_EQ(i.points[k].color, incomeColors[k]) << k;
    EXPECT_EQ(i.lines.last(), QStringLiteral("ИТОГО ЗА ГОД: 510,00 руб."));
}

// The expense is 12.5 on the account with no rate plus 0.1 × rate 30, giving 15.5. In this report
// the lines print plain numbers ("0", "15,5"), while the title prints two decimals ("-15,50"). Its
// period line has no final point.
TEST_F(ReportTest, IncomeMinusExpenseWithoutIncomes) {
    category(1, "Еда", 1);
    account(1, 1, "Счет", std::nullopt);
    account(2, 1, "Доллары", m("30"));
    expense(1, QDate(2013, 2, 3), 1, 1, "12.5");
    expense(1, QDate(2013, 2, 4), 1, 2, "0.1");
    params.month = 2;
    params.year = 2013;
    const ReportResult r = run(test::report(u"Доход минус расход"));
    EXPECT_EQ(
        r.lines,
        (QStringList{QStringLiteral("<===== Отчет ====>"), QString(),
                     QStringLiteral("Тип отчета: Доход минус расход"),
                     QStringLiteral("Пользователь: Андрей"),
                     QStringLiteral("Отчет за месяц: Февраль 2013 год"),
                     QStringLiteral("Дата/время создания отчета: 15.03.2013 12:05:09"), QString(),
                     QStringLiteral("Доход: 0 руб."), QStringLiteral("Расход: 15,5 руб."),
                     QStringLiteral("Доход минус расход: -15,5 руб.")}));
    // The expense point comes first, colored kRed, and the income point second, colored kGreen.
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0].label, QStringLiteral("Расход"));
    EXPECT_EQ(r.points[0].value, 15.5);
    EXPECT_EQ(r.points[0].color, kRed);
    EXPECT_EQ(r.points[1].label, QStringLiteral("Доход"));
    EXPECT_EQ(r.points[1].value, 0.0);
    EXPECT_EQ(r.points[1].color, kGreen);
    EXPECT_EQ(r.titleLines[0],
              QStringLiteral("Доход минус расход (Февраль 2013 год). РАЗНИЦА: -15,50 руб."));
}

// A trailing point is added to the currency word only when it lacks one, so "руб." and "руб" both
// give "руб.".
TEST_F(ReportTest, TheCurrencyWordGetsOnePoint) {
    category(1, "Еда", 1);
    account(1, 1, "Счет", std::nullopt);
    expense(1, QDate(2013, 3, 3), 1, 1, "1870");
    for (const auto& [word, line] :
         {std::pair{"руб.", "Еда: 1870,00 руб."}, std::pair{"руб", "Еда: 1870,00 руб."},
          std::pair{"$", "Еда: 1870,00 $."}}) {
        params.currency = QString::fromUtf8(word);
        EXPECT_EQ(run(test::report(u"Расходы за текущий месяц")).lines[7], QString::fromUtf8(line));
    }
}

// Each run is expected to throw ReportError: month 13, year 1799 for both a month report and a
// year report, and an interval report whose dates were never set.
TEST_F(ReportTest, ParametersAReportCannotUseAreRefused) {
    params.month = 13;
    params.year = 2013;
    EXPECT_THROW(run(test::report(u"Расходы за указанный месяц (выбор)")), ReportError);
    params.month = 3;
    params.year = 1799;
    EXPECT_THROW(run(test::report(u"Доход минус расход")), ReportError);
    EXPECT_THROW(run(test::report(u"Доходы за год по месяцам")), ReportError);
    EXPECT_THROW(run(test::report(u"Расходы за интервал времени")), ReportError);  // no dates
}

// A balance is multiplied by the account's rate only when the rate is non-zero. Доллары shows 100
// × 30 = 3000, Кошелек with rate 0 shows 100, and the negative balance of Карта is still listed.
// User 1's total is 100 - 40.5 = 59.5.
TEST_F(ReportTest, BalancesInTheBaseCurrency) {
    account(1, 2, "Доллары", m("30"), m("100"));
    account(2, 1, "Кошелек", m("0"), m("100"));
    account(3, 1, "Карта", std::nullopt, m("-40.5"));
    account(4, 2, "Чужой", std::nullopt, m("1"));
    const ReportResult one = run(test::report(u"Остаток на счетах пользователя"));
    EXPECT_EQ(
        one.lines,
        (QStringList{QStringLiteral("<===== Отчет ====>"), QString(),
                     QStringLiteral("Тип отчета: Остаток на счетах пользователя"),
                     QStringLiteral("Дата/время создания отчета: 15.03.2013 12:05:09"),
                     QStringLiteral("Пользователь: Андрей"), QString(),
                     QStringLiteral("Кошелек: 100,00 руб."), QStringLiteral("Карта: -40,50 руб."),
                     QString(), QStringLiteral("ИТОГО: 59,50 руб.")}));
    ASSERT_EQ(one.points.size(), 2u);
    EXPECT_EQ(one.points[1].value, -40.5);
    EXPECT_FALSE(one.points[1].color);
    EXPECT_EQ(one.titleLines[0],
              QStringLiteral("Остаток на счетах пользователя ИТОГО: 59,50 руб."));
    // With all users, every account is listed with its owner: 100 - 40.5 + 3000 + 1 = 3060.5.
    params.allUsers = true;
    const ReportResult all = run(test::report(u"Остаток на счетах пользователя"));
    EXPECT_EQ(body(all, 6), (QStringList{QStringLiteral("Кошелек (Андрей) : 100,00 руб."),
                                         QStringLiteral("Карта (Андрей) : -40,50 руб."),
                                         QStringLiteral("Доллары (Марина) : 3000,00 руб."),
                                         QStringLiteral("Чужой (Марина) : 1,00 руб."), QString(),
                                         QStringLiteral("ИТОГО: 3060,50 руб.")}));
}

// Adds helpers for the credit, payment and debtor tables. Payment and debtor codes are one above
// each table's current largest code.
class CreditReportTest : public ReportTest {
  protected:
    void credit(int code, int who, const char* name, bool isCredit, bool disabled, const char* dolg,
                const char* month, int months, QDate start = {}) {
        add(TableId::Credit, {{F::Credit::Code, code},
                              {F::Credit::UserPoint, who},
                              {F::Credit::Name, QString::fromUtf8(name)},
                              {F::Credit::IsCredit, isCredit},
                              {F::Credit::Disabled, disabled},
                              {F::Credit::DolgSum, m(dolg)},
                              {F::Credit::MonthSum, m(month)},
                              {F::Credit::MonthCount, months},
                              {F::Credit::DateStart, start}});
    }
    void payment(int credit, const char* sum) {
        add(TableId::CrList, {{F::CrList::Code, db.tbCrList().maxCode() + 1},
                              {F::CrList::CreditPoint, credit},
                              {F::CrList::Sum, m(sum)}});
    }
    void debtor(int who, const char* name, const char* sum, QDate back) {
        add(TableId::IC, {{F::IC::Code, db.tbIC().maxCode() + 1},
                          {F::IC::UserPoint, who},
                          {F::IC::Name, QString::fromUtf8(name)},
                          {F::IC::Sum, m(sum)},
                          {F::IC::Date2, back}});
    }
};

// Listed are debts that are not credits, not disabled, and positive: only Брат's 300 for user 1.
// Ноль, the disabled Вернул and the credit Ипотека are not counted. Без даты (-20) is not listed
// but still counts: 300 - 20 = 280.
TEST_F(CreditReportTest, DebtsListOpenPositiveDebtsAndCountAllInTheTotal) {
    credit(1, 2, "Сосед", false, false, "500", "0", 0, QDate(2013, 4, 1));
    credit(2, 1, "Брат", false, false, "300", "0", 0, QDate(2013, 5, 2));
    credit(3, 1, "Ноль", false, false, "0", "0", 0);
    credit(4, 1, "Вернул", false, true, "1000", "0", 0);
    credit(5, 1, "Ипотека", true, false, "90000", "100", 5);
    credit(6, 1, "Без даты", false, false, "-20", "0", 0);
    const ReportResult one = run(test::report(u"Сколько я должен (мои долги)"));
    EXPECT_EQ(body(one, 6),
              (QStringList{QStringLiteral("Брат. Нужно отдать: 02.05.2013. Сумма: 300,00 руб."),
                           QString(), QStringLiteral("ИТОГО: 280,00 руб.")}));
    ASSERT_EQ(one.points.size(), 1u);
    params.allUsers = true;
    // With all users, Сосед's 500 joins: 300 + 500 - 20 = 780. Each line starts with " (user) ",
    // and a point's label is "name (user) ".
    const ReportResult all = run(test::report(u"Сколько я должен (мои долги)"));
    EXPECT_EQ(body(all, 6),
              (QStringList{
                  QStringLiteral(" (Андрей) Брат. Нужно отдать: 02.05.2013. Сумма: 300,00 руб."),
                  QStringLiteral(" (Марина) Сосед. Нужно отдать: 01.04.2013. Сумма: 500,00 руб."),
                  QString(), QStringLiteral("ИТОГО: 780,00 руб.")}));
    EXPECT_EQ(all.points[1].label, QStringLiteral("Сосед (Марина) "));
}

// The zero-sum debtor is not listed. In this report the creation time comes before the user line.
TEST_F(CreditReportTest, DebtorsWithAndWithoutTheUserAndTheReturnDate) {
    debtor(1, "Петя", "150", QDate(2013, 6, 1));
    debtor(2, "Вова", "70", QDate());
    debtor(1, "Никто", "0", QDate(2013, 6, 1));
    const ReportResult one = run(test::report(u"Сколько мне должны (должники)"));
    EXPECT_EQ(one.lines.mid(2, 3),
              (QStringList{QStringLiteral("Тип отчета: Сколько мне должны (должники)"),
                           QStringLiteral("Дата/время создания отчета: 15.03.2013 12:05:09"),
                           QStringLiteral("Пользователь: Андрей")}));
    EXPECT_EQ(body(one, 6),
              (QStringList{
                  QStringLiteral("Кто должен: Петя. Когда вернет: 01.06.2013. Сумма: 150,00 руб."),
                  QString(), QStringLiteral("ИТОГО: 150,00 руб.")}));
    // With all users, Вова's 70 joins (150 + 70 = 220). A null return date prints as nothing after
    // its caption.
    params.allUsers = true;
    const ReportResult all = run(test::report(u"Сколько мне должны (должники)"));
    EXPECT_EQ(
        body(all, 6),
        (QStringList{
            QStringLiteral("Кто должен: Петя. Кому должен:  (Андрей). Когда вернет: 01.06.2013. "
                           "Сумма: 150,00 руб."),
            QStringLiteral("Кто должен: Вова. Кому должен:  (Марина). Когда вернет: . Сумма: "
                           "70,00 руб."),
            QString(), QStringLiteral("ИТОГО: 220,00 руб.")}));
    EXPECT_EQ(all.points[1].label, QStringLiteral("Вова (Марина)"));
    EXPECT_EQ(all.titleLines[0],
              QStringLiteral("Сколько мне должны (должники) ИТОГО: 220,00 руб."));
}

// With only a disabled credit, both sections still appear, with zero totals and a count of 0.
TEST_F(CreditReportTest, CreditSummaryWithoutOpenCredits) {
    credit(1, 1, "Закрыт", true, true, "0", "100", 1);
    const ReportResult r = run(test::report(u"Кредит - сводный отчет"));
    EXPECT_EQ(body(r, 6), (QStringList{QStringLiteral("=== Ежемесячные выплаты по кредитам ==="),
                                       QStringLiteral("ИТОГО В МЕСЯЦ: 0,00 руб."), QString(),
                                       QStringLiteral("=== Информация по кредитам ==="),
                                       QStringLiteral("Количество непогашенных кредитов: 0"),
                                       QStringLiteral("ИТОГО ПО ВСЕМ: 0,00 руб.")}));
    EXPECT_EQ(r.titleLines[0], QStringLiteral("Ежемесячные выплаты по кредитам ИТОГО: 0,00 руб."));
}

// In the monthly section, only Машина is listed for user 1. Телефон, with a zero monthly sum, is
// not listed, and Дача belongs to user 2. The months left show the stored count of 12 regardless
// of payments. Payments add up per credit: Машина 5000 + 5000.5 = 10000.5 and Телефон 300,
// totalling 10300.5. The disabled credit's 900 is left out.
TEST_F(CreditReportTest, CreditSummaryListsPaymentsOfEveryOpenCredit) {
    credit(1, 1, "Машина", true, false, "0", "5000", 12);
    credit(2, 1, "Телефон", true, false, "0", "0", 0);
    credit(3, 2, "Дача", true, false, "0", "700", 3);
    credit(4, 1, "Долг", false, false, "100", "0", 0);
    credit(5, 1, "Погашен", true, true, "0", "900", 0);
    payment(1, "5000");
    payment(1, "5000.5");
    payment(2, "300");
    payment(5, "900");
    payment(3, "1");
    const ReportResult r = run(test::report(u"Кредит - сводный отчет"));
    EXPECT_EQ(
        body(r, 6),
        (QStringList{QStringLiteral("=== Ежемесячные выплаты по кредитам ==="),
                     QStringLiteral(
                         "Машина. Осталось выплачивать: 12 мес. Ежемесячный платеж: 5000,00 руб."),
                     QStringLiteral("ИТОГО В МЕСЯЦ: 5000,00 руб."), QString(),
                     QStringLiteral("=== Информация по кредитам ==="),
                     QStringLiteral("Количество непогашенных кредитов: 1"),
                     QStringLiteral("По кредиту Машина всего выплачено: 10000,50 руб."),
                     QStringLiteral("По кредиту Телефон всего выплачено: 300,00 руб."),
                     QStringLiteral("ИТОГО ПО ВСЕМ: 10300,50 руб.")}));
    ASSERT_EQ(r.points.size(), 1u);
    // With all users, Дача's monthly line and its payment of 1 join, raising the total to 10301.5.
    params.allUsers = true;
    const ReportResult all = run(test::report(u"Кредит - сводный отчет"));
    EXPECT_EQ(all.lines[7], QStringLiteral(" (Андрей) Машина. Осталось выплачивать: 12 мес. "
                                           "Ежемесячный платеж: 5000,00 руб."));
    EXPECT_EQ(all.lines[8], QStringLiteral(" (Марина) Дача. Осталось выплачивать: 3 мес. "
                                           "Ежемесячный платеж: 700,00 руб."));
    EXPECT_EQ(all.lines.last(), QStringLiteral("ИТОГО ПО ВСЕМ: 10301,50 руб."));
}

}  // namespace
}  // namespace velmara
