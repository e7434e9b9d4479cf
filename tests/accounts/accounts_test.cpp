// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/accounts.h"
#include "accounts/inactive_accounts.h"
#include "funds/account_rates.h"
#include "ledger/balances.h"

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "store/record_codes.h"
#include "store/table_view.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

using namespace F::Counts;

// TestWorld w supplies a database with sample data. change makes and commits operations on it, and
// marks holds the inactive-account marks of the same database. The members are initialised in
// declaration order, so db, change and marks are built only after w.
class AccountsTest : public ::testing::Test {
  protected:
    // findCode is dereferenced, so the code must name an existing account.
    Row account(int code) { return *db.tbCounts().findCode(code); }
    Money balance(int code) { return db.tbCounts().money(account(code), Sum); }
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    InactiveAccounts marks{db};
};

TEST_F(AccountsTest, ChangeCountSumIsExactAndStartsFromAnEmptyBalance) {
    // The balance is emptied first, so the first change starts from an empty balance, which counts
    // as zero: 0 − 150,50 gives −150,5.
    db.tbCounts().setValue(change.op(), account(1), Sum, Value());
    ChangeCountSum(change.op(), 1, -*Money::parse(u"150,50"));
    EXPECT_EQ(balance(1), *Money::parse(u"-150,5"));
    // Ten additions of 0,1 add exactly 1: −150,5 + 1 = −149,5, with no floating-point drift.
    for (int i = 0; i < 10; ++i)
        ChangeCountSum(change.op(), 1, *Money::parse(u"0,1"));
    EXPECT_EQ(balance(1), *Money::parse(u"-149,5"));
    // A change to an unknown account neither throws nor alters account 1.
    ChangeCountSum(change.op(), 999, Money::fromUnits(5));  // no such account: nothing
    ASSERT_TRUE(change.commit());
    // Reopening reads the data back from the files, so this checks that the committed balance was
    // written.
    EXPECT_EQ(w.reopen()->tbCounts().money(*w.reopen()->tbCounts().findCode(1), Sum),
              *Money::parse(u"-149,5"));
}

TEST_F(AccountsTest, NewAccountsBelongToTheGivenUserAndGetTheDefaults) {
    // The accounts table is emptied, so the first new account gets code 1 and the next one gets
    // code 2.
    db.tbCounts().clear(change.op());
    ASSERT_TRUE(change.commit());
    // Whatever any view of the users shows: the user is named.
    TableView users(db.tbUsers());
    // This filter matches no user at all. addAccount still takes the owner from its argument, here
    // user 3.
    users.setFilter(QStringLiteral("Code=-1"));
    const int first = addAccount(w.s().db, 3);
    EXPECT_EQ(first, 1);
    const Row r = account(first);
    // These are the defaults of a new account: owner as given, rate 1, empty balance and not the
    // default account.
    EXPECT_EQ(db.tbCounts().intOr(r, User, 0), 3);
    EXPECT_EQ(db.tbCounts().money(r, Kurs), Money::fromUnits(1));
    EXPECT_EQ(db.tbCounts().money(r, Sum), Money());
    EXPECT_FALSE(db.tbCounts().boolean(r, Main));
    // addAccount commits by itself, so nothing is left pending afterwards.
    EXPECT_FALSE(db.hasPendingChanges());
    EXPECT_EQ(addAccount(w.s().db, 1), 2);
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().intOr(*again->tbCounts().findCode(2), User, 0), 1);
}

TEST_F(AccountsTest, OneDefaultAccountPerUser) {
    // User 1 has accounts 1 (default), 2 and 3; user 2 has 4 (default) and 5.
    setDefaultAccount(w.s().db, 2, true);
    // Making account 2 the default clears Main on user 1's other accounts, 1 and 3, and touches
    // nothing of user 2.
    EXPECT_FALSE(db.tbCounts().boolean(account(1), Main));
    EXPECT_TRUE(db.tbCounts().boolean(account(2), Main));
    EXPECT_FALSE(db.tbCounts().boolean(account(3), Main));
    EXPECT_TRUE(db.tbCounts().boolean(account(4), Main));  // other users untouched
    // Switching the default off leaves user 1 with no default account at all.
    setDefaultAccount(w.s().db, 2, false);
    for (int code : {1, 2, 3})
        EXPECT_FALSE(db.tbCounts().boolean(account(code), Main));
    // After reopening, user 2's default, account 4, is still set.
    EXPECT_TRUE(w.reopen()->tbCounts().boolean(*w.reopen()->tbCounts().findCode(4), Main));
}

TEST_F(AccountsTest, NotActiveMarksFromNacLines) {
    Table& counts = db.tbCounts();
    counts.clear(change.op());
    counts.insert(change.op(), {{F::Counts::Code, 3}});
    counts.insert(change.op(), {{F::Counts::Code, 4}});
    ASSERT_TRUE(change.commit());
    // Among these lines are a bare code ("5"), an account that does not exist ("9|1"), a code that
    // is not a number ("x|1") and a repeat of 4 with an empty mark ("4|").
    marks.NACountList() = {"3|1", "4|0", "5", "9|1", "x|1", "4|"};
    marks.SetNACount();
    // Account 3 reads as inactive and account 4 as active. The repeated "4|" line does not turn 4
    // into an inactive account.
    EXPECT_TRUE(marks.inactive(3));
    EXPECT_FALSE(marks.inactive(4));
    EXPECT_EQ(marks.mark(9), std::nullopt);  // nothing is created
    EXPECT_EQ(counts.liveCount(), 2);
    // An account created since the start has an empty mark, written as 0.
    counts.insert(change.op(), {{F::Counts::Code, 7}});
    ASSERT_TRUE(change.commit());
    ASSERT_TRUE(marks.saveAtClose());
    // At close, one line is written per existing account in code order: 5 and 9 are dropped, and
    // the new account 7 is added with 0.
    EXPECT_EQ(*readTextLines(w.dataPath() + "nac.adb"), (QStringList{"3|1", "4|0", "7|0"}));
    // The file is written with CRLF line ends, one line per account and an ending after the last
    // line.
    EXPECT_EQ(test::readFile(w.dataPath() + "nac.adb"), QByteArray("3|1\r\n4|0\r\n7|0\r\n"));
}

TEST_F(AccountsTest, NotActiveMarksReachNacAtOnce) {
    marks.SetNACount();
    // setAccountInactive writes nac.adb at once, and the file then also holds lines for the other
    // accounts, such as "1|0".
    setAccountInactive(w.s().db, marks, account(3), true);
    EXPECT_TRUE(marks.inactive(3));
    const auto lines = readTextLines(w.dataPath() + "nac.adb");
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->contains(QStringLiteral("3|1")));
    EXPECT_TRUE(lines->contains(QStringLiteral("1|0")));
    // The entry dialogs' account filter leaves it out.
    EXPECT_EQ(entryAccountFilter(inactiveAccountCodes(marks.NACountList()), 1),
              QStringLiteral("user=1 and Code<>3"));
    // The marks list and inactiveCodes give the same filter, which leaves account 3 out of user
    // 1's accounts.
    EXPECT_EQ(entryAccountFilter(marks.inactiveCodes(), 1), QStringLiteral("user=1 and Code<>3"));
    // The next start reads it back.
    auto again = w.reopen();
    InactiveAccounts marksAgain(*again);
    ASSERT_TRUE(marksAgain.load());
    marksAgain.SetNACount();
    EXPECT_TRUE(marksAgain.inactive(3));
    // Switching the mark off through the original marks object returns the filter to just the user
    // condition.
    setAccountInactive(w.s().db, marks, account(3), false);
    EXPECT_EQ(entryAccountFilter(inactiveAccountCodes(marks.NACountList()), 1),
              QStringLiteral("user=1"));
}

TEST_F(AccountsTest, ConvertedTotalCountsAnEmptyRateAsOneAndZeroAsZero) {
    Table& c = db.tbCounts();
    c.clear(change.op());
    // Account 1 has no rate, which counts as 1 (100 × 1). Account 2 gives 10 × 30 = 300. Account
    // 3's zero rate gives 5 × 0 = 0.
    c.insert(change.op(), {{Code, 1}, {User, 1}, {Sum, Money::fromUnits(100)}});
    c.insert(change.op(),
             {{Code, 2}, {User, 1}, {Sum, Money::fromUnits(10)}, {Kurs, Money::fromUnits(30)}});
    c.insert(change.op(), {{Code, 3}, {User, 1}, {Sum, Money::fromUnits(5)}, {Kurs, Money()}});
    // An account with no balance adds nothing, whatever its rate.
    c.insert(change.op(),
             {{Code, 4}, {User, 1}, {Kurs, Money::fromUnits(2)}});  // no balance: skipped
    c.insert(change.op(), {{Code, 5}, {User, 2}, {Sum, Money::fromUnits(1000)}});
    // Only user 1's rows are passed in, so account 5's 1000 is not counted: 100 + 300 + 0 = 400.
    const std::vector<Row> shown = c.rowsWhere(User, 1);  // what the page shows
    EXPECT_EQ(convertedTotal(c, shown), Money::fromUnits(400));
    c.setValue(change.op(), *c.findCode(1), Sum,
               *Money::parse(u"0,00005"));  // products round to 4 places
    c.setValue(change.op(), *c.findCode(1), Kurs, *Money::parse(u"0,5"));
    // Account 1's product, 0,00005 × 0,5, now adds nothing at four decimal places, which leaves
    // account 2's 300.
    EXPECT_EQ(convertedTotal(c, shown), Money::fromUnits(300));
}

TEST_F(AccountsTest, DeletingAnAccountTakesItsRecordsAfterOneQuestion) {
    Table& rash = db.tbRash();
    Table& in = db.tbInList();
    // This counts the sample records already on account 6, so the expectations below hold whatever
    // the sample holds.
    const size_t sampleOnSix = rash.rowsWhere(F::Rash::CountPoint, 6).size() +
                               in.rowsWhere(F::InList::CountPoint, 6).size();
    // Account 6 gets 3 more incomes and 5 more expenses.
    for (int i = 0; i < 3; ++i) {
        in.insert(change.op(), {{F::InList::Code, 100 + i},
                                {F::InList::CountPoint, 6},
                                {F::InList::UserPoint, 3},
                                {F::InList::Summ, Money::fromUnits(10)}});
    }
    for (int i = 0; i < 5; ++i) {
        rash.insert(change.op(), {{F::Rash::Code, 100 + i},
                                  {F::Rash::CountPoint, 6},
                                  {F::Rash::UserPoint, 3},
                                  {F::Rash::Summ, Money::fromUnits(1)}});
    }
    ASSERT_TRUE(change.commit());
    const int before = rash.liveCount() + in.liveCount();
    const int onSix = static_cast<int>(rash.rowsWhere(F::Rash::CountPoint, 6).size() +
                                       in.rowsWhere(F::InList::CountPoint, 6).size());
    // The three incomes and five expenses added above make 8 more records than the sample had.
    ASSERT_EQ(onSix, static_cast<int>(sampleOnSix) + 8);
    const Money other = balance(5);
    TableView accountsOf3(db.tbCounts());
    accountsOf3.setFilter(allOf({fieldIs(db.tbCounts().schema(), User, 3)}));
    const int shownBefore = accountsOf3.count();
    w.ui.answerYes();
    // After a single question, account 6 goes together with all its incomes and expenses, and
    // account 5's balance is not touched.
    ASSERT_TRUE(deleteAccount(w.s().db, marks, w.s().ui, 6));
    EXPECT_EQ(w.ui.questionsAsked().size(), 1u);
    EXPECT_EQ(
        w.ui.questionsAsked()[0].text,
        QStringLiteral("Удаление данного счета повлечет удаление \r\nвсей информации связанной "
                       "с этим счетом!\r\nПродолжить?"));
    EXPECT_EQ(rash.liveCount() + in.liveCount(), before - onSix);
    EXPECT_FALSE(db.tbCounts().findCode(6));
    EXPECT_EQ(balance(5), other);
    // A separate view filtered to user 3 sees the deleted account disappear without being
    // refreshed.
    EXPECT_EQ(accountsOf3.count(), shownBefore - 1);  // a page's view hears of it
    auto again = w.reopen();
    EXPECT_FALSE(again->tbCounts().findCode(6));
    EXPECT_TRUE(again->tbRash().rowsWhere(F::Rash::CountPoint, 6).empty());

    // Answering No returns false and keeps account 5.
    w.ui.answerNo();
    EXPECT_FALSE(deleteAccount(w.s().db, marks, w.s().ui, 5));
    EXPECT_TRUE(db.tbCounts().findCode(5).has_value());
}

TEST_F(AccountsTest, TypedValuesThatAreNoNumbersChangeNothing) {
    const Money before = balance(1);
    // "много" is not a number. It is refused with an error message that quotes the typed text, and
    // the balance stays as it was.
    EXPECT_FALSE(
        setAccountBalance(w.s().db, w.s().ui, w.s().formats, account(1), QStringLiteral("много")));
    EXPECT_EQ(balance(1), before);
    EXPECT_EQ(w.ui.messages().at(0).caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.messages().at(0).text.contains(QStringLiteral("много")));
    EXPECT_TRUE(
        setAccountBalance(w.s().db, w.s().ui, w.s().formats, account(1), QStringLiteral("-12,5")));
    EXPECT_EQ(balance(1), *Money::parse(u"-12,5"));
    EXPECT_FALSE(
        setAccountRate(w.s().db, w.s().ui, w.s().formats, account(3), QStringLiteral("9O,5")));
    EXPECT_TRUE(
        setAccountRate(w.s().db, w.s().ui, w.s().formats, account(3), QStringLiteral("91,25")));
    EXPECT_EQ(db.tbCounts().money(account(3), Kurs), *Money::parse(u"91,25"));
    // This 12-character unit is longer than the field's width of 10, so it is refused and "$"
    // stays.
    EXPECT_FALSE(
        setAccountUnit(w.s().db, w.s().ui, account(3), QStringLiteral("долларов США")));  // 12 > 10
    EXPECT_EQ(db.tbCounts().text(account(3), Long), QStringLiteral("$"));
    EXPECT_TRUE(setAccountName(w.s().db, w.s().ui, account(3), QStringLiteral("Вклад в долларах")));
    EXPECT_EQ(w.reopen()->tbCounts().text(*w.reopen()->tbCounts().findCode(3), F::Counts::Name),
              QStringLiteral("Вклад в долларах"));
}

// A balance is refused, and stays as it was, when a change would take it
// beyond the range of money; just inside the bound it is exact.
TEST_F(AccountsTest, ChangeCountSumRefusesABalanceBeyondTheRange) {
    // kMaxRaw is the largest raw balance allowed, counted in ten-thousandths. A change of 10000
    // raw is therefore one unit.
    const int64_t top = Money::kMaxRaw;
    struct Case {
        std::optional<int64_t> start;  // nullopt: an empty balance
        int64_t change;
        bool refused;
    };
    // top − 10000 + 10000 lands exactly on the bound and is accepted, while top + 1 is refused.
    // −top + 1 − 1 reaches −top and is accepted, while −top − 1 is refused. An empty start counts
    // as 0.
    const Case cases[] = {
        {top - 10000, 10000, false},
        {top, 1, true},
        {top - 5000, 10000, true},
        {-top, -1, true},
        {-top + 1, -1, false},
        {std::nullopt, top, false},
        {std::nullopt, -top, false},
        {top, -2 * top, false},  // from the top to the bottom is still in range
    };
    const QString name = db.tbCounts().text(account(1), Name);
    // Each case first sets and commits its starting balance, so before holds that start both in
    // memory and in the files.
    for (const Case& c : cases) {
        db.tbCounts().setValue(change.op(), account(1), Sum,
                               c.start ? Value(Money::fromRaw(*c.start)) : Value());
        ASSERT_TRUE(change.commit());
        const Value before = db.tbCounts().value(account(1), Sum);
        if (!c.refused) {
            ChangeCountSum(change.op(), 1, Money::fromRaw(c.change));
            EXPECT_EQ(balance(1).raw(), c.start.value_or(0) + c.change) << c.change;
            continue;
        }
        try {
            // The refused change runs in a local operation. When ChangeCountSum throws, commit is
            // never reached.
            Database::Operation op(db);
            ChangeCountSum(op, 1, Money::fromRaw(c.change));
            op.commit();
            ADD_FAILURE() << "not refused: " << c.change;
        } catch (const MoneyRangeError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Остаток счета \"%1\" вышел бы за пределы допустимого "
                                     "диапазона (по модулю не более 100 000 000 000 000). "
                                     "Операция не выполнена.")
                          .arg(name));
        }
        // The balance is unchanged in memory after the refusal.
        EXPECT_EQ(db.tbCounts().value(account(1), Sum), before);
        // It is unchanged in the reopened files as well.
        EXPECT_EQ(w.reopen()->tbCounts().value(*w.reopen()->tbCounts().findCode(1), Sum), before);
    }
    // A balance beyond the range (922337203685477 units, which plus an income
    // of 1,00 once wrapped to -922337203685477,1616) is not even taken in:
    // neither entered nor, from a file, loaded.
    test::Changes change(db);
    // setValue refuses a balance beyond the range with FieldError before it is stored.
    EXPECT_THROW(
        db.tbCounts().setValue(change.op(), account(1), Sum, Money::fromRaw(9223372036854770000)),
        FieldError);
}

TEST_F(AccountsTest, ConvertedTotalRefusesWhatItCannotHold) {
    Table& c = db.tbCounts();
    c.clear(change.op());
    // Account 1 adds 1000 × 1; the next insert is what goes beyond the range.
    c.insert(change.op(), {{Code, 1}, {User, 1}, {Sum, Money::fromUnits(1000)}});
    // A dollar account with the largest balance: Σ Sum × Kurs once wrapped.
    c.insert(change.op(), {{Code, 2},
                           {User, 1},
                           {Sum, Money::fromUnits(Money::kMaxUnits)},
                           {Kurs, *Money::parse(u"92,5")}});
    const std::vector<Row> shown = c.rowsWhere(User, 1);
    // kMaxUnits × 92,5 alone is beyond the range, so the total is refused with MoneyRangeError.
    EXPECT_THROW(convertedTotal(c, shown), MoneyRangeError);
    // Each product fits, their total does not.
    c.setValue(change.op(), *c.findCode(2), Kurs, Money::fromUnits(1));
    // With both accounts at kMaxUnits and a rate of 1, each product fits, but their sum of 2 ×
    // kMaxUnits does not.
    c.setValue(change.op(), *c.findCode(1), Sum, Money::fromUnits(Money::kMaxUnits));
    EXPECT_THROW(convertedTotal(c, shown), MoneyRangeError);
    // At the bound itself the total is exact.
    c.setValue(change.op(), *c.findCode(1), Sum, -Money::fromUnits(1000));
    c.setValue(change.op(), *c.findCode(1), Kurs, Money::fromUnits(-2));
    c.setValue(change.op(), *c.findCode(2), Sum, Money::fromUnits(Money::kMaxUnits - 2000));
    EXPECT_EQ(convertedTotal(c, shown), Money::fromUnits(Money::kMaxUnits));
}

TEST_F(AccountsTest, TypedBalancesAndRatesStayInTheRange) {
    struct Case {
        const char* typed;
        bool taken;
    };
    // The bound is 100 000 000 000 000 inclusive, and spaces between digit groups are accepted.
    // One ten-thousandth more, 922337203685478 and the 23-digit value are all refused.
    const Case cases[] = {
        {"100000000000000", true},          {"-100 000 000 000 000", true},
        {"100000000000000,0001", false},    {"922337203685478", false},
        {"99999999999999999999999", false},
    };
    for (const Case& c : cases) {
        // Each typed text is tried both as a balance and as a rate, each time starting from a
        // committed value of 7.
        for (int field : {int(Sum), int(Kurs)}) {
            w.ui.clearRecords();
            db.tbCounts().setValue(change.op(), account(3), field, Money::fromUnits(7));
            ASSERT_TRUE(change.commit());
            const QString typed = QString::fromUtf8(c.typed);
            const bool taken =
                field == Sum
                    ? setAccountBalance(w.s().db, w.s().ui, w.s().formats, account(3), typed)
                    : setAccountRate(w.s().db, w.s().ui, w.s().formats, account(3), typed);
            EXPECT_EQ(taken, c.taken) << c.typed;
            if (c.taken) {
                EXPECT_EQ(db.tbCounts().money(account(3), field), *Money::parse(typed)) << c.typed;
                EXPECT_TRUE(w.ui.messages().empty());
                continue;
            }
            // A refused text leaves the 7 in place and produces exactly one error message, which
            // quotes the typed text.
            EXPECT_EQ(db.tbCounts().money(account(3), field), Money::fromUnits(7)) << c.typed;
            ASSERT_EQ(w.ui.messages().size(), 1u) << c.typed;
            EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(w.ui.messages()[0].text,
                      QStringLiteral("Сумма \"%1\" вне допустимого диапазона: по модулю не более "
                                     "100 000 000 000 000.")
                          .arg(typed));
        }
    }
}

// Deleting an account takes its records without moving its own balance, so
// an account at the edge of the range can still be deleted.
TEST_F(AccountsTest, AnAccountAtTheTopOfTheRangeCanBeDeleted) {
    // Account 6 sits at the top of the range, and an income of kMaxUnits is recorded on it.
    db.tbCounts().setValue(change.op(), account(6), Sum, Money::fromUnits(Money::kMaxUnits));
    db.tbRash().insert(change.op(), {{F::Rash::Code, 100},
                                     {F::Rash::CountPoint, 6},
                                     {F::Rash::UserPoint, 3},
                                     {F::Rash::Summ, Money::fromUnits(10)}});
    db.tbInList().insert(change.op(), {{F::InList::Code, 100},
                                       {F::InList::CountPoint, 6},
                                       {F::InList::UserPoint, 3},
                                       {F::InList::Summ, Money::fromUnits(Money::kMaxUnits)}});
    ASSERT_TRUE(change.commit());
    w.ui.answerYes();
    // The deletion succeeds even though removing that income through a balance change would leave
    // the range.
    ASSERT_TRUE(deleteAccount(w.s().db, marks, w.s().ui, 6));
    EXPECT_FALSE(db.tbCounts().findCode(6));
    EXPECT_FALSE(db.tbRash().findCode(100));
    EXPECT_FALSE(db.tbInList().findCode(100));
    // No message of any kind is shown on the way.
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(AccountsTest, FindingLooksAtTheShownAccountsInTheirOrder) {
    TableView v(db.tbCounts());
    v.setFilter(allOf({fieldIs(db.tbCounts().schema(), User, 1)}));
    // The "_DESC" suffix on a sort name reverses the order.
    v.setSortName(QStringLiteral("Sum_DESC"));
    EXPECT_EQ(db.tbCounts().intOr(v.rowAt(0), Code, 0), 2);  // 64200 first
    v.setSortName(QStringLiteral("Sum"));
    EXPECT_EQ(db.tbCounts().intOr(v.rowAt(0), Code, 0), 3);  // 1500 $ first
    struct Case {
        std::optional<QString> typed;
        std::optional<int32_t> found;
    };
    // The search ignores case, matches name prefixes, and looks only at user 1's shown accounts.
    // "карта" and "КАР" both find account 2, while user 2's "Карта Т…" is never seen.
    for (const Case& c : {Case{QStringLiteral("карта"), 2}, Case{QStringLiteral("КАР"), 2},
                          Case{QStringLiteral("Карта Т"), std::nullopt},  // user 2's card
                          Case{QString(), std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        // Each case scripts the prompt's answer first. A nullopt answer plays a cancelled prompt,
        // and the expected result is then nullopt.
        w.ui.answerPrompt(c.typed);
        EXPECT_EQ(findAccount(db.tbCounts(), w.ui, v.rows()), c.found)
            << c.typed.value_or(QStringLiteral("(cancelled)")).toStdString();
    }
}

}  // namespace
}  // namespace velmara
