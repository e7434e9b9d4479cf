// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer dialog TfmCountOff, the account choice TfmSelInCount and the
// history TfmOutHistory driven through their controls, and the transfer of
// the accounts page in the real main window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "accounts/inactive_accounts.h"
#include "accounts/transfer.h"
#include "accounts/ui/account_choice_dialog.h"
#include "accounts/ui/transfer_dialog.h"
#include "accounts/ui/transfer_history_dialog.h"
#include "app/ui/main_form.h"
#include "calculator/calculator.h"
#include "common/text_file.h"
#include "common/tips_request.h"
#include "store/ui/data_grid.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

// Chooses the item of a user choice whose text is `name`.
void chooseUser(QComboBox* box, const QString& name) {
    // findText gives -1 when no item has that text, so the assertion stops the helper before
    // setCurrentIndex could clear the choice, and the failure names the missing user.
    const int i = box->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    box->setCurrentIndex(i);
}

// Makes the grid line of account `code` current, as a click does.
void chooseAccount(DataGrid* grid, const Database& db, int code) {
    // The grid shows a TableView whose lines map to table rows. Each shown line is resolved
    // through rowAt to its row in the Counts table, and that row's Code is compared, with 0 when
    // the field is empty. The first match becomes the current index at column 0, which is what a
    // click on the line would set.
    TableView& v = grid->tableModel()->view();
    for (int i = 0; i < v.count(); ++i) {
        if (db.table(TableId::Counts).intOr(v.rowAt(i), F::Counts::Code, 0) == code) {
            grid->setCurrentIndex(grid->model()->index(i, 0));
            return;
        }
    }
    // Reached only when no shown line carries the code, for example an account of another user or
    // one the view filters out.
    FAIL() << "account " << code << " not shown";
}

// Display text of one grid cell. An index outside the model gives an invalid QVariant, so the
// result is then an empty string rather than a crash.
QString cell(DataGrid* grid, int line, int column) {
    return grid->model()->index(line, column).data().toString();
}

// Sample: Андрей (1) has 1 Кошелёк руб. (default), 2 Карта Сбербанка руб.,
// 3 Долларовый вклад $; Марина (2) has 4 Кошелёк (default), 5 Карта
// Тинькофф; Соня (3) has 6 Копилка.
class TransferDialogsTest : public ::testing::Test {
  protected:
    // Reads the stored Sum of the account with this code. findCode's result is dereferenced
    // without a check, so the code must exist in the sample.
    Money balance(int code) {
        return db.tbCounts().money(*db.tbCounts().findCode(code), F::Counts::Sum);
    }
    // Each test gets a fresh world with its own database and a ui recorder that collects messages
    // and answers dialog requests.
    test::TestWorld w;
    // Declared after w so it is bound only once w has opened its database; marks below depends on
    // it in turn, so this member order must stay.
    Database& db = *w.db;
    InactiveAccounts marks{db};
};

TEST_F(TransferDialogsTest, TheTransferDialogFollowsItsTwoSides) {
    marks.setMark(2, 1);  // still offered, in silver
    // An empty TransferRequest lets the dialog pick its own start: both sides on the first user
    // and on his default account.
    TfmCountOff d(db, w.ui, TransferRequest{}, w.s().formats, nullptr, &marks);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Перевод средств"));
    auto* fromUser = child<QComboBox>(&d, "lUserFrom");
    auto* toUser = child<QComboBox>(&d, "lUserTo");
    auto* from = child<DataGrid>(&d, "grdCountFrom");
    auto* to = child<DataGrid>(&d, "grdCountTo");
    auto* pInfo = child<QLabel>(&d, "pInfo");
    EXPECT_EQ(fromUser->currentText(), QStringLiteral("Андрей"));
    EXPECT_EQ(toUser->currentText(), QStringLiteral("Андрей"));
    EXPECT_EQ(child<QLineEdit>(&d, "eKurs")->text(), QStringLiteral("1"));
    // Андрей's three accounts: the source lists all of them, including the marked one.
    EXPECT_EQ(from->model()->rowCount(), 3);
    EXPECT_EQ(from->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
              QColor(192, 192, 192));
    EXPECT_FALSE(from->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    // The rate question names the currency of the target and then that of the source; both start
    // on a rouble account, so both words are "руб.".
    EXPECT_EQ(pInfo->text(), QStringLiteral("Сколько руб. стоит один руб."));

    // The target side moves alone; the question follows both sides.
    chooseAccount(to, db, 3);
    EXPECT_EQ(pInfo->text(), QStringLiteral("Сколько руб. стоит один $"));
    EXPECT_EQ(pInfo->toolTip(), pInfo->text());
    // Only the source side reloads: it now holds Марина's two accounts, and its current line falls
    // on her default account 4. The target keeps Андрей's three accounts and the dollar deposit.
    chooseUser(fromUser, QStringLiteral("Марина"));
    EXPECT_EQ(from->model()->rowCount(), 2);
    EXPECT_EQ(to->model()->rowCount(), 3);
    EXPECT_EQ(d.entry().source().currentCode(), 4);
    EXPECT_EQ(d.entry().target().currentCode(), 3);
    // Both chosen accounts are named in words above the sum.
    EXPECT_EQ(child<QLabel>(&d, "lFromTo")->text(),
              QStringLiteral("Со счета: Кошелёк (Марина) → На счет: Долларовый вклад (Андрей)"));

    // Only digits and the separator can be typed.
    QTest::keyClicks(child<QLineEdit>(&d, "eSumm"), "3a0-0,5");
    // The sum field's filter drops the letter and the minus and keeps digits and the comma, so
    // "3a0-0,5" becomes "300,5".
    EXPECT_EQ(child<QLineEdit>(&d, "eSumm")->text(), QStringLiteral("300,5"));
    auto* kurs = child<QLineEdit>(&d, "eKurs");
    kurs->clear();
    // A lone separator passes the key filter, so the check for a number happens only when OK is
    // pressed.
    QTest::keyClicks(kurs, ",");
    // A rate that is no number is refused and the dialog stays open.
    child<QPushButton>(&d, "bOK")->click();
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(
        w.ui.messages()[0].text.startsWith(QStringLiteral("Курс \",\" не является числом.")));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.answer());

    // Enter confirms; an empty rate is handed over as 1.
    kurs->clear();
    // Return in the rate field acts as OK. With the field empty the rate is taken as 1, so DlgText
    // carries "1", and no second message is raised.
    QTest::keyClick(kurs, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->DlgCountFrom, 4);
    EXPECT_EQ(d.answer()->DlgCountTo, 3);
    EXPECT_EQ(d.answer()->DlgTransferSum, *Money::parse(u"300,5"));
    EXPECT_EQ(d.answer()->DlgText, QStringLiteral("1"));
    EXPECT_EQ(w.ui.messages().size(), 1u);
}

TEST_F(TransferDialogsTest, TheTransferDialogsCalculatorAndCancel) {
    TfmCountOff d(db, w.ui, TransferRequest{}, w.s().formats);
    d.show();
    // The handler stands in for the calculator. The request must carry the current rate, 1 unit,
    // and the value the handler returns is written back into eKurs in the dialog's number format.
    w.ui.onDialog<CalcRequest>([](const CalcRequest& r) {
        EXPECT_EQ(r.DlgSum, Money::fromUnits(1));
        return CalcResult{*Money::parse(u"92,25")};
    });
    child<QToolButton>(&d, "sbCalcKurs")->click();
    EXPECT_EQ(child<QLineEdit>(&d, "eKurs")->text(), QStringLiteral("92,25"));
    // Escape rejects the dialog from any of its fields, and a rejected dialog leaves answer()
    // empty.
    QTest::keyClick(child<QLineEdit>(&d, "eSumm"), Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.answer());
    // Fails if the registered calculator answer was never asked for, which proves the button
    // really raised a CalcRequest.
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

TEST_F(TransferDialogsTest, TheAccountChoiceInBothModes) {
    // true selects the crediting mode, 2 is the starting user and the sum is shown unchanged in
    // eSumm; the title and the group caption follow the mode.
    TfmSelInCount put(db, w.ui, AccountChoiceRequest{true, 2, *Money::parse(u"1500,5")},
                      w.s().formats);
    put.show();
    EXPECT_EQ(put.windowTitle(), QStringLiteral("Зачисление на счет"));
    EXPECT_EQ(child<QGroupBox>(&put, "gbSumm")->title(),
              QStringLiteral("Сумма, которая зачисляется на счет: "));
    EXPECT_EQ(child<QLineEdit>(&put, "eSumm")->text(), QStringLiteral("1500,5"));
    EXPECT_EQ(child<QComboBox>(&put, "l2")->currentText(), QStringLiteral("Марина"));
    EXPECT_EQ(put.choice().side().currentCode(), 4);
    // Checked because the current account 4 is the user's default.
    EXPECT_TRUE(child<QCheckBox>(&put, "cbMain")->isChecked());
    // Another user: the accounts follow, the default one current.
    chooseUser(child<QComboBox>(&put, "l2"), QStringLiteral("Андрей"));
    EXPECT_EQ(child<DataGrid>(&put, "grdCounts")->model()->rowCount(), 3);
    // Picking the dollar account fills the rate field from that account and unchecks cbMain, since
    // 3 is not Андрей's default.
    chooseAccount(child<DataGrid>(&put, "grdCounts"), db, 3);
    EXPECT_EQ(child<QLineEdit>(&put, "eKurs")->text(), QStringLiteral("92,5"));
    EXPECT_FALSE(child<QCheckBox>(&put, "cbMain")->isChecked());
    child<QToolButton>(&put, "sbSumOst")->click();
    EXPECT_EQ(child<QLineEdit>(&put, "eSumOst")->text(), QStringLiteral("211450"));
    // The answer takes the user, the account and the sum as they stand at OK; the sum is the one
    // the request brought.
    child<QPushButton>(&put, "bOK")->click();
    ASSERT_TRUE(put.answer());
    EXPECT_EQ(put.answer()->DlgUser, 1);
    EXPECT_EQ(put.answer()->DlgCount, 3);
    EXPECT_EQ(put.answer()->DlgSum, *Money::parse(u"1500,5"));

    // false selects the debit mode; an empty Money is shown as "0".
    TfmSelInCount take(db, w.ui, AccountChoiceRequest{false, 1, Money()}, w.s().formats);
    take.show();
    EXPECT_EQ(take.windowTitle(), QStringLiteral("Списание со счета"));
    EXPECT_EQ(child<QGroupBox>(&take, "gbSumm")->title(),
              QStringLiteral("Сумма, которая списывается со счета: "));
    auto* sum = child<QLineEdit>(&take, "eSumm");
    EXPECT_EQ(sum->text(), QStringLiteral("0"));
    // A zero sum is refused with its own message before any number check, and the dialog stays
    // open.
    QTest::keyClick(sum, Qt::Key_Return);
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Сумма не задана!")});
    EXPECT_TRUE(take.isVisible());
    sum->clear();
    QTest::keyClicks(sum, "12,,5");  // the second separator is typed too
    child<QPushButton>(&take, "bOK")->click();
    // The not-a-number message quotes the typed text as it stands.
    EXPECT_EQ(w.ui.messageTexts().last(), QStringLiteral("\"12,,5\" не является числом."));
    EXPECT_TRUE(take.isVisible());
    child<QPushButton>(&take, "bCancel")->click();
    EXPECT_FALSE(take.answer());
}

TEST_F(TransferDialogsTest, TheHistoryShowsTheLogOldestFirst) {
    {
        // Built with no countout.txt yet, so the list is empty; the scope destroys this dialog
        // before the log is written.
        TfmOutHistory empty(db, TransferHistoryRequest{});
        EXPECT_EQ(empty.windowTitle(), QStringLiteral("История переводов"));
        EXPECT_EQ(child<QListWidget>(&empty, "lbHistory")->count(), 0);
    }
    // Three lines go to the log file, the first of them empty.
    ASSERT_TRUE(appendTextLines(w.dataPath() + "countout.txt",
                                {QString(), QStringLiteral("первый"), QStringLiteral("второй")}));
    TfmOutHistory h(db, TransferHistoryRequest{});
    auto* list = child<QListWidget>(&h, "lbHistory");
    // Every file line becomes one item in file order, the empty one too, so the two texts sit at
    // positions 1 and 2.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("первый"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("второй"));
    h.show();
    child<QPushButton>(&h, "bClose")->click();
    EXPECT_FALSE(h.isVisible());
}

// The main window as main() makes it: the accounts page's sbCountOff with
// the real transfer dialog, then mnCountHistory with the real history.
TEST(TransferMainWindowTest, TransferFromTheAccountsPage) {
    test::TestWorld w(QDate(2013, 3, 15), false);
    // Answers the tips window that the start would show, so start-up does not wait on it.
    w.ui.onShown<TipsRequest>([] {}, true);
    TMainForm f(w.s());
    f.show();
    // Runs the start steps that follow the first show; their reminders are then wiped from the
    // recorder so later checks see only this test's messages.
    f.deferredStart();
    w.ui.clearRecords();  // the reminders due at start
    Database& db = *w.db;
    f.findChild<QToolButton*>(QStringLiteral("pl4"))->click();
    auto* grid = f.findChild<DataGrid*>(QStringLiteral("grdCounts"));
    ASSERT_TRUE(grid);
    // Column 2 of the first line is the balance of Андрей's wallet, account 1, before the
    // transfer.
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("8500"));

    // 3000 from Андрей's wallet to the dollar deposit at 30.
    w.ui.onDialog<TransferRequest>([&](const TransferRequest& r) {
        TfmCountOff d(db, w.ui, r, w.s().formats);
        d.show();
        chooseAccount(child<DataGrid>(&d, "grdCountTo"), db, 3);
        QTest::keyClicks(child<QLineEdit>(&d, "eSumm"), "3000");
        auto* kurs = child<QLineEdit>(&d, "eKurs");
        kurs->clear();
        QTest::keyClicks(kurs, "30");
        child<QPushButton>(&d, "bOK")->click();
        return d.answer();
    });
    // No message is raised, the wallet loses exactly the 3000 typed (8500 → 5500) and the dollar
    // account is credited; the grid shows both at once, without a reload.
    child<QToolButton>(&f, "sbCountOff")->click();
    EXPECT_TRUE(w.ui.messages().empty());
    EXPECT_EQ(db.tbCounts().money(*db.tbCounts().findCode(1), F::Counts::Sum),
              Money::fromUnits(5500));
    EXPECT_EQ(db.tbCounts().money(*db.tbCounts().findCode(3), F::Counts::Sum),
              Money::fromUnits(1600));
    // The page shows the new balances at once.
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("5500"));
    EXPECT_EQ(cell(grid, 2, 2), QStringLiteral("1600"));

    w.ui.onDialog<TransferHistoryRequest>([&](const TransferHistoryRequest& r) {
        TfmOutHistory h(db, r);
        auto* list = child<QListWidget>(&h, "lbHistory");
        EXPECT_EQ(list->count(), 5);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("Счет источник: Кошелёк (5500) [user: 1]"));
        EXPECT_EQ(list->item(4)->text(), QStringLiteral("Сумма: 3000"));
        return h.answer();
    });
    child<QAction>(&f, "mnCountHistory")->trigger();
    EXPECT_TRUE(w.ui.allAnswersUsed());
    // Reopening reads the files anew, so the new balance was written to disk and not only kept in
    // memory.
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(3), F::Counts::Sum),
              Money::fromUnits(1600));
}

}  // namespace
}  // namespace velmara
