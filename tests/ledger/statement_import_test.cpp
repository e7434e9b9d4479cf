// SPDX-License-Identifier: GPL-3.0-or-later
// The import of bank statements as a whole: each fixture books exactly its
// records and balances, once; the rules learn and propose; probable
// duplicates; bad files, a full disk, a balance out of range and a kill at
// any moment leave the data as it was or wholly booked; the command line's
// import-check reads only.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <thread>

#include "common/clock.h"
#include "ledger/statement_booking.h"
#include "ledger/statement_import.h"
#include "ledger/statement_memory.h"
#include "ledger/statement_requests.h"
#include "ledger/statement_rules.h"
#include "store/database.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Builds the path of a statement file kept under the test data folder's "statements" subfolder, so
// each test names a fixture only by its file name.
QString fixture(const char* name) {
    return QStringLiteral(VELMARA_TEST_DATA "/statements/") + QLatin1String(name);
}

// Parses a decimal literal with '.' as the separator and dereferences the result directly, so each
// test literal passed here must be a valid amount.
Money m(const char* text) {
    return *Money::parse(QString::fromLatin1(text), QLatin1Char('.'));
}

// Reads an account's balance by looking up the Counts row whose code is `account` and taking its
// Sum field; the tests compare it before and after an import to check that each booked amount
// moved the balance exactly once.
Money balance(const Database& db, int account) {
    const Table& c = db.table(TableId::Counts);
    return c.money(*c.findCode(account), F::Counts::Sum);
}

// Sample: user 1 Андрей with accounts 1 (default), 2 "Карта Сбербанка"
// (64200) and 3; categories 1 Продукты (subcategories 1 "<не указано>",
// 2 Супермаркет), 2 Транспорт (5 "<не указано>") .. 9 Дом и ремонт; income
// sources 1 Зарплата .. 5.
class StatementImportTest : public ::testing::Test {
  protected:
    // The columns dialog takes what it is shown.
    void acceptColumns() {
        // Counts each time the columns dialog is shown and answers with the layout it offered,
        // unchanged; the tests read `columnsAsked` to tell whether a CSV layout was remembered
        // from an earlier import.
        w.ui.onDialog<CsvColumnsRequest>(
            [this](const CsvColumnsRequest& r) -> std::optional<CsvColumnsResult> {
                ++columnsAsked;
                return CsvColumnsResult{r.layout};
            },
            true);
    }
    // The preview goes to `account`; lines without a category get "Дом и
    // ремонт" (incomes "Подработка"); `change` may change more.
    void confirmPreview(int account = 2, std::function<void(StatementPreview&)> change = nullptr) {
        // Answers the preview dialog by building a StatementPreview for `account`, then applying
        // `change`, then filling the fallback targets. Because `change` runs first, a line the
        // caller targets or excludes keeps that choice. The lines as shown are kept in `shown`,
        // and all lines are returned with the Book action.
        w.ui.onDialog<StatementPreviewRequest>([this, account,
                                                change](const StatementPreviewRequest& r)
                                                   -> std::optional<StatementPreviewResult> {
            StatementPreview p(*w.db, r.statement, account);
            if (change) change(p);
            for (size_t i = 0; i < p.lines().size(); ++i) {
                const PreviewLine& l = p.lines()[i];
                // Excluded lines and lines that already have a category, whether from the bank, a
                // rule or `change`, keep their target.
                if (!l.included || l.cat) continue;
                const bool e = l.kind == Ledger::Expenses;
                // Expenses go to category 9 with that category's default subcategory; incomes go
                // to source 3 with no subcategory.
                p.setTarget(i, e ? 9 : 3, e ? StatementPreview::defaultSubcategory(*w.db, 9) : 0);
            }
            shown = p.lines();
            return StatementPreviewResult{StatementPreviewResult::Action::Book, account, p.lines()};
        });
    }
    // Declines every rule proposal, so the imports that call it store no rules.
    void noRules() { w.ui.answerDialog<RuleProposalRequest>(std::nullopt, true); }

    test::TestWorld w;
    // Reset or compared by the tests around each import to see whether the columns dialog was
    // shown again.
    int columnsAsked = 0;
    // The preview lines from the latest preview dialog, which lets a test inspect statuses and
    // proposed targets after importStatementFile returns.
    std::vector<PreviewLine> shown;
};

TEST_F(StatementImportTest, EachFixtureBooksExactlyItsRecordsOnceAndTheBalanceFollows) {
    struct Case {
        const char* file;
        std::vector<std::pair<QDate, const char*>> expenses, incomes;
    } cases[] = {
        {"card_utf8_bom.csv",
         {{QDate(2025, 1, 15), "1234.56"},
          {QDate(2025, 1, 14), "350"},
          {QDate(2025, 1, 8), "2100"},
          {QDate(2025, 1, 5), "150"}},
         {{QDate(2025, 1, 10), "50000"}}},
        {"account_cp1251.csv",
         {{QDate(2025, 1, 20), "1234.56"}, {QDate(2025, 1, 22), "870.10"}},
         {{QDate(2025, 1, 21), "5000"}}},
        {"debit_credit_cp1251.csv",
         {{QDate(2025, 2, 3), "500"}, {QDate(2025, 2, 7), "4321.09"}},
         {{QDate(2025, 2, 5), "45000"}}},
        {"bank_102.ofx",
         {{QDate(2025, 3, 5), "2500"}, {QDate(2025, 3, 12), "799.90"}},
         {{QDate(2025, 3, 10), "30000"}}},
        {"card_211.ofx", {{QDate(2025, 4, 2), "1890"}}, {{QDate(2025, 4, 15), "120.50"}}},
        {"bank.qif",
         {{QDate(2025, 5, 3), "1234.56"}, {QDate(2025, 5, 20), "10000"}},
         {{QDate(2025, 5, 10), "45000"}}},
    };
    // Each case runs on its own fresh data, so one fixture's records cannot be taken as duplicates
    // of another's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TestWorld world;
        // The fresh database from `world` is swapped into `w` for this case; the swap back at the
        // end of the loop restores the fixture's own database before the next case.
        std::swap(w.db, world.db);  // a fresh folder for each file
        Database& db = *w.db;
        // The session is rebuilt on the swapped-in database so that it does not refer to the
        // database that was moved out.
        w.session = std::make_unique<Session>(db, w.clock, w.ui, world.programPath());
        const int expenses = db.tbRash().liveCount();
        const int incomes = db.tbInList().liveCount();
        const Money before = balance(db, 2);
        acceptColumns();
        noRules();
        confirmPreview();
        // Resetting the counter here lets the check after the second import compare only the
        // dialogs shown for this file.
        columnsAsked = 0;
        // The Expenses ledger is passed even though every file also holds incomes; the checks
        // below expect each line to be booked to its own ledger by its sign.
        importStatementFile(db, w.ui, Ledger::Expenses, fixture(c.file));
        ASSERT_FALSE(w.ui.messages().empty());
        EXPECT_EQ(w.ui.messages().back().caption, QStringLiteral("Информация"))
            << w.ui.messages().back().text.toStdString();

        auto booked = [&](Ledger l) {
            std::vector<std::pair<QDate, Money>> out;
            const Table& t = l == Ledger::Expenses ? db.tbRash() : db.tbInList();
            const int date = l == Ledger::Expenses ? int(F::Rash::Date) : int(F::InList::Date);
            const int sum = l == Ledger::Expenses ? int(F::Rash::Summ) : int(F::InList::Summ);
            const int info = l == Ledger::Expenses ? int(F::Rash::Info) : int(F::InList::Info);
            for (Row r : t.allRows()) {
                if (!t.text(r, info).endsWith(
                        QStringLiteral("(Импорт: %1)").arg(QLatin1String(c.file))))
                    continue;
                out.emplace_back(t.date(r, date), t.money(r, sum));
            }
            return out;
        };
        std::vector<std::pair<QDate, Money>> wantExpenses, wantIncomes;
        // Net change of account 2: expenses subtract and incomes add. For card_utf8_bom.csv this
        // is 50000 − (1234.56 + 350 + 2100 + 150) = 50000 − 3834.56 = +46165.44.
        Money change;
        for (const auto& [d, s] : c.expenses) {
            wantExpenses.emplace_back(d, m(s));
            change -= m(s);
        }
        for (const auto& [d, s] : c.incomes) {
            wantIncomes.emplace_back(d, m(s));
            change += m(s);
        }
        EXPECT_EQ(booked(Ledger::Expenses), wantExpenses);
        EXPECT_EQ(booked(Ledger::Incomes), wantIncomes);
        // Live counts must grow by exactly the number of expected records, which also rules out
        // extra records without the import suffix.
        EXPECT_EQ(db.tbRash().liveCount(), expenses + static_cast<int>(c.expenses.size()));
        EXPECT_EQ(db.tbInList().liveCount(), incomes + static_cast<int>(c.incomes.size()));
        EXPECT_EQ(balance(db, 2), before + change);
        // What reached the files is what memory holds.
        auto again = world.reopen();
        EXPECT_EQ(balance(*again, 2), before + change);
        EXPECT_EQ(again->tbRash().liveCount(), db.tbRash().liveCount());

        // The same file again: every line is a probable duplicate, none is
        // included, nothing is booked; a CSV file's columns are not asked
        // again.
        const int asked = columnsAsked;
        // A fresh preview handler is registered so that `shown` holds the lines of this second
        // preview.
        confirmPreview();
        importStatementFile(db, w.ui, Ledger::Expenses, fixture(c.file));
        EXPECT_EQ(columnsAsked, asked);
        // Every line must be flagged as something other than New and left unticked; the liveCount
        // and balance checks below then confirm that nothing was booked.
        for (const PreviewLine& p : shown) {
            EXPECT_NE(p.status, LineStatus::New) << p.source.line;
            EXPECT_FALSE(p.included);
        }
        EXPECT_EQ(db.tbRash().liveCount(), expenses + static_cast<int>(c.expenses.size()));
        EXPECT_EQ(db.tbInList().liveCount(), incomes + static_cast<int>(c.incomes.size()));
        EXPECT_EQ(balance(db, 2), before + change);
        // Recorded messages are cleared so the next case's `messages().back()` is its own final
        // message.
        w.ui.clearRecords();
        std::swap(w.db, world.db);
        w.session = std::make_unique<Session>(*w.db, w.clock, w.ui, w.programPath());
    }
}

TEST_F(StatementImportTest, TheRecordsCarryTheChoicesOfThePreview) {
    Database& db = *w.db;
    acceptColumns();
    w.ui.answerDialog<RuleProposalRequest>(std::nullopt);
    confirmPreview(2, [&](StatementPreview& p) {
        // "Пятёрочка" to Продукты / Супермаркет; "Кафе" left out.
        p.setTarget(0, 1, 2);
        p.setIncluded(3, false);
    });
    // The returned value is the code of the last expense record booked. The expense records of
    // this import follow each other in code order, which is why the test can reach them at `*last
    // - 2` and `*last - 1`.
    const auto last = importStatementFile(db, w.ui, Ledger::Expenses, fixture("card_utf8_bom.csv"));
    ASSERT_TRUE(last);
    const Table& t = db.tbRash();
    // The last expense of the file: "ПЯТЕРОЧКА 4411", to "Дом и ремонт".
    const Row r = *t.findCode(*last);
    EXPECT_EQ(t.text(r, F::Rash::Info),
              QStringLiteral("ПЯТЕРОЧКА 4411 (Импорт: card_utf8_bom.csv)"));
    // This line had no category from the bank, so it received the fallback category 9. The checks
    // after it show that user 1 and the month and year of the line's date were also stored.
    EXPECT_EQ(t.intOr(r, F::Rash::CatPont, 0), 9);
    EXPECT_EQ(t.intOr(r, F::Rash::UserPoint, 0), 1);
    EXPECT_EQ(t.intOr(r, F::Rash::Month, 0), 1);
    EXPECT_EQ(t.intOr(r, F::Rash::Year, 0), 2025);
    const Row first = *t.findCode(*last - 2);
    EXPECT_EQ(t.text(first, F::Rash::Info),
              QStringLiteral("Пятёрочка (Импорт: card_utf8_bom.csv)"));
    EXPECT_EQ(t.intOr(first, F::Rash::CatPont, 0), 1);
    EXPECT_EQ(t.intOr(first, F::Rash::UnCatPoint, 0), 2);
    // "Яндекс Go": Транспорт by the bank's category, its "<не указано>".
    const Row taxi = *t.findCode(*last - 1);
    EXPECT_EQ(t.intOr(taxi, F::Rash::CatPont, 0), 2);
    EXPECT_EQ(t.intOr(taxi, F::Rash::UnCatPoint, 0), 5);
    // The final message counts four operations, three expenses and one income, which confirms that
    // the excluded line was not booked.
    EXPECT_EQ(w.ui.messageTexts().back(),
              QStringLiteral("Из выписки \"card_utf8_bom.csv\" записано операций: 4 (расходов: 3, "
                             "доходов: 1)."));
    // The changed category was offered as a rule (declined here).
    EXPECT_TRUE(w.ui.dialogsRun().contains(QStringLiteral("TfmImportNewRules")));
    // The proposal dialog was shown but declined, since it was answered with nullopt, so no rule
    // was stored.
    EXPECT_TRUE(importRules(db).empty());
}

TEST_F(StatementImportTest, AChosenCategoryBecomesARuleThatTheNextImportProposes) {
    Database& db = *w.db;
    acceptColumns();
    std::vector<ImportRule> offered;
    // Accepts every proposed rule as offered and keeps a copy, so the test can check what was
    // proposed.
    w.ui.onDialog<RuleProposalRequest>(
        [&](const RuleProposalRequest& r) -> std::optional<RuleProposalResult> {
            offered = r.proposals;
            return RuleProposalResult{r.proposals};
        });
    confirmPreview(2, [&](StatementPreview& p) { p.setTarget(0, 1, 2); });
    importStatementFile(db, w.ui, Ledger::Expenses, fixture("card_utf8_bom.csv"));
    // "Дом и ремонт" given by the test's fallback counts as chosen too.
    ASSERT_GE(offered.size(), 1u);
    // Per the expectations, the first proposal uses the line's description as a Contains pattern,
    // with the chosen category 1 and subcategory 2.
    EXPECT_EQ(offered[0].pattern, QStringLiteral("Пятёрочка"));
    EXPECT_EQ(offered[0].match, RuleMatch::Contains);
    EXPECT_EQ(offered[0].cat, 1);
    EXPECT_EQ(offered[0].uncat, 2);
    ASSERT_FALSE(importRules(db).empty());
    // The count in the reopened database must equal the count in memory, which shows that the
    // accepted rules were committed to disk.
    EXPECT_EQ(w.reopen()->table(TableId::ImpRule).liveCount(),
              static_cast<int>(importRules(db).size()));

    // Another bank writes it in capitals with "Е": the rule proposes it.
    confirmPreview(2);
    noRules();
    importStatementFile(db, w.ui, Ledger::Expenses, fixture("account_cp1251.csv"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].source.description, QStringLiteral("ПЯТЕРОЧКА 1234 МОСКВА RU"));
    // The description differs from the stored pattern in letter case and in Е for Ё, so this
    // proposal shows that Contains matching ignores both.
    EXPECT_EQ(shown[0].by, TargetSource::Rule);
    EXPECT_EQ(shown[0].cat, 1);
    EXPECT_EQ(shown[0].uncat, 2);
}

// A bank whose header is longer than the shape can be stored as, and a
// rule text longer than a rule holds: the import books, the layout is
// remembered and the rule kept shortened.
TEST_F(StatementImportTest, OverlongHeadersAndRuleTextsDoNotRefuseTheImport) {
    test::TempFolder dir;
    QStringList header = {QStringLiteral("Дата"), QStringLiteral("Сумма")};
    // Forty extra columns with long names make the joined header longer than a stored layout can
    // hold.
    for (int i = 0; i < 40; ++i)
        header << QStringLiteral("Дополнительное поле выписки номер %1").arg(i);
    // One data row: a date, an amount of −10,00 in the comma-decimal format, and "x" for each
    // extra column.
    QStringList row = {QStringLiteral("01.07.2025"), QStringLiteral("-10,00")};
    for (int i = 0; i < 40; ++i)
        row << QStringLiteral("x");
    const QString path = dir.file(QStringLiteral("wide.csv"));
    test::writeFile(
        path, (header.join(u';') + QStringLiteral("\r\n") + row.join(u';') + QStringLiteral("\r\n"))
                  .toUtf8());
    acceptColumns();
    noRules();
    confirmPreview();
    importStatementFile(*w.db, w.ui, Ledger::Expenses, path);
    // The columns dialog was shown once for the first import.
    EXPECT_EQ(columnsAsked, 1);
    EXPECT_EQ(w.ui.messages().back().caption, QStringLiteral("Информация"))
        << w.ui.messages().back().text.toStdString();
    confirmPreview();
    importStatementFile(*w.db, w.ui, Ledger::Expenses, path);
    // Still 1 after the second import, which shows that the overlong layout was remembered and
    // recognised again.
    EXPECT_EQ(columnsAsked, 1);

    ImportRule longRule;
    // A 400-character pattern; the test expects it to be stored cut to kTitleWidth characters
    // instead of being refused.
    longRule.pattern = QString(400, QLatin1Char('a'));
    longRule.cat = 1;
    Database::Operation op(*w.db);
    rememberImportRules(op, {longRule});
    op.commit();
    ASSERT_EQ(importRules(*w.db).size(), 1u);
    EXPECT_EQ(importRules(*w.db)[0].pattern.size(), kTitleWidth);
}

TEST(StatementRules, MatchingIgnoresCaseYoAndBlanksAndTheLongestWins) {
    // Builds a rule with an explicit code; the codes matter here because, among equally long
    // matching patterns, the one with the higher code wins.
    auto rule = [](int code, const char* pattern, RuleMatch match, Ledger kind, int cat) {
        ImportRule r;
        r.code = code;
        r.pattern = QString::fromUtf8(pattern);
        r.match = match;
        r.kind = kind;
        r.cat = cat;
        return r;
    };
    using M = RuleMatch;
    // Rules 1 and 5 differ only in case and ё, so any description that matches one matches both.
    // Rule 2 is longer and has a double space that must match any run of blanks.
    const RuleMatcher matcher({rule(1, "пятерочка", M::Contains, Ledger::Expenses, 1),
                               rule(2, "Пятёрочка  доставка", M::Contains, Ledger::Expenses, 7),
                               rule(3, "OZON", M::StartsWith, Ledger::Expenses, 6),
                               rule(4, "зарплата", M::Contains, Ledger::Incomes, 1),
                               rule(5, "ПЯТЕРОЧКА", M::Contains, Ledger::Expenses, 4)});
    struct Case {
        const char* description;
        Ledger kind;
        int cat;  // 0: none
    } cases[] = {
        {"ПЯТЁРОЧКА 1234 МОСКВА", Ledger::Expenses, 4},  // the newer of two as long
        {"Оплата: Пятерочка   Доставка", Ledger::Expenses, 7},
        {"ozon.ru заказ 15", Ledger::Expenses, 6},
        {"Заказ OZON", Ledger::Expenses, 0},  // starts with, not contains
        {"Зарплата за март", Ledger::Incomes, 1},
        {"Зарплата за март", Ledger::Expenses, 0},  // a rule of the other kind
        {"Пятерочка", Ledger::Incomes, 0},
        {"", Ledger::Expenses, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto r = matcher.match(QString::fromUtf8(c.description), c.kind);
        EXPECT_EQ(r ? r->cat : 0, c.cat);
    }
    // As these expectations show, proposedPattern drops tokens containing digits and a trailing ",
    // year", trims leading and trailing dashes and blanks, and keeps a lone number when nothing
    // else remains.
    EXPECT_EQ(proposedPattern(QStringLiteral("ПЯТЕРОЧКА 4411 МОСКВА RU")),
              QStringLiteral("ПЯТЕРОЧКА МОСКВА RU"));
    EXPECT_EQ(proposedPattern(QStringLiteral("Оплата по карте *1234 от 12.01.2025: Яндекс Go")),
              QStringLiteral("Оплата по карте от Яндекс Go"));
    EXPECT_EQ(proposedPattern(QStringLiteral("Зарплата ООО \"Ромашка\", 2025")),
              QStringLiteral("Зарплата ООО \"Ромашка\""));
    EXPECT_EQ(proposedPattern(QStringLiteral("- Кафе (Москва -")), QStringLiteral("Кафе (Москва"));
    EXPECT_EQ(proposedPattern(QStringLiteral("  1234  ")), QStringLiteral("1234"));
}

TEST_F(StatementImportTest, RulesAreListedChangedAndDeletedAndARememberedPatternIsRepointed) {
    Database& db = *w.db;
    ImportRule a;
    a.pattern = QStringLiteral("Пятерочка");
    a.cat = 1;
    a.uncat = 2;
    ImportRule b;
    b.pattern = QStringLiteral("Зарплата");
    b.kind = Ledger::Incomes;
    b.cat = 1;
    {
        Database::Operation op(db);
        // Stores two rules in one committed operation: an expense rule with a subcategory and an
        // income rule.
        rememberImportRules(op, {a, b});
        op.commit();
    }
    std::vector<ImportRule> rules = importRules(db);
    ASSERT_EQ(rules.size(), 2u);
    // The same pattern (other letter case) remembered again points the
    // rule elsewhere instead of adding one.
    ImportRule again = a;
    // Same pattern up to case and ё, so the stored rule is expected to be updated rather than
    // added.
    again.pattern = QStringLiteral("ПЯТЁРОЧКА");
    again.cat = 9;
    again.uncat = 0;
    {
        Database::Operation op(db);
        rememberImportRules(op, {again});
        op.commit();
    }
    rules = importRules(db);
    ASSERT_EQ(rules.size(), 2u);
    // The first rule now points to category 9, and the count stays at 2.
    EXPECT_EQ(rules[0].cat, 9);

    // The rules dialog hands back: the first changed, the second deleted,
    // a new one added.
    w.ui.onDialog<ImportRulesRequest>([&](const ImportRulesRequest&) {
        // The returned list keeps rule 0 with a changed match mode, leaves out rule 1 so that it
        // is deleted, and adds a rule without a code, which becomes a new rule.
        std::vector<ImportRule> edited = {rules[0]};
        edited[0].match = RuleMatch::StartsWith;
        ImportRule c;
        c.pattern = QStringLiteral("АЗС");
        c.cat = 2;
        c.uncat = 6;
        edited.push_back(c);
        return std::optional<ImportRulesResult>(ImportRulesResult{edited});
    });
    editImportRules(db, w.ui);
    const std::vector<ImportRule> now = w.reopen() ? importRules(*w.reopen()) : rules;
    ASSERT_EQ(now.size(), 2u);
    // The changed rule keeps its original code, which shows that it was updated in place and not
    // deleted and re-added.
    EXPECT_EQ(now[0].code, rules[0].code);
    EXPECT_EQ(now[0].match, RuleMatch::StartsWith);
    EXPECT_EQ(now[1].pattern, QStringLiteral("АЗС"));
    EXPECT_EQ(now[1].uncat, 6);
}

// Two equal coffees on one day with one already typed in: one is a probable
// duplicate, the other new. A record three days away still counts, four
// days away not; an id booked before or repeated in the file counts.
TEST_F(StatementImportTest, ProbableDuplicatesAreMatchedOneToOne) {
    Database& db = *w.db;
    // Setup records are inserted directly in one operation. This avoids the import path, so they
    // are seen as typed in by hand.
    Database::Operation records(db);
    auto expense = [&](int code, QDate d, const char* sum, int account) {
        db.tbRash().insert(records, {{F::Rash::Code, code},
                                     {F::Rash::CatPont, 1},
                                     {F::Rash::Date, d},
                                     {F::Rash::Month, d.month()},
                                     {F::Rash::Year, d.year()},
                                     {F::Rash::UserPoint, 1},
                                     {F::Rash::CountPoint, account},
                                     {F::Rash::Summ, m(sum)}});
    };
    // New codes start above the current maximum so they cannot collide with the sample data.
    const int base = db.tbRash().maxCode();
    expense(base + 1, QDate(2025, 6, 10), "150", 2);
    expense(base + 2, QDate(2025, 6, 20), "999", 2);
    expense(base + 3, QDate(2025, 6, 1), "77", 3);  // another account
    // Remembers id F-OLD as already booked to account 2, tied to record base+1.
    rememberFitId(records, 2, QStringLiteral("F-OLD"), Ledger::Expenses, base + 1,
                  QDate(2025, 6, 1));
    records.commit();
    auto line = [](int n, QDate d, const char* sum, const char* fit = "") {
        StatementLine l;
        l.line = n;
        l.date = d;
        // Statement lines carry expenses as negative sums, so each line's amount is negated.
        l.sum = -m(sum);
        l.description = QStringLiteral("Кофе");
        l.fitId = QLatin1String(fit);
        return l;
    };
    Statement st;
    st.lines = {line(1, QDate(2025, 6, 10), "150"),       line(2, QDate(2025, 6, 10), "150"),
                line(3, QDate(2025, 6, 23), "999"),       line(4, QDate(2025, 6, 24), "999"),
                line(5, QDate(2025, 6, 1), "77"),         line(6, QDate(2025, 6, 2), "5", "F-OLD"),
                line(7, QDate(2025, 6, 3), "6", "F-NEW"), line(8, QDate(2025, 6, 4), "6", "F-NEW")};
    StatementPreview p(db, st, 2);
    std::vector<LineStatus> statuses;
    for (const PreviewLine& l : p.lines())
        statuses.push_back(l.status);
    using S = LineStatus;
    EXPECT_EQ(statuses, (std::vector<S>{S::Duplicate, S::New, S::Duplicate, S::New, S::New,
                                        S::Duplicate, S::New, S::Duplicate}));
    EXPECT_TRUE(p.lines()[2].note.contains(QStringLiteral("20.06.2025")));
    EXPECT_TRUE(p.lines()[7].note.contains(QStringLiteral("строке 7")));
    // Duplicates start unticked and new lines start ticked.
    EXPECT_FALSE(p.lines()[0].included);
    EXPECT_TRUE(p.lines()[1].included);
    // For account 3 the 77 is the duplicate and the rest is new; what the
    // person included stays included.
    p.setIncluded(0, true);
    p.setAccount(3);
    EXPECT_EQ(p.lines()[4].status, S::Duplicate);
    EXPECT_EQ(p.lines()[5].status, S::New);
    EXPECT_TRUE(p.lines()[0].included);
    EXPECT_FALSE(p.lines()[4].included);
}

TEST_F(StatementImportTest, WhatIsNoStatementIsToldAndNothingIsWritten) {
    test::TempFolder dir;
    // The cut and investment cases are built from a valid OFX fixture.
    const QByteArray ofx = test::readFile(fixture("bank_102.ofx"));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"empty.csv", QByteArray(), "файл пуст"},
        {"noise.bin", QByteArray(4096, '\x01') + QByteArray(1, '\0'), "не текстовый файл"},
        {"readme.txt", QByteArray("Это просто текст.\nВ нем нет таблицы.\n"),
         "не похож на выписку"},
        {"cut.ofx", ofx.left(ofx.size() * 2 / 3), "обрезан"},
        {"invest.ofx", QByteArray(ofx).replace("<STMTRS>", "<INVSTMTRS>"), "инвестиционного"},
        {"no-operations.qif", QByteArray("!Type:Invst\nD1/1/2025\nT5\n^\n"),
         "нет ни одной операции"},
    };
    Database& db = *w.db;
    // Snapshot of the data folder, taken before the loop so that all six failures are compared
    // against it together.
    const auto folder = test::snapshotFolder(w.dataPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ui.clearRecords();
        test::writeFile(dir.file(QLatin1String(c.name)), c.bytes);
        // Imported into the Incomes ledger. Each case must return nothing, show exactly one
        // "Ошибка" message containing the expected phrase, and open no dialog.
        EXPECT_FALSE(
            importStatementFile(db, w.ui, Ledger::Incomes, dir.file(QLatin1String(c.name))));
        ASSERT_EQ(w.ui.messages().size(), 1u);
        EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(w.ui.messages()[0].text.contains(QString::fromUtf8(c.said)))
            << w.ui.messages()[0].text.toStdString();
        EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
    }
    EXPECT_FALSE(db.hasPendingChanges());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
}

// A disk that fails during the commit: nothing is booked, in memory or in
// the files, and the person is told; once the disk works the same import
// books everything.
TEST_F(StatementImportTest, AFullDiskBooksNothingAndTheNextTryBooksAll) {
    test::FaultyVfs::install();
    // Opened on the faulty file layer, so that writes can be made to fail on command.
    Database db(w.dataPath(), test::FaultyVfs::name());
    ASSERT_TRUE(db.loadAll());
    {
        Database::Operation op(db);
        // User 1 is inserted and committed while the disk still works, so the snapshot below
        // already includes it.
        db.tbUs().insert(op, {{F::Us::Code, 1}});
        op.commit();
    }
    const int expenses = db.tbRash().liveCount();
    const Money before = balance(db, 2);
    const auto folder = test::snapshotFolder(w.dataPath());
    noRules();
    // Every line gets the fallback target (9 for expenses, 3 for incomes, no subcategory) so that
    // the preview books everything to account 2.
    w.ui.onDialog<StatementPreviewRequest>(
        [&](const StatementPreviewRequest& r) {
            StatementPreview p(db, r.statement, 2);
            for (size_t i = 0; i < p.lines().size(); ++i)
                p.setTarget(i, p.lines()[i].kind == Ledger::Expenses ? 9 : 3, 0);
            return std::optional<StatementPreviewResult>(
                StatementPreviewResult{StatementPreviewResult::Action::Book, 2, p.lines()});
        },
        true);
    // Failure is switched on only for the first import, and heal() follows right after, so the
    // retry below runs on a working disk.
    test::FaultyVfs::failAfter(0);
    EXPECT_FALSE(importStatementFile(db, w.ui, Ledger::Expenses, fixture("bank_102.ofx")));
    test::FaultyVfs::heal();
    ASSERT_FALSE(w.ui.messages().empty());
    EXPECT_EQ(w.ui.messages().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.messages().back().text.startsWith(
        QStringLiteral("Выписка \"bank_102.ofx\" не записана")))
        << w.ui.messages().back().text.toStdString();
    EXPECT_EQ(db.tbRash().liveCount(), expenses);
    EXPECT_EQ(balance(db, 2), before);
    // No transaction id may survive the failed commit, or the retry would flag its lines as
    // duplicates.
    EXPECT_EQ(db.table(TableId::ImpFitId).liveCount(), 0);
    // The table files are as they were; SQLite may leave the journal it
    // could not write, which the next commit clears.
    auto after = test::snapshotFolder(w.dataPath());
    after.remove(QStringLiteral("counts.adb-journal"));
    after.remove(QStringLiteral("outlist.adb-journal"));
    EXPECT_TRUE(after == folder);

    const auto last = importStatementFile(db, w.ui, Ledger::Expenses, fixture("bank_102.ofx"));
    EXPECT_TRUE(last);
    EXPECT_EQ(db.tbRash().liveCount(), expenses + 2);
    // The file holds two expenses, 2500 + 799.90 = 3299.90, and one income of 30000.
    EXPECT_EQ(balance(db, 2), before - m("3299.90") + m("30000"));
    // Three ids are stored, one for each booked line, and the reopened database shows they reached
    // the files.
    EXPECT_EQ(w.reopen()->table(TableId::ImpFitId).liveCount(), 3);
}

// A balance that would leave the range of money refuses the whole
// statement: no record, id, rule or layout of it stays.
TEST_F(StatementImportTest, ABalanceOutOfRangeRefusesTheWholeStatement) {
    Database& db = *w.db;
    Table& c = db.tbCounts();
    {
        Database::Operation op(db);
        // Account 2's balance is set to 1000 units above the negative of Money::kMaxUnits; the
        // test expects booking this file from there to be refused as out of range.
        c.setValue(op, *c.findCode(2), F::Counts::Sum, -Money::fromUnits(Money::kMaxUnits - 1000));
        op.commit();
    }
    const auto folder = test::snapshotFolder(w.dataPath());
    acceptColumns();
    // A rule proposal is accepted and the columns dialog is answered, so a rule and a layout would
    // be written if the statement were booked; the checks below require neither to remain.
    w.ui.answerDialog<RuleProposalRequest>(RuleProposalResult{{[] {
        ImportRule r;
        r.pattern = QStringLiteral("Кафе");
        r.cat = 7;
        return r;
    }()}});
    confirmPreview(2);
    EXPECT_FALSE(importStatementFile(db, w.ui, Ledger::Expenses, fixture("card_utf8_bom.csv")));
    EXPECT_TRUE(w.ui.messages().back().text.contains(QStringLiteral("вышел бы за пределы")))
        << w.ui.messages().back().text.toStdString();
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
    EXPECT_TRUE(importRules(db).empty());
    EXPECT_EQ(db.table(TableId::ImpCsv).liveCount(), 0);
}

TEST_F(StatementImportTest, ImportCheckPrintsWhatWouldBeBookedAndWritesNothing) {
    const auto folder = test::snapshotFolder(w.dataPath());
    // Runs the command-line program on this test's program folder and returns its exit code,
    // standard output and standard error.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(VELMARA_CLI),
                QStringList{QStringLiteral("--home"), w.programPath()} + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                               QString::fromUtf8(p.readAllStandardError()));
    };
    // Account 2 is selected by code, and the output must name it on the second line.
    const auto [status, out, err] = run({QStringLiteral("import-check"), fixture("bank_102.ofx"),
                                         QStringLiteral("--account"), QStringLiteral("2")});
    EXPECT_EQ(status, 0) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first column is the source line in the file; the summary adds 2500 + 799.90 = 3299,90
    // for expenses. The category column is empty because import-check proposes no fallback
    // targets.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Файл: bank_102.ofx (OFX)"),
                         QStringLiteral("Счет: Карта Сбербанка (Андрей)"),
                         QStringLiteral("Строка\tДата\tСумма\tВид\tКатегория\tСостояние\tОписание"),
                         QStringLiteral("39\t05.03.2025\t-2500,00\tрасход\t\tновая\tАЗС ЛУКОЙЛ 77 "
                                        "Оплата топлива"),
                         QStringLiteral("47\t10.03.2025\t30000,00\tдоход\t\tновая\tЗарплата за "
                                        "февраль"),
                         QStringLiteral("54\t12.03.2025\t-799,90\tрасход\t\tновая\tМТС мобильная "
                                        "связь"),
                         QStringLiteral("К записи: расходов 2 на 3299,90, доходов 1 на 30000,00. "
                                        "Вероятных дубликатов: 0, ошибок: 0.")}));
    // The program folder is passed as the file. As the expectations show, a path that is not a
    // regular file gives exit code 1 and a message on standard error.
    const auto [bad, badOut, badErr] = run({QStringLiteral("import-check"), w.programPath()});
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(badErr.contains(QStringLiteral("это не обычный файл"))) << badErr.toStdString();
    // Account 99 does not exist in the sample, and the test expects exit code 2.
    const auto [usage, usageOut, usageErr] =
        run({QStringLiteral("import-check"), fixture("bank.qif"), QStringLiteral("--account"),
             QStringLiteral("99")});
    EXPECT_EQ(usage, 2);
    // None of the three runs may change the data folder.
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
}

// ---- a kill at any moment ----------------------------------------------------

// A statement of `count` operations with ids, one a day in `year`.
QByteArray bigOfx(int count, int year) {
    QByteArray s =
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
        "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS>"
        "<CURDEF>RUB<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM>"
        "<BANKTRANLIST><DTSTART>20000101<DTEND>20991231\n";
    for (int i = 0; i < count; ++i) {
        // One operation a day, wrapping every 360 operations; the ids still keep every line
        // distinct.
        const QDate d = QDate(year, 1, 1).addDays(i % 360);
        // Line i has a debit of (i+1).(i%100) and the id K<year>-<i>; for example, i = 123 gives
        // −124.23 and id K<year>-123. Since the year differs in each round, no id repeats across
        // rounds.
        s += QStringLiteral(
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>%1<TRNAMT>-%2.%3<FITID>K%4-%5"
                 "<NAME>Shop %6</STMTTRN>\n")
                 .arg(d.toString(QStringLiteral("yyyyMMdd")))
                 .arg(i + 1)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(year)
                 .arg(i)
                 .arg(i % 50)
                 .toLatin1();
    }
    s += "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20991231</LEDGERBAL></STMTRS>"
         "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return s;
}

// The child of the kill test: imports a statement to account 2, telling the
// parent when it has started.
TEST(StatementImportKill, DISABLED_ChildImports) {
    // The parent passes "<data folder>|<statement file>" in this variable.
    const QStringList args = qEnvironmentVariable("VELMARA_IMPORT_CHILD").split(u'|');
    ASSERT_EQ(args.size(), 2);
    Database db(args[0]);
    ASSERT_TRUE(db.loadAll());
    {
        Database::Operation op(db);
        // User 1 is inserted and committed before "started" is printed, so its commit is not part
        // of the import window that can be killed.
        db.tbUs().insert(op, {{F::Us::Code, 1}});
        op.commit();
    }
    test::ScriptedInteraction ui;
    ui.onDialog<StatementPreviewRequest>([&](const StatementPreviewRequest& r) {
        StatementPreview p(db, r.statement, 2);
        for (size_t i = 0; i < p.lines().size(); ++i)
            if (p.lines()[i].cat == 0) p.setTarget(i, 9, 0);
        return std::optional<StatementPreviewResult>(
            StatementPreviewResult{StatementPreviewResult::Action::Book, 2, p.lines()});
    });
    ui.answerDialog<RuleProposalRequest>(std::nullopt, true);
    // Flushing right away lets the parent see "started" through the pipe before it starts its kill
    // timer; "done" shows that the import returned.
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    importStatementFile(db, ui, Ledger::Expenses, args[1]);
    std::fputs("done\n", stdout);
    std::fflush(stdout);
}

// Each round imports a statement of its own and is killed at a random
// moment: afterwards that statement is booked whole, with its balance and
// its ids, or not at all.
TEST(StatementImportKill, AKillAtAnyMomentBooksTheWholeStatementOrNothing) {
    test::TestWorld w;
    const int count = 2000;
    Money total;
    for (int i = 0; i < count; ++i) {
        // Sum of all 2000 debits: the whole units 1 + … + 2000 = 2001000 plus cents 20 × (0 + … +
        // 99) = 99000 cents = 990.00, for 2001990.00 in total.
        total +=
            *Money::parse(QStringLiteral("%1.%2").arg(i + 1).arg(i % 100, 2, 10, QLatin1Char('0')),
                          QLatin1Char('.'));
    }
    Money expected = balance(*w.db, 2);
    const int expenses = w.db->tbRash().liveCount();
    // The parent closes its database before any child writes. After each round it reopens one only
    // to check the result.
    w.db.reset();
    // A fixed seed makes the kill times the same on every run.
    std::mt19937 rng(20261213);
    auto runChild = [&](const QString& file, int killAfterMs) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMARA_IMPORT_CHILD"), w.dataPath() + u'|' + file);
        child.setProcessEnvironment(env);
        // The same test binary is started again, running only the disabled child test.
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=StatementImportKill.DISABLED_ChildImports")});
        EXPECT_TRUE(child.waitForStarted());
        QByteArray said;
        // The kill delay is measured from the child's "started" line, not from process start, so
        // that it lands inside the import.
        while (!said.contains("started\n") && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        if (killAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        // SIGKILL gives the child no chance to clean up; the child's return value is whether it
        // printed "done".
        child.waitForFinished(60000);
        said += child.readAllStandardOutput();
        return said.contains("done\n");
    };
    const int rounds = 10;
    int cut = 0;
    int booked = 0;
    // The last round runs to its end.
    for (int round = 0; round <= rounds; ++round) {
        const QString name = QStringLiteral("round%1.ofx").arg(round);
        test::writeFile(w.dir.file(name), bigOfx(count, 2030 + round));
        // Kill delays range from 0 to 699 ms; the last round gets −1 and runs to its end.
        const int killAfter = round < rounds ? static_cast<int>(rng() % 700) : -1;
        const bool done = runChild(w.dir.file(name), killAfter);
        if (!done) ++cut;
        auto db = w.reopen();
        int mine = 0;
        const Table& t = db->tbRash();
        for (Row r : t.allRows()) {
            // Counts this round's records by the import suffix that carries the round's file name.
            if (t.text(r, F::Rash::Info).endsWith(QStringLiteral("(Импорт: %1)").arg(name))) ++mine;
        }
        // All or nothing: a killed import may have booked the whole statement or none of it, never
        // part of it.
        ASSERT_TRUE(mine == 0 || mine == count) << "round " << round << ": " << mine;
        if (killAfter < 0) {
            ASSERT_TRUE(done);
            ASSERT_EQ(mine, count);
        }
        // A statement found whole is added to the running totals; the count, balance and id checks
        // below then cover all rounds so far.
        if (mine) {
            booked += count;
            expected -= total;
        }
        EXPECT_EQ(t.liveCount(), expenses + booked) << "round " << round;
        EXPECT_EQ(balance(*db, 2), expected) << "round " << round;
        // Each booked line stored exactly one id, so the id count must equal the number of booked
        // records.
        EXPECT_EQ(db->table(TableId::ImpFitId).liveCount(), booked) << "round " << round;
    }
    // Some rounds must have been cut short for the test to mean anything.
    EXPECT_GT(cut, 0);
}

}  // namespace
}  // namespace velmara
