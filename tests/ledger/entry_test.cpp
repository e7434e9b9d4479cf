// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "accounts/inactive_accounts.h"
#include "common/text_file.h"
#include "ledger/expense_entry.h"
#include "ledger/income_entry.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Sample: user 1 has accounts 1 (default), 2, 3; user 2 has 4 (default), 5;
// user 3 has 6. Category 1 is "Продукты", 2 "Транспорт" (subcategory 7 "Такси").
class EntryTest : public ::testing::Test {
  protected:
    // Both requests get the same user, mode and shown name, so an expense dialog and an income
    // dialog built afterwards start alike.
    void openFor(int user, bool edit = false) {
        out.DlgUser = in.DlgUser = user;
        out.EditMode = in.EditMode = edit;
        out.DlgText = in.DlgText = QStringLiteral("Марина");
    }
    // Gives -1 when no account is current, as for a user with no shown account.
    int account(EntryBase& e) { return e.currentAccountCode().value_or(-1); }
    // Selects the row of the given code, then calls categoryChanged as a selection in the dialog
    // would; the account follows the category only after that call.
    void chooseCategory(ExpenseEntry& e, int code) {
        e.categories().setCurrentRow(*e.categories().table().findCode(code));
        e.categoryChanged();
    }
    // A missing or unreadable file gives an empty list.
    QStringList memout() {
        return readTextLines(w.dataPath() + "memout.lst").value_or(QStringList{});
    }

    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    // Accounts marked here are left out of the dialogs' account lists; the same object is handed
    // to every dialog below.
    InactiveAccounts marks{db};
    ExpenseEntryRequest out;  // the requests the dialogs are made from
    IncomeEntryRequest in;
};

TEST_F(EntryTest, AddModeProposesTheDefaultAccountAndToday) {
    // User 2 owns accounts 4 and 5, with 4 as the default; choosing user 1 reloads the list with
    // three accounts and selects the default 1.
    openFor(2);
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.caption(), QStringLiteral("Расходы (добавление)"));
    EXPECT_TRUE(e.userPanelText().isEmpty());
    EXPECT_TRUE(e.userChoiceVisible());
    EXPECT_EQ(account(e), 4);
    EXPECT_EQ(e.accounts().count(), 2);
    EXPECT_EQ(e.initialDate(), QDate(2013, 3, 15));
    EXPECT_TRUE(QFile::exists(w.dataPath() + "memout.lst"));  // made empty when missing
    e.setUser(1);
    EXPECT_EQ(account(e), 1);
    EXPECT_EQ(e.accounts().count(), 3);
}

TEST_F(EntryTest, TheRememberedAccountOfACategory) {
    // The file holds pairs of lines: a category name, then the account code remembered for it.
    writeTextLines(w.dataPath() + "memout.lst",
                   {"ПРОДУКТЫ", "5", "Транспорт", "0", "Связь и интернет", "x"});
    openFor(2);
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    chooseCategory(e, 1);
    EXPECT_EQ(account(e), 5);  // the name matches in any letter case
    chooseCategory(e, 2);
    EXPECT_EQ(account(e), 4);  // 0: the default account
    chooseCategory(e, 4);
    EXPECT_EQ(account(e), 4);  // not a number: ignored
    // An account that is not shown (another user's) cannot be chosen.
    writeTextLines(w.dataPath() + "memout.lst", {"Продукты", "2"});
    // Built after the file was rewritten. Account 2 belongs to user 1, so for user 2 the
    // remembered code is dropped and the default 4 stays.
    ExpenseEntry e2(w.s().db, out, w.s().formats, w.s().today(), &marks);
    chooseCategory(e2, 1);
    EXPECT_EQ(account(e2), 4);
}

TEST_F(EntryTest, ConfirmAndCancelMoveTheCategorysPairToTheEnd) {
    // Транспорт remembers 1, then Продукты 1. Confirming Транспорт with account 3 rewrites its
    // pair and moves it to the end. Cancelling Продукты with account 2 does the same for that
    // pair, so a cancel writes the file too.
    writeTextLines(w.dataPath() + "memout.lst", {"Транспорт", "1", "Продукты", "1"});
    openFor(1);
    std::optional<ExpenseEntryResult> confirmed;
    {
        ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
        chooseCategory(e, 2);
        ASSERT_TRUE(e.selectAccount(3));
        EXPECT_FALSE(
            e.confirm(QStringLiteral("99,99"), QStringLiteral("такси"), QDate(2013, 3, 1)).any());
        // The result is copied out while the dialog exists; the file is read only after the
        // dialog's scope has ended.
        confirmed = e.result();
    }
    EXPECT_EQ(memout(), (QStringList{"Продукты", "1", "Транспорт", "3"}));
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->expense.DlgCat, 2);
    EXPECT_EQ(confirmed->expense.DlgCount, 3);
    EXPECT_EQ(confirmed->expense.DlgUser, 1);
    EXPECT_EQ(confirmed->expense.DlgSum, *Money::parse(u"99,99"));
    EXPECT_EQ(confirmed->expense.DlgInfo, QStringLiteral("такси"));
    EXPECT_EQ(confirmed->expense.DlgDate, QDate(2013, 3, 1));
    EXPECT_EQ(confirmed->LastCatCode, 2);
    // The subcategory is whichever one categoryChanged selected for category 2; the result reports
    // the same code in both places.
    EXPECT_EQ(confirmed->LastUnCatCode, confirmed->expense.DlgUnCat);
    {
        ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
        chooseCategory(e, 1);
        ASSERT_TRUE(e.selectAccount(2));
        e.cancel();
        EXPECT_FALSE(e.result());  // a cancel hands nothing back
    }
    EXPECT_EQ(memout(), (QStringList{"Транспорт", "3", "Продукты", "2"}));
}

TEST_F(EntryTest, SumsAreCheckedAndRoundedToCents) {
    openFor(1);
    // Sums round to cents with halves going up, and raw holds four decimal places. So "2,125"
    // becomes 2,13, stored as 21300, while "2,124" becomes 21200. A dot works as a separator like
    // the comma.
    struct Case {
        const char* typed;
        const char* problem;  // empty: accepted
        int64_t raw;
    };
    // "0" counts as not set. "99999999999999,995" rounds up to exactly kMaxRaw and is accepted,
    // while one cent above the bound is refused. The typed text is trimmed before it is quoted in
    // the range message.
    const Case cases[] = {
        {"2,125", "", 21300},
        {"2,124", "", 21200},
        {"2.675", "", 26800},
        {"0,0", "", 0},  // passes the first check and is handed over as 0
        {"", "Сумма не задана!", 0},
        {"0", "Сумма не задана!", 0},
        {"12а", "\"12а\" не является числом.", 0},
        {"-5", "Сумма не может быть отрицательной!", 0},
        {"-0,01", "Сумма не может быть отрицательной!", 0},
        {"100000000000000", "", Money::kMaxRaw},
        {"99999999999999,995", "", Money::kMaxRaw},  // up to the bound, not past it
        {"100000000000000,01",
         "Сумма \"100000000000000,01\" вне допустимого диапазона: по модулю не более 100 000 "
         "000 000 000.",
         0},
        {"  99999999999999999999 ",
         "Сумма \"99999999999999999999\" вне допустимого диапазона: по модулю не более 100 000 "
         "000 000 000.",
         0},
    };
    for (const Case& c : cases) {
        ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
        // A problem carries a text and a caption; any() is true when there is one, and then the
        // dialog keeps no result.
        const auto p = e.confirm(QString::fromUtf8(c.typed), QString(), QDate(2013, 3, 1));
        EXPECT_EQ(p.text, QString::fromUtf8(c.problem)) << c.typed;
        if (!p.any()) {
            ASSERT_TRUE(e.result()) << c.typed;
            EXPECT_EQ(e.result()->expense.DlgSum.raw(), c.raw) << c.typed;
        } else {
            EXPECT_EQ(p.caption, QStringLiteral("Ошибка"));
            EXPECT_FALSE(e.result()) << c.typed;
        }
    }
}

// Both dialogs refuse a sum below zero (it can arrive as a prefilled text,
// past the key filter of the sum field), and hand nothing back.
TEST_F(EntryTest, NegativeSumsAreRefusedByBothDialogs) {
    // Each negative text is tried on both dialogs, built for the same user.
    openFor(1);
    for (const char* typed : {"-5", "-0,01", "-100000000000000"}) {
        ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
        const auto p = e.confirm(QString::fromUtf8(typed), QString(), QDate(2013, 3, 1));
        EXPECT_EQ(p.text, QStringLiteral("Сумма не может быть отрицательной!")) << typed;
        EXPECT_EQ(p.caption, QStringLiteral("Ошибка"));
        IncomeEntry i(w.s().db, in, w.s().formats, w.s().today(), &marks);
        EXPECT_EQ(i.confirm(QString::fromUtf8(typed), QString(), QDate(2013, 3, 1)).text,
                  QStringLiteral("Сумма не может быть отрицательной!"))
            << typed;
        EXPECT_FALSE(e.result()) << typed;
        EXPECT_FALSE(i.result()) << typed;
    }
}

TEST_F(EntryTest, AUserWhoseOnlyAccountIsInactiveCannotConfirm) {
    // Marking account 6 hides user 3's only account, so both dialogs open with an empty account
    // list and refuse to confirm in add mode.
    marks.SetNACount();
    marks.setMark(6, 1);
    openFor(3);
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.accounts().count(), 0);
    EXPECT_EQ(e.confirm(QStringLiteral("10"), QString(), QDate(2013, 3, 1)).text,
              QStringLiteral("У этого пользователя нет счетов!"));
    IncomeEntry i(w.s().db, in, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(i.confirm(QStringLiteral("10"), QString(), QDate(2013, 3, 1)).text,
              QStringLiteral("У этого пользователя нет счетов!"));
}

TEST_F(EntryTest, EditModeKeepsTheRecordsAccount) {
    // Account 3 is the one both records use; hiding it keeps it out of the list but not out of the
    // edit.
    marks.SetNACount();
    marks.setMark(3, 1);  // the record's account is no longer shown
    openFor(1, true);
    out.record = Expense{1, *Money::parse(u"12,5"), 3, 2, 7, QDate(2013, 1, 2), "было"};
    in.record = Income{1, *Money::parse(u"12,5"), 3, 1, QDate(2013, 1, 2), "было"};
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.caption(), QStringLiteral("Расходы (редактирование)"));
    EXPECT_EQ(e.userPanelText(), QStringLiteral("Пользователь: Марина"));
    EXPECT_FALSE(e.userChoiceVisible());
    EXPECT_EQ(e.initialSum(), QStringLiteral("12,5"));
    EXPECT_EQ(e.initialInfo(), QStringLiteral("было"));
    EXPECT_EQ(e.initialDate(), QDate(2013, 1, 2));
    // Field 0 is the code: in edit mode the record's subcategory 7 is selected.
    EXPECT_EQ(e.subcategories().table().intOr(*e.subcategories().currentRow(), 0, 0), 7);
    // The hidden account does not block the confirm: the result keeps account 3 and subcategory 7
    // and takes the new sum and note.
    ASSERT_FALSE(e.confirm(QStringLiteral("13"), QStringLiteral("стало"), QDate(2013, 1, 3)).any());
    ASSERT_TRUE(e.result());
    EXPECT_EQ(e.result()->expense.DlgCount, 3);
    EXPECT_EQ(e.result()->expense.DlgUnCat, 7);
    EXPECT_EQ(e.result()->expense.DlgSum, Money::fromUnits(13));
    EXPECT_EQ(e.result()->expense.DlgInfo, QStringLiteral("стало"));
    // Even when the user has no shown account left, the record can be changed.
    marks.setMark(1, 1);
    marks.setMark(2, 1);
    ExpenseEntry noAccounts(w.s().db, out, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(noAccounts.accounts().count(), 0);
    EXPECT_FALSE(noAccounts.confirm(QStringLiteral("14"), QString(), QDate(2013, 1, 3)).any());
    EXPECT_EQ(noAccounts.result()->expense.DlgCount, 3);
    IncomeEntry incomeNoAccounts(w.s().db, in, w.s().formats, w.s().today(), &marks);
    EXPECT_FALSE(
        incomeNoAccounts.confirm(QStringLiteral("14"), QString(), QDate(2013, 1, 3)).any());
    EXPECT_EQ(incomeNoAccounts.result()->income.DlgCount, 3);
}

TEST_F(EntryTest, PrefillsOfARepaymentAndOfTheMail) {
    openFor(1);
    // A repayment prefill fixes the user to 2, so the user choice is disabled and user 2's default
    // account 4 is selected; its sum text and date become the initial values.
    out.prefill = RepaymentPrefill{QStringLiteral("1500"), 2, QDate(2013, 2, 28)};
    {
        ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
        EXPECT_FALSE(e.userChoiceEnabled());
        EXPECT_EQ(e.chosenUser(), 2);
        EXPECT_EQ(account(e), 4);
        EXPECT_EQ(e.initialSum(), QStringLiteral("1500"));
        EXPECT_EQ(e.initialDate(), QDate(2013, 2, 28));
        ASSERT_FALSE(e.confirm(e.initialSum(), QString(), e.initialDate()).any());
        EXPECT_EQ(e.result()->expense.DlgUser, 2);
    }
    // Reset so the mail prefill alone decides what the next dialog shows.
    out.prefill.reset();
    // The mail's texts find their rows regardless of letter case: "трансп" selects category 2 and
    // "так" its subcategory 7. The sum text "350" is confirmed as 350 whole units, and the mail's
    // date is kept.
    out.mail = MailPrefill{QStringLiteral("трансп"), QStringLiteral("так"), QStringLiteral("350"),
                           QStringLiteral("из письма"), QDate(2013, 3, 2)};
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.categories().table().intOr(*e.categories().currentRow(), 0, 0), 2);
    EXPECT_EQ(e.subcategories().table().intOr(*e.subcategories().currentRow(), 0, 0), 7);
    EXPECT_EQ(e.initialInfo(), QStringLiteral("из письма"));
    EXPECT_TRUE(e.userChoiceEnabled());
    ASSERT_FALSE(e.confirm(e.initialSum(), e.initialInfo(), e.initialDate()).any());
    EXPECT_EQ(e.result()->expense.DlgSum, Money::fromUnits(350));
    EXPECT_EQ(e.result()->expense.DlgUnCat, 7);
    EXPECT_EQ(e.result()->expense.DlgDate, QDate(2013, 3, 2));
}

TEST_F(EntryTest, QuickSearchOfCategoriesAndSubcategories) {
    openFor(1);
    // "ком" selects the category whose code reads 3 below, and the subcategory list narrows to its
    // own four; a text that begins no name leaves the selection where it was.
    ExpenseEntry e(w.s().db, out, w.s().formats, w.s().today(), &marks);
    e.findCategory(QStringLiteral("ком"));
    EXPECT_EQ(e.categories().table().text(*e.categories().currentRow(), F::Cat::Name),
              QStringLiteral("Коммунальные платежи"));
    EXPECT_EQ(e.subcategories().count(), 4);  // its own subcategories
    e.findSubcategory(QStringLiteral("вод"));
    EXPECT_EQ(e.subcategories().table().text(*e.subcategories().currentRow(), F::UnCat::Name),
              QStringLiteral("Вода"));
    e.findCategory(QStringLiteral("ничего"));
    EXPECT_EQ(e.categories().table().intOr(*e.categories().currentRow(), 0, 0), 3);  // unchanged
    // An empty text begins every name: the first subcategory, the first
    // category with its own subcategories.
    e.findSubcategory(QString());
    EXPECT_EQ(e.subcategories().currentIndex(), 0);
    e.findCategory(QString());
    EXPECT_EQ(e.categories().table().intOr(*e.categories().currentRow(), 0, 0), 1);
    for (Row r : e.subcategories().rows())
        EXPECT_EQ(e.subcategories().table().intOr(r, F::UnCat::Cat, 0), 1);
}

TEST_F(EntryTest, IncomeRemembersPerSourceWithoutFallingBackToTheDefault) {
    // mem.lst holds the same kind of pairs as memout.lst, keyed by source name.
    writeTextLines(w.dataPath() + "mem.lst", {"Зарплата", "5"});
    openFor(2);
    IncomeEntry e(w.s().db, in, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.caption(), QStringLiteral("Поступление (добавление)"));
    EXPECT_EQ(e.sources().table().intOr(*e.sources().currentRow(), 0, 0), 1);  // "Зарплата"
    EXPECT_EQ(account(e), 4);  // at opening the default, though "Зарплата" remembers 5
    e.sources().setCurrentRow(*e.sources().table().findCode(1));
    e.sourceChanged();
    EXPECT_EQ(account(e), 5);  // chosen: the remembered account
    e.sources().setCurrentRow(*e.sources().table().findCode(3));
    e.sourceChanged();
    EXPECT_EQ(account(e), 4);  // unknown source: the first listed account
    e.accounts().setSortName(QStringLiteral("Code_DESC"));
    e.sourceChanged();
    EXPECT_EQ(account(e), 5);  // first listed, even though 4 is the default
    // Unlike the expense dialog, cancelling an income leaves mem.lst byte for byte as it was.
    const QByteArray before = test::readFile(w.dataPath() + "mem.lst");
    e.cancel();
    EXPECT_EQ(test::readFile(w.dataPath() + "mem.lst"), before);
    IncomeEntry again(w.s().db, in, w.s().formats, w.s().today(), &marks);
    // Source 3 has no pair yet; confirming it with account 4 appends one under the source's name,
    // after the existing pair.
    again.sources().setCurrentRow(*again.sources().table().findCode(3));
    ASSERT_TRUE(again.selectAccount(4));
    ASSERT_FALSE(again.confirm(QStringLiteral("100"), QString(), QDate(2013, 3, 3)).any());
    EXPECT_EQ(readTextLines(w.dataPath() + "mem.lst").value(),
              (QStringList{"Зарплата", "5", "Подработка", "4"}));
    ASSERT_TRUE(again.result());
    EXPECT_EQ(again.result()->income.DlgInData, 3);
    EXPECT_EQ(again.result()->income.DlgCount, 4);
}

TEST_F(EntryTest, IncomeNeedsASource) {
    // With every source removed and committed, the dialog opens with no source to choose.
    db.tbInData().clear(change.op());
    ASSERT_TRUE(change.commit());
    openFor(1);
    IncomeEntry e(w.s().db, in, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.confirm(QStringLiteral("10"), QString(), QDate(2013, 3, 3)).text,
              QStringLiteral("Не указан источник дохода!"));
    // An empty sum is reported although there is still no source, so the sum is checked first.
    EXPECT_EQ(e.confirm(QStringLiteral(""), QString(), QDate(2013, 3, 3)).text,
              QStringLiteral("Сумма не задана!"));
}

TEST_F(EntryTest, IncomeMailPrefillWithAnUnknownSourceKeepsTheFirst) {
    openFor(1);
    // A source name that matches no source leaves source 1 selected, while the sum text is still
    // taken from the mail.
    in.mail = MailPrefill{QStringLiteral("Лотерея"), {}, QStringLiteral("77"), {}, {}};
    IncomeEntry e(w.s().db, in, w.s().formats, w.s().today(), &marks);
    EXPECT_EQ(e.sources().table().intOr(*e.sources().currentRow(), 0, 0), 1);
    EXPECT_EQ(e.initialSum(), QStringLiteral("77"));
}

}  // namespace
}  // namespace velmara
