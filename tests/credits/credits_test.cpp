// SPDX-License-Identifier: GPL-3.0-or-later
// Credits, debts, repayments and loans without windows: the dialogs and the
// account choice are scripted.
#include "credits/credits.h"

#include <gtest/gtest.h>

#include <vector>

#include "accounts/account_choice_request.h"
#include "common/formats.h"
#include "credits/credit_requests.h"
#include "credits/loans.h"
#include "credits/repayments.h"
#include "ledger/entry_requests.h"
#include "store/cascade.h"
#include "store/table_view.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Whole units of money, so units(10000) is raw 100000000.
Money units(int64_t u) {
    return Money::fromUnits(u);
}

// The remaining months and the months entered start equal, and the next payment date is also the
// due date. CredDate is fixed, so only `next` varies between tests.
CreditValues credit(const QString& name, int months, Money monthSum, QDate next,
                    Money sumStart = {}) {
    CreditValues v;
    v.CredIsCredit = true;
    v.CredName = name;
    v.CredSumStart = sumStart;
    v.CredMonthSum = monthSum;
    v.CredMonthCount = months;
    v.CredMonthOut = months;
    v.CredDate = QDate(2013, 1, 10);
    v.CredDateStart = next;
    v.CredDateDolg = next;
    return v;
}

// A debt is paid in a single month; the sum owed goes into CredDolgSum, and the due date serves as
// both the next date and the debt date.
CreditValues debt(const QString& name, Money owed, QDate due) {
    CreditValues v;
    v.CredIsCredit = false;
    v.CredName = name;
    v.CredDolgSum = owed;
    v.CredMonthCount = 1;
    v.CredMonthOut = 1;
    v.CredDate = QDate(2013, 3, 1);
    v.CredDateStart = due;
    v.CredDateDolg = due;
    return v;
}

// The sample: user 1 Андрей with accounts 1, 2, 3; user 2 Марина with 4, 5.
class CreditsTest : public ::testing::Test {
  protected:
    // Gives accounts 1, 2 and 4 a balance of 10000 each in one committed change, so the expected
    // balances below start from that figure; accounts 3 and 5 keep the sample's own values.
    CreditsTest() {
        for (int a : {1, 2, 4}) {
            db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(a), F::Counts::Sum,
                                   units(10000));
        }
        EXPECT_TRUE(change.commit());
    }

    // Reads from the fixture's database unless another is passed, such as one reopened from disk
    // to compare with memory.
    Money balance(int account, Database* in = nullptr) {
        Database& d = in ? *in : db;
        return d.tbCounts().money(*d.tbCounts().findCode(account), F::Counts::Sum);
    }
    Row creditRow(int32_t code) { return *db.tbCredit().findCode(code); }
    int months(int32_t code) {
        // Falls back to -99, so a missing count is told apart from a count of 0.
        return db.tbCredit().intOr(creditRow(code), F::Credit::MonthCount, -99);
    }
    QDate next(int32_t code) { return db.tbCredit().date(creditRow(code), F::Credit::DateStart); }
    bool repaid(int32_t code) {
        return db.tbCredit().boolean(creditRow(code), F::Credit::Disabled);
    }
    Money owed(int32_t code) { return db.tbCredit().money(creditRow(code), F::Credit::DolgSum); }
    // Counts the CrList rows that ownedBy links to this credit, that is, its repayments.
    size_t repaymentsOf(int32_t code) {
        return ownedBy(db, TableId::Credit, code, TableId::CrList).size();
    }

    // A credit or debt added through the dialog by user 1; a debt's money
    // goes onto `account`.
    int32_t add(const CreditValues& v, int owner = 1, int account = 1) {
        // Queues the dialog's answer before addCredit runs, since the scripted UI hands out
        // answers when the dialog is asked.
        w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{owner, v});
        // Only a debt asks for an account, because borrowed money comes in; a credit moves no
        // money when it is taken.
        if (!v.CredIsCredit) {
            w.ui.onDialog<AccountChoiceRequest>([account](const AccountChoiceRequest& r) {
                return AccountChoiceResult{r.DlgUser, r.DlgSum, account};
            });
        }
        // The third argument is user 1, the user adding the record; the owner written to the
        // record comes from the dialog's answer.
        const auto code = addCredit(db, w.ui, 1);
        EXPECT_TRUE(code.has_value());
        return code.value_or(-1);
    }

    // One repayment confirmed as proposed (or with `sum`, on `date`); a
    // credit's expense question is answered No, a debt's money leaves
    // `account`. Returns the request the repayment dialog saw.
    RepaymentRequest repay(int32_t code, std::optional<Money> sum = std::nullopt,
                           std::optional<QDate> date = std::nullopt, int account = 1) {
        RepaymentRequest seen;
        // Copies the request out for the caller to check, and confirms the proposed sum: PaySum
        // for a credit, the whole remaining PayDolgSum for a debt.
        w.ui.onDialog<RepaymentRequest>([&seen, sum, date](const RepaymentRequest& r) {
            seen = r;
            const Money proposed = r.PayIsCredit ? r.PaySum : r.PayDolgSum;
            return RepaymentResult{date.value_or(r.PayDate), sum.value_or(proposed)};
        });
        // A credit's repayment asks whether to book it as an expense, and No keeps the balances
        // still; a debt's repayment instead asks which account the money leaves.
        if (db.tbCredit().boolean(creditRow(code), F::Credit::IsCredit)) {
            w.ui.answerNo();
        } else {
            w.ui.onDialog<AccountChoiceRequest>([account](const AccountChoiceRequest& r) {
                return AccountChoiceResult{r.DlgUser, r.DlgSum, account};
            });
        }
        // Today comes from the world's clock, so the proposed dates and the paid dates are fixed
        // for the test.
        EXPECT_TRUE(addRepayment(db, w.ui, formats, w.clock.today(), code).has_value());
        return seen;
    }

    // Declared before db, change and formats, because members are set up in declaration order and
    // db binds to the database the world owns.
    test::TestWorld w;
    Database& db = *w.db;
    // Collects edits made outside the dialogs, such as the opening balances, until commit writes
    // them.
    test::Changes change{db};
    Formats formats;
};

// The next date starts on 31 January; each payment moves it one month and then to the 28th, so
// 31.01 becomes 28.02, then 28.03, and so on up to 28.12 after eleven payments.
TEST_F(CreditsTest, ATwelveMonthCreditIsPaidOffByItsTwelfthRepaymentWithoutMovingTheDate) {
    const int32_t c =
        add(credit(QStringLiteral("Автомобиль"), 12, units(1000), QDate(2013, 1, 31)));
    EXPECT_EQ(balance(1), units(10000));  // taking a credit moves no money
    QDate expected(2013, 1, 31);
    for (int i = 1; i <= 11; ++i) {
        const RepaymentRequest r = repay(c);
        EXPECT_EQ(r.PaySum, units(1000));
        EXPECT_FALSE(r.PayFirst);
        expected = expected.addMonths(1);
        expected.setDate(expected.year(), expected.month(), 28);
        EXPECT_EQ(months(c), 12 - i);
        EXPECT_EQ(next(c), expected) << i;
        EXPECT_FALSE(repaid(c));
    }
    // The twelfth payment sets the months to 0 and marks the record repaid, but leaves the date on
    // 28.12.
    EXPECT_EQ(next(c), QDate(2013, 12, 28));
    repay(c);
    EXPECT_EQ(months(c), 0);
    EXPECT_TRUE(repaid(c));
    EXPECT_EQ(next(c), QDate(2013, 12, 28));
    EXPECT_EQ(repaymentsOf(c), 12u);
    // The expense count in memory matches the count after a reopen.
    EXPECT_EQ(db.tbRash().liveCount(), w.reopen()->tbRash().liveCount());

    // A repaid record takes no more repayments.
    EXPECT_FALSE(addRepayment(db, w.ui, formats, w.clock.today(), c).has_value());
    // The refusal is shown as a warning and adds no repayment.
    ASSERT_FALSE(w.ui.messages().empty());
    EXPECT_EQ(w.ui.messages().back().text, QStringLiteral("Этот кредит/долг уже погашен!"));
    EXPECT_EQ(w.ui.messages().back().caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(repaymentsOf(c), 12u);
    // Every answer queued by repay was consumed, so no payment stopped short of its dialogs.
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

// The new date is the old one plus a month with the day capped at 28, whatever the paid date:
// 31.12 gives 28.01, 15.12 gives 15.01, and a paid date in the past changes nothing.
TEST_F(CreditsTest, TheNextPaymentMovesOneMonthFromItsOldDateWhateverTheDayPaid) {
    struct Case {
        QDate next, paid, moved;
    };
    const Case cases[] = {
        {QDate(2013, 1, 31), QDate(2013, 3, 15), QDate(2013, 2, 28)},
        {QDate(2013, 12, 15), QDate(2013, 3, 15), QDate(2014, 1, 15)},
        {QDate(2013, 12, 31), QDate(2013, 3, 15), QDate(2014, 1, 28)},
        {QDate(2013, 4, 10), QDate(2012, 6, 1), QDate(2013, 5, 10)},  // dated in the past
    };
    for (const Case& k : cases) {
        // A new credit on each pass, so its only repayment is the one made here.
        const int32_t c = add(credit(QStringLiteral("Кредит"), 5, units(300), k.next));
        repay(c, std::nullopt, k.paid);
        EXPECT_EQ(next(c), k.moved) << k.next.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(months(c), 4);
        const Row p = ownedBy(db, TableId::Credit, c, TableId::CrList).front();
        // The paid date itself is what the repayment row stores.
        EXPECT_EQ(db.tbCrList().date(p, F::CrList::Data), k.paid);
    }
}

// A starting instalment of 5000 is offered first, named and dated today; paying it leaves the
// months at 12 and the date at 5 April.
TEST_F(CreditsTest, TheFirstInstalmentIsProposedOnceAndMovesNothing) {
    const int32_t c =
        add(credit(QStringLiteral("Квартира"), 12, units(1000), QDate(2013, 4, 5), units(5000)));
    const RepaymentRequest first = repay(c);
    EXPECT_TRUE(first.PayFirst);
    EXPECT_EQ(first.PaySum, units(5000));
    EXPECT_EQ(first.PayName, QStringLiteral("Квартира"));
    EXPECT_EQ(first.PayDate, w.clock.today());
    EXPECT_EQ(months(c), 12);
    EXPECT_EQ(next(c), QDate(2013, 4, 5));
    // Only after that is the monthly 1000 offered, and it counts down a month and moves the date.
    const RepaymentRequest second = repay(c);
    EXPECT_FALSE(second.PayFirst);
    EXPECT_EQ(second.PaySum, units(1000));
    EXPECT_EQ(months(c), 11);
    EXPECT_EQ(next(c), QDate(2013, 5, 5));
}

// A debt owned by user 2 whose borrowed 1000 lands on account 4: 10000 + 1000 = 11000.
TEST_F(CreditsTest, ADebtOf1000RepaidBy400And600IsRepaidAndTheMoneyLeavesTheAccounts) {
    const int32_t d = add(debt(QStringLiteral("Долг Ивану"), units(1000), QDate(2013, 6, 1)), 2, 4);
    EXPECT_EQ(balance(4), units(11000));  // the borrowed money came onto account 4
    EXPECT_EQ(db.tbCredit().intOr(creditRow(d), F::Credit::UserPoint, 0), 2);

    std::vector<AccountChoiceRequest> choices;
    // One handler answers both account choices, as the two entries in choices show, and always
    // takes the money from account 2.
    w.ui.onDialog<AccountChoiceRequest>(
        [&choices](const AccountChoiceRequest& r) {
            choices.push_back(r);
            return AccountChoiceResult{r.DlgUser, r.DlgSum, 2};
        },
        true);
    // Repays `sum` on the proposed date and returns the request seen, whose PayDolgSum shows what
    // was still owed.
    auto pay = [&](Money sum) {
        RepaymentRequest seen;
        w.ui.onDialog<RepaymentRequest>([&seen, sum](const RepaymentRequest& r) {
            seen = r;
            return RepaymentResult{r.PayDate, sum};
        });
        EXPECT_TRUE(addRepayment(db, w.ui, formats, w.clock.today(), d));
        return seen;
    };
    const RepaymentRequest first = pay(units(400));
    EXPECT_FALSE(first.PayIsCredit);
    EXPECT_EQ(first.PayDolgSum, units(1000));
    // 1000 - 400 leaves 600 owed; the second payment of 600 brings it to zero and marks the debt
    // repaid.
    EXPECT_EQ(owed(d), units(600));
    EXPECT_FALSE(repaid(d));
    const RepaymentRequest second = pay(units(600));
    EXPECT_EQ(second.PayDolgSum, units(600));
    EXPECT_EQ(owed(d), Money());
    EXPECT_TRUE(repaid(d));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_FALSE(choices[0].DlgDeposit);
    EXPECT_EQ(choices[0].DlgUser, 1);  // the first user of the users table
    EXPECT_EQ(choices[0].DlgSum, units(400));
    // Both payments leave account 2: 10000 - 400 - 600 = 9000.
    EXPECT_EQ(balance(2), units(9000));
    EXPECT_TRUE(w.ui.questionsAsked().empty());  // a debt is no expense

    // After a restart every balance and record is as it was.
    auto again = w.reopen();
    EXPECT_EQ(balance(2, again.get()), units(9000));
    EXPECT_EQ(balance(4, again.get()), units(11000));
    EXPECT_TRUE(again->tbCredit().boolean(*again->tbCredit().findCode(d), F::Credit::Disabled));
    EXPECT_EQ(again->tbCrList().liveCount(), 2);
}

// Compares the data folder's files before and after, so a cancel must leave no write on disk, not
// only in memory.
TEST_F(CreditsTest, ACancelAtAnyStepLeavesNothingBehind) {
    const auto before = test::snapshotFolder(w.dataPath());
    // The credit dialog cancelled.
    w.ui.answerDialog<CreditDialogRequest>(std::nullopt);
    // Cancelling the credit dialog stops at once.
    EXPECT_FALSE(addCredit(db, w.ui, 1));
    // A debt whose account choice is cancelled.
    w.ui.answerDialog<CreditDialogRequest>(
        CreditDialogResult{1, debt(QStringLiteral("Долг"), units(500), QDate(2013, 4, 1))});
    w.ui.answerDialog<AccountChoiceRequest>(std::nullopt);
    EXPECT_FALSE(addCredit(db, w.ui, 1));
    EXPECT_EQ(db.tbCredit().liveCount(), 0);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);

    // A debt of 500 and a credit of 3 months, now stored, so each cancel below has a record to
    // work on.
    const int32_t d = add(debt(QStringLiteral("Долг"), units(500), QDate(2013, 4, 1)));
    const int32_t c = add(credit(QStringLiteral("Кредит"), 3, units(100), QDate(2013, 4, 1)));
    const auto saved = test::snapshotFolder(w.dataPath());
    // The repayment dialog cancelled.
    w.ui.answerDialog<RepaymentRequest>(std::nullopt);
    EXPECT_FALSE(addRepayment(db, w.ui, formats, w.clock.today(), c));
    // A debt's repayment whose account choice is cancelled.
    w.ui.answerDialog<RepaymentRequest>(RepaymentResult{w.clock.today(), units(200)});
    w.ui.answerDialog<AccountChoiceRequest>(std::nullopt);
    EXPECT_FALSE(addRepayment(db, w.ui, formats, w.clock.today(), d));
    // Lending cancelled.
    w.ui.answerDialog<AccountChoiceRequest>(std::nullopt);
    // Cancelling the account choice stops the loan before any row or balance changes.
    EXPECT_FALSE(lendMoney(db, w.ui, w.clock.today(), 1));
    // No repayment without a credit.
    EXPECT_FALSE(addRepayment(db, w.ui, formats, w.clock.today(), std::nullopt));
    EXPECT_EQ(owed(d), units(500));
    EXPECT_EQ(months(c), 3);
    EXPECT_EQ(db.tbCrList().liveCount(), 0);
    EXPECT_EQ(db.tbIC().liveCount(), 0);
    // Nothing is left pending for a later commit to write.
    EXPECT_FALSE(db.hasPendingChanges());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), saved);
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

// The account dialog proposes the whole 500 as a deposit; confirming it with a zero sum still
// stores the debt but leaves account 1 at 10000.
TEST_F(CreditsTest, ADebtConfirmedWithoutASumMovesNoMoney) {
    w.ui.answerDialog<CreditDialogRequest>(
        CreditDialogResult{1, debt(QStringLiteral("Долг"), units(500), QDate(2013, 4, 1))});
    AccountChoiceRequest asked;
    w.ui.onDialog<AccountChoiceRequest>([&asked](const AccountChoiceRequest& r) {
        asked = r;
        return AccountChoiceResult{1, Money(), 1};
    });
    ASSERT_TRUE(addCredit(db, w.ui, 1));
    EXPECT_TRUE(asked.DlgDeposit);
    EXPECT_EQ(asked.DlgSum, units(500));
    EXPECT_EQ(balance(1), units(10000));
    EXPECT_EQ(db.tbCredit().liveCount(), 1);
}

// The repayment is raw 15004560 (1500,456); the expense dialog gets that sum as the text
// "1500,456" and confirms it as raw 15004600 on account 2, with 7 and 8 as its categories.
TEST_F(CreditsTest, ARepaymentBookedAsAnExpenseIsWrittenWithItInOneGo) {
    const int32_t c = add(credit(QStringLiteral("Кредит"), 6, units(1500), QDate(2013, 4, 1)));
    w.ui.answerDialog<RepaymentRequest>(
        RepaymentResult{QDate(2013, 3, 10), Money::fromRaw(15004560)});
    w.ui.answerYes();
    ExpenseEntryRequest seen;
    w.ui.onDialog<ExpenseEntryRequest>([&seen](const ExpenseEntryRequest& r) {
        seen = r;
        Expense e{r.DlgUser, Money::fromRaw(15004600), 2, 7, 8, r.prefill->PrefillDate, QString()};
        return ExpenseEntryResult{e, 7, 8};
    });
    const int expenses = db.tbRash().liveCount();
    ASSERT_TRUE(addRepayment(db, w.ui, formats, w.clock.today(), c));
    ASSERT_EQ(w.ui.questionsAsked().size(), 1u);
    EXPECT_EQ(w.ui.questionsAsked()[0].text, repaymentExpenseQuestion());
    EXPECT_TRUE(repaymentExpenseQuestion().startsWith(
        QStringLiteral("Сумма погашения кредита/долга должна быть добавлена в список расходов!")));
    EXPECT_TRUE(repaymentExpenseQuestion().contains(
        QStringLiteral("Это необходимо для правильного построения отчетов.")));
    // A line break only after a sentence: the box wraps the rest itself.
    for (const QString& line : repaymentExpenseQuestion().split(QStringLiteral("\r\n"))) {
        ASSERT_FALSE(line.isEmpty());
        EXPECT_TRUE(QStringLiteral(".!?").contains(line.back())) << line.toStdString();
    }
    EXPECT_EQ(w.ui.questionsAsked()[0].caption, QStringLiteral("Информация"));
    ASSERT_TRUE(seen.prefill.has_value());
    EXPECT_FALSE(seen.EditMode);
    EXPECT_EQ(seen.prefill->PrefillSum, QStringLiteral("1500,456"));
    EXPECT_EQ(seen.prefill->PrefillUser, 1);
    EXPECT_EQ(seen.prefill->PrefillDate, QDate(2013, 3, 10));

    // The repayment, the credit, the expense and the balance, all on disk.
    auto again = w.reopen();
    // After a reopen the expense, the categories 7 and 8 kept on the credit, the months counted
    // down from 6 to 5 and the repayment are all there together.
    EXPECT_EQ(again->tbRash().liveCount(), expenses + 1);
    // The balance falls by the expense's sum, not the repayment's, while the repayment keeps its
    // own sum.
    EXPECT_EQ(balance(2, again.get()), units(10000) - Money::fromRaw(15004600));
    const Row r = *again->tbCredit().findCode(c);
    EXPECT_EQ(again->tbCredit().intOr(r, F::Credit::C, 0), 7);
    EXPECT_EQ(again->tbCredit().intOr(r, F::Credit::U, 0), 8);
    EXPECT_EQ(again->tbCredit().intOr(r, F::Credit::MonthCount, 0), 5);
    ASSERT_EQ(again->tbCrList().liveCount(), 1);
    EXPECT_EQ(again->tbCrList().money(again->tbCrList().allRows()[0], F::CrList::Sum),
              Money::fromRaw(15004560));
}

// Categories 3 and 4 are set on the credit beforehand to show that a cancelled expense dialog does
// not overwrite them.
TEST_F(CreditsTest, ARepaymentWhoseExpenseIsCancelledStaysAndKeepsTheRememberedCategory) {
    const int32_t c = add(credit(QStringLiteral("Кредит"), 6, units(1500), QDate(2013, 4, 1)));
    db.tbCredit().update(change.op(), creditRow(c), {{F::Credit::C, 3}, {F::Credit::U, 4}});
    ASSERT_TRUE(change.commit());
    w.ui.answerDialog<RepaymentRequest>(RepaymentResult{w.clock.today(), units(1500)});
    w.ui.answerYes();
    w.ui.answerDialog<ExpenseEntryRequest>(std::nullopt);
    const int expenses = db.tbRash().liveCount();
    // The repayment itself is still stored and counts a month down, but no expense is added and no
    // money moves.
    ASSERT_TRUE(addRepayment(db, w.ui, formats, w.clock.today(), c));
    EXPECT_EQ(repaymentsOf(c), 1u);
    EXPECT_EQ(months(c), 5);
    EXPECT_EQ(db.tbRash().liveCount(), expenses);
    EXPECT_EQ(balance(1), units(10000));
    EXPECT_EQ(db.tbCredit().intOr(creditRow(c), F::Credit::C, 0), 3);
    EXPECT_EQ(db.tbCredit().intOr(creditRow(c), F::Credit::U, 0), 4);
}

// Credit a gets two repayments and b gets one, so what goes with a can be checked against what b
// keeps.
TEST_F(CreditsTest, DeletingACreditTakesItsRepaymentsAndDeletingARepaymentChangesNothingElse) {
    const int32_t a = add(credit(QStringLiteral("А"), 6, units(100), QDate(2013, 4, 1)));
    const int32_t b = add(credit(QStringLiteral("Б"), 6, units(100), QDate(2013, 4, 1)));
    repay(a);
    repay(a);
    repay(b);
    // "No" keeps everything.
    w.ui.answerNo();
    EXPECT_FALSE(deleteCredit(db, w.ui, a));
    EXPECT_EQ(repaymentsOf(a), 2u);
    // A repayment goes; its credit keeps its months and date.
    const int32_t one =
        db.tbCrList().intOr(ownedBy(db, TableId::Credit, a, TableId::CrList)[0], 0, 0);
    w.ui.answerYes();
    EXPECT_TRUE(deleteRepayment(db, w.ui, one));
    EXPECT_EQ(repaymentsOf(a), 1u);
    // After two payments the credit stays at 4 months and 1 June; the deletion does not add them
    // back.
    EXPECT_EQ(months(a), 4);
    EXPECT_EQ(next(a), QDate(2013, 6, 1));
    // The credit goes with its repayment; the other credit keeps its own.
    w.ui.answerYes();
    EXPECT_TRUE(deleteCredit(db, w.ui, a));
    EXPECT_EQ(w.ui.questionsAsked().back().text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(w.ui.questionsAsked().back().caption, QStringLiteral("Удаление"));
    // After a reopen a is gone with its repayment, and b's repayment is the only one left.
    auto again = w.reopen();
    EXPECT_FALSE(again->tbCredit().findCode(a));
    EXPECT_EQ(again->tbCrList().liveCount(), 1);
    EXPECT_EQ(ownedBy(*again, TableId::Credit, b, TableId::CrList).size(), 1u);
}

// Two repayments bring the 10 months down to 8; the dialog shows both the 8 left and the 10
// entered, with the owner's name as its text.
TEST_F(CreditsTest, EditingTakesTheDialogsValuesAndKeepsOwnerAndRememberedCategory) {
    const int32_t c = add(credit(QStringLiteral("Кредит"), 10, units(100), QDate(2013, 4, 1)), 2);
    db.tbCredit().update(change.op(), creditRow(c), {{F::Credit::C, 3}, {F::Credit::U, 4}});
    ASSERT_TRUE(change.commit());
    repay(c);
    repay(c);
    CreditDialogRequest seen;
    w.ui.onDialog<CreditDialogRequest>([&seen](const CreditDialogRequest& r) {
        seen = r;
        CreditDialogResult res{r.DlgUser, r.values};
        res.values.CredName = QStringLiteral("Ремонт");
        // Copying the entered count back sets the months left to 10 again.
        res.values.CredMonthCount = res.values.CredMonthOut;
        return std::optional(res);
    });
    ASSERT_TRUE(editCredit(db, w.ui, c));
    EXPECT_TRUE(seen.EditMode);
    EXPECT_EQ(seen.DlgUser, 2);
    EXPECT_EQ(seen.DlgText, QStringLiteral("Марина"));
    EXPECT_EQ(seen.values.CredMonthCount, 8);
    EXPECT_EQ(seen.values.CredMonthOut, 10);
    const Row r = creditRow(c);
    EXPECT_EQ(db.tbCredit().text(r, F::Credit::Name), QStringLiteral("Ремонт"));
    EXPECT_EQ(months(c), 10);  // the count entered last time comes back
    EXPECT_EQ(db.tbCredit().intOr(r, F::Credit::UserPoint, 0), 2);
    EXPECT_EQ(db.tbCredit().intOr(r, F::Credit::C, 0), 3);

    // A count typed into the list is stored after the dialog, even a cancelled one.
    w.ui.answerDialog<CreditDialogRequest>(std::nullopt);
    // The typed count is checked as a whole number: "4" is stored, "4,5" is refused with an error
    // and the 4 stays.
    EXPECT_TRUE(setMonthsLeft(db, w.ui, c, QStringLiteral("4")));
    EXPECT_EQ(months(c), 4);
    EXPECT_FALSE(setMonthsLeft(db, w.ui, c, QStringLiteral("4,5")));
    EXPECT_EQ(months(c), 4);
    EXPECT_EQ(w.ui.messages().back().caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

// Three records: user 1's repaid one, user 2's one and user 1's open one.
TEST_F(CreditsTest, TheListFilterFollowsItsBoxesAndTheUser) {
    const int32_t mine = add(credit(QStringLiteral("Мой"), 1, units(100), QDate(2013, 4, 1)), 1);
    add(credit(QStringLiteral("Её"), 1, units(100), QDate(2013, 4, 1)), 2);
    add(credit(QStringLiteral("Мой второй"), 5, units(100), QDate(2013, 4, 1)), 1);
    repay(mine);  // its only month: repaid
    ASSERT_TRUE(repaid(mine));
    struct Case {
        bool all, hide;
        int shown;
    };
    TableView view(db.tbCredit());
    for (const Case& k :
         {Case{true, false, 3}, Case{true, true, 2}, Case{false, false, 2}, Case{false, true, 1}}) {
        const CreditFilter f = creditFilter(k.all, k.hide, 1);
        view.setFilter(f.filter, f.on);
        EXPECT_EQ(view.count(), k.shown) << k.all << k.hide;
        EXPECT_EQ(f.on, !k.all || k.hide);
    }
}

TEST_F(CreditsTest, StatusLinesAndColoursFollowTheRecord) {
    const int32_t c =
        add(credit(QStringLiteral("Кредит"), 2, Money::fromRaw(15005000), QDate(2013, 3, 15)));
    const int32_t d = add(debt(QStringLiteral("Долг"), units(700), QDate(2013, 3, 14)));
    const Table& t = db.tbCredit();
    EXPECT_EQ(
        creditStatus(t, creditRow(c), formats),
        QStringLiteral(" Это кредит. Ежемесячная сумма: 1500,5. Осталось выплачивать: 2 мес."));
    EXPECT_EQ(creditStatus(t, creditRow(d), formats),
              QStringLiteral(" Это долг (я должен). Сумма долга: 700"));
    // On the day of the payment the row is not red; the day after it is.
    EXPECT_EQ(creditLook(t, creditRow(c), QDate(2013, 3, 15)), CreditLook::Plain);
    EXPECT_EQ(creditLook(t, creditRow(c), QDate(2013, 3, 16)), CreditLook::Overdue);
    EXPECT_EQ(creditLook(t, creditRow(d), QDate(2013, 3, 15)), CreditLook::Overdue);
    repay(c);
    repay(c);
    // Once repaid, the row looks repaid whatever the date.
    EXPECT_EQ(creditLook(t, creditRow(c), QDate(2014, 1, 1)), CreditLook::Repaid);
    EXPECT_EQ(creditStatus(t, creditRow(c), formats), QStringLiteral(" Этот кредит уже погашен."));
    repay(d);
    EXPECT_EQ(creditStatus(t, creditRow(d), formats), QStringLiteral(" Этот долг уже погашен."));

    auto total = repaymentTotal(db, c);
    ASSERT_TRUE(total);
    // Two monthly payments of raw 15005000 each make 30010000; an unknown code gives no total.
    EXPECT_EQ(*total, Money::fromRaw(30010000));
    EXPECT_FALSE(repaymentTotal(db, 999));
}

TEST_F(CreditsTest, LendingAndGettingTheMoneyBack) {
    std::vector<AccountChoiceRequest> asked;
    // Queues one account answer, recording the request so each test step can check what was
    // proposed.
    auto choose = [&](Money sum, int account, int user = 1) {
        w.ui.onDialog<AccountChoiceRequest>(
            [&asked, sum, account, user](const AccountChoiceRequest& r) {
                asked.push_back(r);
                return AccountChoiceResult{user, sum, account};
            });
    };
    choose(units(500), 4, 2);
    // Lends 500 from account 4 for user 2: 10000 - 500 = 9500; the choice starts with a zero sum
    // and is not a deposit.
    const auto loan = lendMoney(db, w.ui, w.clock.today(), 1);
    ASSERT_TRUE(loan);
    EXPECT_FALSE(asked.back().DlgDeposit);
    EXPECT_EQ(asked.back().DlgSum, Money());
    EXPECT_EQ(balance(4), units(9500));
    Table& ic = db.tbIC();
    Row r = *ic.findCode(*loan);
    EXPECT_EQ(ic.money(r, F::IC::Sum), units(500));
    EXPECT_EQ(ic.intOr(r, F::IC::UserPoint, 0), 2);
    // The loan is dated today, 15.03.2013, and due a month later, on 15.04, so it becomes overdue
    // only from 16.04.
    EXPECT_EQ(ic.date(r, F::IC::Date), QDate(2013, 3, 15));
    EXPECT_EQ(ic.date(r, F::IC::Date2), QDate(2013, 4, 15));
    EXPECT_FALSE(debtorOverdue(ic, r, QDate(2013, 4, 15)));
    EXPECT_TRUE(debtorOverdue(ic, r, QDate(2013, 4, 16)));

    const Money account5 = balance(5);
    // Cancel: nothing.
    w.ui.answerDialog<DebtReturnedRequest>(std::nullopt);
    EXPECT_FALSE(moneyReturned(db, w.ui, *loan));
    // A part: 200 onto account 5; the record owes 300.
    w.ui.answerDialog<DebtReturnedRequest>(DebtReturnedResult{false});
    choose(units(200), 5, 2);
    EXPECT_TRUE(moneyReturned(db, w.ui, *loan));
    EXPECT_TRUE(asked.back().DlgDeposit);
    EXPECT_EQ(asked.back().DlgUser, 2);
    EXPECT_EQ(asked.back().DlgSum, units(500));
    EXPECT_EQ(ic.money(*ic.findCode(*loan), F::IC::Sum), units(300));
    EXPECT_EQ(balance(5), account5 + units(200));
    // The rest: the record goes.
    w.ui.answerDialog<DebtReturnedRequest>(DebtReturnedResult{true});
    // The full return of the last 300 goes onto account 4, making 9800, and removes the record, on
    // disk too.
    choose(units(300), 4, 2);
    EXPECT_TRUE(moneyReturned(db, w.ui, *loan));
    EXPECT_EQ(balance(4), units(9800));
    auto again = w.reopen();
    EXPECT_EQ(again->tbIC().liveCount(), 0);
    EXPECT_EQ(balance(4, again.get()), units(9800));

    // A debtor without a due date is never late.
    ic.insert(change.op(), {{F::IC::Code, 50}, {F::IC::Sum, units(10)}});
    ASSERT_TRUE(change.commit());
    EXPECT_FALSE(debtorOverdue(ic, *ic.findCode(50), QDate(2100, 1, 1)));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

TEST_F(CreditsTest, SumsThatWouldLeaveTheRangeOfMoneyAreRefusedAndNothingChanges) {
    Table& counts = db.tbCounts();
    // Account 3 is set to the lowest balance money can hold, so lending even 1 unit from it would
    // leave the range.
    counts.setValue(change.op(), *counts.findCode(3), F::Counts::Sum,
                    -Money::fromUnits(Money::kMaxUnits));
    ASSERT_TRUE(change.commit());
    const auto before = test::snapshotFolder(w.dataPath());
    w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, units(1), 3});
    EXPECT_FALSE(lendMoney(db, w.ui, w.clock.today(), 1));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("диапазон")));
    EXPECT_EQ(db.tbIC().liveCount(), 0);
    // The refusal writes nothing: no loan row, and the same files on disk.
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST_F(CreditsTest, ValuesTypedIntoTheDebtorListAreCheckedFirst) {
    w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, units(100), 1});
    const int32_t loan = *lendMoney(db, w.ui, w.clock.today(), 1);
    Table& ic = db.tbIC();
    // Values typed into the list are parsed before they are stored: the name, a dd.MM.yyyy date
    // and "150,5" (raw 1505000) are taken.
    EXPECT_TRUE(setDebtorValue(db, w.ui, formats, loan, DebtorField::Name, QStringLiteral("Пётр")));
    EXPECT_TRUE(
        setDebtorValue(db, w.ui, formats, loan, DebtorField::Date2, QStringLiteral("01.05.2013")));
    EXPECT_TRUE(setDebtorValue(db, w.ui, formats, loan, DebtorField::Sum, QStringLiteral("150,5")));
    // 31 February, two separators and a negative sum are each refused with one message, three in
    // all, and the stored values stay as last accepted.
    EXPECT_FALSE(
        setDebtorValue(db, w.ui, formats, loan, DebtorField::Date2, QStringLiteral("31.02.2013")));
    EXPECT_FALSE(
        setDebtorValue(db, w.ui, formats, loan, DebtorField::Sum, QStringLiteral("1,2,3")));
    EXPECT_FALSE(setDebtorValue(db, w.ui, formats, loan, DebtorField::Sum, QStringLiteral("-5")));
    EXPECT_EQ(w.ui.messages().size(), 3u);
    const Row r = *ic.findCode(loan);
    EXPECT_EQ(ic.text(r, F::IC::Name), QStringLiteral("Пётр"));
    EXPECT_EQ(ic.date(r, F::IC::Date2), QDate(2013, 5, 1));
    EXPECT_EQ(ic.money(r, F::IC::Sum), Money::fromRaw(1505000));
}

TEST_F(CreditsTest, ARepaymentWithItsExpenseReachesTheDiskWholeOrNotAtAll) {
    test::FaultyVfs::install();
    // A second database over the same folder through the faulty file layer, so its writes can be
    // made to fail while a reopen reads through the normal one.
    Database d(w.dataPath(), test::FaultyVfs::name());
    ASSERT_TRUE(d.loadAll());
    w.ui.answerDialog<CreditDialogRequest>(
        CreditDialogResult{1, credit(QStringLiteral("Кредит"), 6, units(700), QDate(2013, 4, 1))});
    const int32_t c = *addCredit(d, w.ui, 1);
    const int expenses = d.tbRash().liveCount();
    const Money wallet = balance(1, &d);
    bool written = false;
    int budget = 0;
    // Tries with a growing budget until a repayment gets written, re-queuing the answers each
    // time.
    for (; budget < 200 && !written; ++budget) {
        w.ui.answerDialog<RepaymentRequest>(RepaymentResult{w.clock.today(), units(700)});
        w.ui.answerYes();
        w.ui.onDialog<ExpenseEntryRequest>([](const ExpenseEntryRequest& r) {
            Expense e{r.DlgUser, units(700), 1, 7, 8, r.prefill->PrefillDate, QString()};
            return std::optional(ExpenseEntryResult{e, 7, 8});
        });
        // Arms the faulty layer with this pass's budget; heal turns it off again before the check,
        // so the reopen can read.
        test::FaultyVfs::failAfter(budget);
        try {
            written = addRepayment(d, w.ui, formats, w.clock.today(), c).has_value();
        } catch (const StoreError&) {
        }
        test::FaultyVfs::heal();
        // Memory and disk agree: all four changes, or none of them.
        auto disk = w.reopen();
        // Both the database in memory and the one reopened from disk must show the repayment, the
        // expense, the 700 off account 1 and the months going from 6 to 5, or none of them.
        for (Database* db2 : {&d, disk.get()}) {
            const Row r = *db2->tbCredit().findCode(c);
            EXPECT_EQ(db2->tbCrList().liveCount(), written ? 1 : 0) << budget;
            EXPECT_EQ(db2->tbRash().liveCount(), expenses + (written ? 1 : 0)) << budget;
            EXPECT_EQ(balance(1, db2), written ? wallet - units(700) : wallet) << budget;
            EXPECT_EQ(db2->tbCredit().intOr(r, F::Credit::MonthCount, 0), written ? 5 : 6);
        }
    }
    EXPECT_TRUE(written);
    // The counter is raised after the successful pass too, so a value above 2 means budgets 0 and
    // 1 both failed.
    EXPECT_GT(budget, 2);  // the first writes did fail
}

}  // namespace
}  // namespace velmara
