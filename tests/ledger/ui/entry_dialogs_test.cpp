// SPDX-License-Identifier: GPL-3.0-or-later
// The expense and income entry dialogs driven through their widgets.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

#include "accounts/inactive_accounts.h"
#include "app/session.h"
#include "calculator/calculator.h"
#include "common/text_file.h"
#include "ledger/expense_entry.h"
#include "ledger/income_entry.h"
#include "ledger/ui/expense_dialog.h"
#include "ledger/ui/income_dialog.h"
#include "store/ui/data_grid.h"
#include "support/changes.h"
#include "support/message_boxes.h"
#include "support/qt_print.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

// Types text of any alphabet (QTest::keyClicks knows only ASCII).
void typeText(QWidget* w, const QString& text) {
    // Each character goes out as a press and a release with Qt::Key_unknown and the character as
    // event text, so line edits insert it whatever the alphabet.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Sample: user 1 Андрей has accounts 1 (default), 2, 3; user 3 Соня has
// account 6 only. Category 2 "Транспорт" has four subcategories, among them
// 7 "Такси". Income source 1 is "Зарплата".
class EntryDialogsTest : public ::testing::Test {
  protected:
    // Both requests are reset to defaults for every dialog, so nothing from an earlier case leaks
    // in; they share the user, so either dialog can be built.
    void openAdd(int user) {
        out = ExpenseEntryRequest{};
        in = IncomeEntryRequest{};
        out.DlgUser = in.DlgUser = user;
    }
    // Both requests get the same user and a stored record; the tests below expect account 2 and
    // subcategory 7 back from these records.
    void openEdit() {
        out.EditMode = in.EditMode = true;
        out.DlgUser = in.DlgUser = 1;
        out.DlgText = in.DlgText = QStringLiteral("Андрей");
        out.record = Expense{1, Money::fromUnits(250), 2, 2, 7, QDate(2013, 2, 10), "такси"};
        in.record = Income{1, Money::fromUnits(250), 2, 3, QDate(2013, 2, 10), "такси"};
    }
    // Clicks the dialog's confirm button by its object name.
    static void ok(QDialog& d) { child<QPushButton>(&d, "bOK")->click(); }

    test::TestWorld w;
    Database& db = *w.db;
    // Edits made through change.op() reach the database only on change.commit().
    test::Changes change{db};
    ExpenseEntryRequest out;  // the requests the dialogs are made from
    IncomeEntryRequest in;
};

TEST_F(EntryDialogsTest, TheSumTakesDigitsAndTheSeparatorOnly) {
    struct Case {
        const char* typed;
        const char* shown;
        int64_t raw;  // the sum handed over, in ten-thousandths
    };
    const Case cases[] = {
        {"2,125", "2,125", 21300},  // rounded to cents, halves away from zero
        {"2,124", "2,124", 21200},
        {"a-1b0", "10", 100000},  // letters and the minus sign cannot be typed
        {"1.5", "15", 150000},    // '.' is not this system's separator
    };
    // Each case gets a fresh request and a fresh dialog, so the typed text never builds on the
    // previous case.
    for (const Case& c : cases) {
        openAdd(1);
        TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
        d.show();
        QTest::keyClicks(d.sumEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(d.sumEdit()->text(), QString::fromUtf8(c.shown)) << c.typed;
        ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.typed;
        ASSERT_TRUE(d.answer()) << c.typed;
        // Raw sums are in ten-thousandths: "2,125" rounds to 2.13, which gives 21300.
        EXPECT_EQ(d.answer()->expense.DlgSum.raw(), c.raw) << c.typed;
    }
    // No case may produce a message; every sum shown was taken.
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(EntryDialogsTest, AProblemKeepsTheDialogOpen) {
    openAdd(1);
    {
        TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
        d.show();
        // An empty field and then "0" each give the same message, which is why it is expected
        // twice.
        ok(d);  // nothing typed
        d.sumEdit()->setText(QStringLiteral("0"));
        // Return pressed in the info field still goes to confirmation.
        QTest::keyClick(d.infoEdit(), Qt::Key_Return);  // Enter anywhere is "Выбор"
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(w.ui.messageTexts(), (QStringList{"Сумма не задана!", "Сумма не задана!"}));
        EXPECT_EQ(w.ui.messages().front().caption, QStringLiteral("Ошибка"));
        QTest::keyClick(d.sumEdit(), Qt::Key_Escape);  // "Отказ"
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        // A rejected dialog gives no answer.
        EXPECT_FALSE(d.answer());
    }
    // A user whose only account is not active has no account to pay from.
    w.ui.clearRecords();
    InactiveAccounts marks(db);
    marks.NACountList() = QStringList{"6|1"};
    marks.SetNACount();
    openAdd(3);
    // The inactive-account marks are passed as the last argument, so the dialog leaves user 3's
    // only account out.
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock, nullptr, &marks);
    d.show();
    QTest::keyClicks(d.sumEdit(), "15");
    ok(d);
    EXPECT_EQ(w.ui.messageTexts(), QStringList{"У этого пользователя нет счетов!"});
    EXPECT_TRUE(d.isVisible());
    // A refusal does not clear the typed sum.
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("15"));  // nothing typed is lost
}

// Sums the dialogs cannot take keep them open with a message, and what was
// typed stays in the field.
TEST_F(EntryDialogsTest, SumsBeyondTheRangeOrBelowZeroKeepTheDialogOpen) {
    // %1 is filled with the exact text from the field, so the message shows what the user typed.
    const QString beyond = QStringLiteral(
        "Сумма \"%1\" вне допустимого диапазона: по модулю не более 100 000 000 "
        "000 000.");
    struct Case {
        const char* text;
        bool typed;  // typed key by key, or set whole (a prefill, past the key filter)
        QString message;
    };
    const Case cases[] = {
        {"100000000000001", true, beyond.arg("100000000000001")},
        {"99999999999999999999", true, beyond.arg("99999999999999999999")},
        {"-5", false, QStringLiteral("Сумма не может быть отрицательной!")},
    };
    for (const Case& c : cases) {
        // Both dialogs must refuse each of these sums in the same way.
        for (bool income : {false, true}) {
            w.ui.clearRecords();
            openAdd(1);
            std::unique_ptr<EntryDialog> d;
            if (income) {
                d = std::make_unique<TfmSelInData>(w.s().db, w.s().ui, in, w.s().formats,
                                                   w.s().clock);
            } else {
                d = std::make_unique<TfmSelOutData>(w.s().db, w.s().ui, out, w.s().formats,
                                                    w.s().clock);
            }
            d->show();
            // The sum field is looked up by object name, so one piece of code serves both dialog
            // types through the base pointer.
            QLineEdit* sum = child<QLineEdit>(d.get(), "eSumm");
            if (c.typed) {
                QTest::keyClicks(sum, c.text);
            } else {
                // The minus sign cannot be typed, so "-5" is set directly, as a prefilled value
                // would be.
                sum->setText(QString::fromUtf8(c.text));
            }
            child<QPushButton>(d.get(), "bOK")->click();
            EXPECT_EQ(w.ui.messageTexts(), QStringList{c.message}) << c.text;
            EXPECT_EQ(w.ui.messages().at(0).caption, QStringLiteral("Ошибка"));
            EXPECT_TRUE(d->isVisible()) << c.text;
            if (income) {
                // answer() is reached through the concrete type because each dialog has its own
                // result type.
                EXPECT_FALSE(static_cast<TfmSelInData&>(*d).answer()) << c.text;
            } else {
                EXPECT_FALSE(static_cast<TfmSelOutData&>(*d).answer()) << c.text;
            }
            EXPECT_EQ(sum->text(), QString::fromUtf8(c.text));
        }
    }
    // At the bound itself the sum is taken.
    w.ui.clearRecords();
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    // 100 000 000 000 000 is exactly the upper bound, and it equals
    // Money::fromUnits(Money::kMaxUnits).
    QTest::keyClicks(d.sumEdit(), "100000000000000");
    ok(d);
    EXPECT_TRUE(w.ui.messages().empty());
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->expense.DlgSum, Money::fromUnits(Money::kMaxUnits));
}

// The calculator button reads the field as a typed sum: one beyond the range
// is refused before the calculator opens.
TEST_F(EntryDialogsTest, TheCalculatorButtonRefusesASumBeyondTheRange) {
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    // Ten times the bound, typed by keys.
    QTest::keyClicks(d.sumEdit(), "1000000000000000");
    child<QToolButton>(&d, "sbCalc")->click();
    // The calculator dialog was never run: the range check comes before it.
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Сумма \"1000000000000000\" вне допустимого диапазона: "
                                         "по модулю не более 100 000 000 000 000.")});
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("1000000000000000"));
}

// "<Расчет>" over a dollar account whose balance times its rate is beyond
// the range: the error handler reports it and the total field stays empty.
TEST_F(EntryDialogsTest, TheAccountsTotalBeyondTheRangeIsReported) {
    Table& c = db.tbCounts();
    // Account 3's balance is set to the largest sum allowed, so converting it at its rate goes
    // past the range.
    c.setValue(change.op(), *c.findCode(3), F::Counts::Sum, Money::fromUnits(Money::kMaxUnits));
    ASSERT_TRUE(change.commit());
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    const QStringList shown =
        test::answerMessageBoxes([&] { child<QToolButton>(&d, "sbSumOst")->click(); });
    // The message is the shared range text with an error prefix.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ошибка: ") + moneyRangeMessage()});
    EXPECT_TRUE(child<QLineEdit>(&d, "eSumOst")->text().isEmpty());
}

TEST_F(EntryDialogsTest, TabLeavesTheSumFieldAndAPastedSumIsTaken) {
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    // The dialog is made the active window so that focus, and with it the paste shortcut, works
    // under the test.
    QApplication::setActiveWindow(&d);
    d.sumEdit()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("42,5"));
    QTest::keySequence(d.sumEdit(), QKeySequence::Paste);
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("42,5"));
    // Tab moves focus on rather than putting a tab character into the sum.
    QTest::keyClick(d.sumEdit(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), d.sumEdit());
    ok(d);
    ASSERT_TRUE(d.answer());
    // "42,5" is 42.5, which gives 425000 ten-thousandths.
    EXPECT_EQ(d.answer()->expense.DlgSum.raw(), 425000);
}

TEST_F(EntryDialogsTest, QuickSearchAndTab) {
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Расходы (добавление)"));
    // typeText is needed for Cyrillic. Mixed case still finds category 2, so the quick search
    // ignores letter case.
    typeText(d.categoryFind(), QStringLiteral("тРА"));
    TableView& cats = d.entry().categories();
    EXPECT_EQ(cats.table().intOr(*cats.currentRow(), F::Cat::Code, 0), 2);
    // Choosing a category filters the subcategory grid to that category's own subcategories.
    EXPECT_EQ(d.subcategoryGrid()->model()->rowCount(), 4);  // Транспорт's own

    d.categoryFind()->setFocus();
    // Tab from the category search lands on the subcategory search.
    QTest::keyClick(d.categoryFind(), Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.subcategoryFind());
    typeText(d.subcategoryFind(), QStringLiteral("так"));
    QTest::keyClicks(d.sumEdit(), "99");
    ok(d);
    ASSERT_TRUE(d.answer());
    const ExpenseEntryResult& r = *d.answer();
    EXPECT_EQ(r.expense.DlgCat, 2);
    EXPECT_EQ(r.expense.DlgUnCat, 7);
    EXPECT_EQ(r.expense.DlgCount, 1);  // Андрей's default account
    EXPECT_EQ(r.expense.DlgUser, 1);
    EXPECT_EQ(r.expense.DlgSum, Money::fromUnits(99));
    // No date was set, so this is the date the dialog starts with.
    EXPECT_EQ(r.expense.DlgDate, QDate(2013, 3, 15));
    // The answer also reports the last category and subcategory chosen.
    EXPECT_EQ(r.LastCatCode, 2);
    EXPECT_EQ(r.LastUnCatCode, 7);
}

// Clearing a quick-search field is a search for the empty text, which
// every name begins with: the first category (subcategory) becomes current.
TEST_F(EntryDialogsTest, ClearingAQuickSearchShowsTheFirstCategory) {
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    TableView& cats = d.entry().categories();
    TableView& subs = d.entry().subcategories();
    typeText(d.categoryFind(), QStringLiteral("тра"));
    ASSERT_EQ(cats.table().intOr(*cats.currentRow(), F::Cat::Code, 0), 2);
    typeText(d.subcategoryFind(), QStringLiteral("так"));
    ASSERT_EQ(subs.table().intOr(*subs.currentRow(), F::UnCat::Code, 0), 7);
    // Selecting all and pressing Backspace empties the field by a real edit, so the search runs
    // for the empty text.
    d.subcategoryFind()->selectAll();
    QTest::keyClick(d.subcategoryFind(), Qt::Key_Backspace);
    EXPECT_EQ(subs.currentIndex(), 0);
    d.categoryFind()->selectAll();
    QTest::keyClick(d.categoryFind(), Qt::Key_Backspace);
    EXPECT_TRUE(d.categoryFind()->text().isEmpty());
    EXPECT_EQ(cats.table().intOr(*cats.currentRow(), F::Cat::Code, 0), 1);
    // The category rule ran: the subcategories are the first category's.
    int own = 0;
    // The expected row count is taken from the table itself: every subcategory whose category is
    // 1.
    for (Row r : db.tbUnCat().allRows())
        own += db.tbUnCat().intOr(r, F::UnCat::Cat, 0) == 1;
    EXPECT_EQ(d.subcategoryGrid()->model()->rowCount(), own);
    QTest::keyClicks(d.sumEdit(), "10");
    ok(d);
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->expense.DlgCat, 1);
}

// The income dialog opens on the user's default account, even when the
// source current at opening has another account remembered; choosing a
// source proposes its remembered account.
TEST_F(EntryDialogsTest, TheIncomeDialogOpensOnTheDefaultAccount) {
    // mem.lst pairs the source name with the account remembered for it, here account 5.
    writeTextLines(w.dataPath() + "mem.lst", {"Зарплата", "5"});
    openAdd(2);  // Марина: accounts 4 (default) and 5
    TfmSelInData d(w.s().db, w.s().ui, in, w.s().formats, w.s().clock);
    d.show();
    TableView& sources = d.entry().sources();
    TableView& accounts = d.entry().accounts();
    ASSERT_EQ(sources.table().intOr(*sources.currentRow(), F::InData::Code, 0), 1);  // "Зарплата"
    EXPECT_EQ(accounts.table().intOr(*accounts.currentRow(), F::Counts::Code, 0), 4);
    // cbMain is checked because the account shown is the user's default.
    EXPECT_TRUE(child<QCheckBox>(&d, "cbMain")->isChecked());
    QTest::keyClicks(d.sumEdit(), "100");
    ok(d);
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->income.DlgCount, 4);

    // Choosing "Подработка" and "Зарплата" again (the confirm above
    // remembered 4 for "Зарплата").
    writeTextLines(w.dataPath() + "mem.lst", {"Зарплата", "5"});
    openAdd(2);
    TfmSelInData again(w.s().db, w.s().ui, in, w.s().formats, w.s().clock);
    again.show();
    TableView& src = again.entry().sources();
    TableView& acc = again.entry().accounts();
    // Switching to source 3 and back to source 1 makes the source-change rule run, and that rule
    // proposes the remembered account.
    src.setCurrentRow(*src.table().findCode(3));
    src.setCurrentRow(*src.table().findCode(1));
    EXPECT_EQ(acc.table().intOr(*acc.currentRow(), F::Counts::Code, 0), 5);
}

TEST_F(EntryDialogsTest, EditModeKeepsTheUserAndTheAccount) {
    openEdit();
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Расходы (редактирование)"));
    // In edit mode the account cannot be changed and no other user can be chosen; the user is
    // shown as a label.
    EXPECT_FALSE(d.accountGroup()->isEnabled());
    EXPECT_TRUE(child<QLabel>(&d, "l1")->isHidden());
    EXPECT_TRUE(d.userChoice()->isHidden());
    EXPECT_EQ(child<QLabel>(&d, "pUserText")->text(), QStringLiteral("Пользователь: Андрей"));
    // A whole sum is shown without a fraction.
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("250"));
    EXPECT_EQ(d.infoEdit()->text(), QStringLiteral("такси"));
    EXPECT_EQ(d.dateEdit()->date(), QDate(2013, 2, 10));
    d.sumEdit()->clear();
    QTest::keyClicks(d.sumEdit(), "300");
    ok(d);
    ASSERT_TRUE(d.answer());
    // Account and subcategory come from the record unchanged; only the sum was edited.
    EXPECT_EQ(d.answer()->expense.DlgCount, 2);
    EXPECT_EQ(d.answer()->expense.DlgUnCat, 7);
    EXPECT_EQ(d.answer()->expense.DlgSum, Money::fromUnits(300));
    EXPECT_EQ(d.answer()->expense.DlgInfo, QStringLiteral("такси"));
}

TEST_F(EntryDialogsTest, TheCalculatorButton) {
    openAdd(1);
    TfmSelOutData d(w.s().db, w.s().ui, out, w.s().formats, w.s().clock);
    d.show();
    // The handler stands in for the calculator. It checks that the request carries the typed sum
    // and returns 3005000 ten-thousandths.
    w.ui.onDialog<CalcRequest>([](const CalcRequest& r) {
        EXPECT_EQ(r.DlgSum, Money::fromUnits(100));
        return CalcResult{Money::fromRaw(3005000)};  // 300.5
    });
    QTest::keyClicks(d.sumEdit(), "100");
    child<QToolButton>(&d, "sbCalc")->click();
    // The result is written back with the system's decimal comma.
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("300,5"));
    // A cancelled calculator leaves the number: an empty field then shows 0.
    d.sumEdit()->clear();
    // A nullopt answer is a cancelled calculator. The empty field was passed as 0, and that 0 is
    // written back.
    w.ui.answerDialog<CalcRequest>(std::nullopt);
    child<QToolButton>(&d, "sbCalc")->click();
    EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("0"));
}

TEST_F(EntryDialogsTest, TfmSelInData) {
    openAdd(1);
    {
        TfmSelInData d(w.s().db, w.s().ui, in, w.s().formats, w.s().clock);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Поступление (добавление)"));
        EXPECT_EQ(d.sourceGrid()->objectName(), QStringLiteral("grdInData"));
        QTest::keyClicks(d.sumEdit(), "5000");
        // Enter pressed in the sum field confirms the income dialog as well.
        QTest::keyClick(d.sumEdit(), Qt::Key_Enter);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        ASSERT_TRUE(d.answer());
        // With nothing chosen, the answer carries source 1 and the user's default account 1.
        EXPECT_EQ(d.answer()->income.DlgInData, 1);
        EXPECT_EQ(d.answer()->income.DlgCount, 1);
        EXPECT_EQ(d.answer()->income.DlgSum, Money::fromUnits(5000));
    }
    openEdit();
    {
        TfmSelInData d(w.s().db, w.s().ui, in, w.s().formats, w.s().clock);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Поступление (редактирование)"));
        EXPECT_FALSE(d.accountGroup()->isEnabled());
        ok(d);
        ASSERT_TRUE(d.answer());
        EXPECT_EQ(d.answer()->income.DlgCount, 2);
        // In edit mode the source and the account come from the stored record.
        EXPECT_EQ(d.answer()->income.DlgInData, 3);
    }
    // Without any income source nothing can be confirmed.
    Table& sources = db.tbInData();
    // Every income source is removed and committed before the last dialog opens.
    for (Row r : sources.allRows())
        sources.remove(change.op(), r);
    ASSERT_TRUE(change.commit());
    openAdd(1);
    TfmSelInData d(w.s().db, w.s().ui, in, w.s().formats, w.s().clock);
    d.show();
    QTest::keyClicks(d.sumEdit(), "10");
    ok(d);
    // A valid sum is not enough: with no source, confirmation is refused and the dialog stays
    // open.
    EXPECT_EQ(w.ui.messageTexts(), QStringList{"Не указан источник дохода!"});
    EXPECT_TRUE(d.isVisible());
}

}  // namespace
}  // namespace velmara
