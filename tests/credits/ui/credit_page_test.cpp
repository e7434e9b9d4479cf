// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Кредит/Долги" in the real main window and the two credit
// dialogs, driven through their named controls; the account choice and the
// expense question are scripted.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "accounts/account_choice_request.h"
#include "app/ui/main_form.h"
#include "app/ui/services.h"
#include "calculator/calculator.h"
#include "common/tips_request.h"
#include "credits/credit_requests.h"
#include "credits/credits.h"
#include "credits/ui/credit_dialog.h"
#include "credits/ui/credit_page.h"
#include "credits/ui/debt_returned_box.h"
#include "credits/ui/repayment_dialog.h"
#include "ledger/entry_requests.h"
#include "ledger/ui/expense_dialog.h"
#include "store/ui/data_grid.h"
#include "support/changes.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

QToolButton* navButton(QObject* page, const char* navigator, const char* name) {
    return child<QToolButton>(child<QWidget>(page, navigator), name);
}

class CreditPageTest : public ::testing::Test {
  protected:
    CreditPageTest() : w(QDate(2013, 3, 15), false) {
        w.ui.onShown<TipsRequest>([] {}, true);
    }

    // The next credit dialog is the real one, driven by `drive`.
    void throughCreditDialog(std::function<void(TfmAddCredit&)> drive) {
        w.ui.onDialog<CreditDialogRequest>([this, drive](const CreditDialogRequest& r) {
            TfmAddCredit d(*w.db, w.ui, w.s().formats, w.clock, r);
            d.show();
            drive(d);
            return d.answer();
        });
    }
    void throughRepaymentDialog(std::function<void(TfmCreditList&)> drive) {
        w.ui.onDialog<RepaymentRequest>([this, drive](const RepaymentRequest& r) {
            TfmCreditList d(w.ui, w.s().formats, r);
            d.show();
            drive(d);
            return d.answer();
        });
    }
    Money balance(int account) {
        return w.db->tbCounts().money(*w.db->tbCounts().findCode(account), F::Counts::Sum);
    }

    test::TestWorld w;
};

TEST_F(CreditPageTest, ACreditAndALoanKeptThroughThePageOfTheMainWindow) {
    TMainForm f(w.s());
    f.show();
    f.deferredStart();
    // Pressing pl3 switches the main window to the credit page, so that page must be visible
    // before any of its controls are used.
    child<QToolButton>(&f, "pl3")->click();
    auto* page = child<CreditPage>(&f, "tsCredit");
    ASSERT_TRUE(page->isVisible());
    auto* grid = child<DataGrid>(page, "grdCredit");
    // A fresh world has no credits. Both users' credits are listed (cbAllCredit) and repaid ones
    // are not hidden (cbNoCredit).
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(child<QCheckBox>(page, "cbAllCredit")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(page, "cbNoCredit")->isChecked());

    // A credit typed into the real dialog: the monthly payment is rounded.
    throughCreditDialog([](TfmAddCredit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Кредит/долг (добавление)"));
        // The sum and month fields are cleared first because the dialog fills them with a default,
        // and keyClicks would append to it.
        child<QLineEdit>(&d, "eRecName")->setText(QStringLiteral("Телевизор"));
        child<QLineEdit>(&d, "eSum2")->clear();
        // The comma is the decimal separator. The fourth decimal is kept in the record, and only
        // the page's display rounds it to 1500,46.
        QTest::keyClicks(child<QLineEdit>(&d, "eSum2"), "1500,456");
        child<QLineEdit>(&d, "eMonthCount")->clear();
        QTest::keyClicks(child<QLineEdit>(&d, "eMonthCount"), "2");
        // The credit date is the day before today (15.03.2013), so the next payment is already due
        // when the row is drawn.
        child<QDateEdit>(&d, "crDate")->setDate(QDate(2013, 3, 14));
        // BitBtn1 is the accept button. The dialog closes as Accepted, and answer() hands its
        // values back through the handler.
        child<QPushButton>(&d, "BitBtn1")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // The queued handler runs only when the page asks for a credit dialog, and the insert button
    // of the credit navigator is what asks.
    navButton(page, "DBNavigatorCredit", "nbInsert")->click();
    // Grid columns used here: 0 is the name, 1 is the owner's name (the current user's), 3 is the
    // next payment date and 4 is the months left.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QModelIndex row0 = grid->model()->index(0, 0);
    EXPECT_EQ(row0.data().toString(), QStringLiteral("Телевизор"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Андрей"));
    EXPECT_EQ(grid->model()->index(0, 4).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(
        child<QLabel>(page, "pcr")->text(),
        QStringLiteral(" Это кредит. Ежемесячная сумма: 1500,46. Осталось выплачивать: 2 мес."));
    // The next payment was yesterday: the row is red, the text not bold.
    EXPECT_EQ(row0.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(row0.data(Qt::FontRole).value<QFont>().bold());

    // A repayment through the real dialog, not booked as an expense.
    throughRepaymentDialog([](TfmCreditList& d) {
        // For a credit, the title reads as a credit repayment, the label shows the record name,
        // and the first-payment label stays hidden.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Погашение кредита"));
        EXPECT_EQ(child<QLabel>(&d, "pInfo")->text(), QStringLiteral("Телевизор"));
        EXPECT_FALSE(child<QLabel>(&d, "lfirst")->isVisible());
        // The sum field starts at the monthly payment rounded to two places. Return in it accepts
        // the dialog like the OK button.
        EXPECT_EQ(child<QLineEdit>(&d, "eSumDolg")->text(), QStringLiteral("1500,46"));
        QTest::keyClick(child<QLineEdit>(&d, "eSumDolg"), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // The question whether to book the repayment as an expense is answered No. It is queued before
    // the click that makes the code ask it.
    w.ui.answerNo();
    navButton(page, "DBNavigatorCrList", "nbInsert")->click();
    auto* repayments = child<DataGrid>(page, "DBGrid1");
    ASSERT_EQ(repayments->model()->rowCount(), 1);
    // The repayment is dated today.
    EXPECT_EQ(repayments->model()->index(0, 0).data().toString(), QStringLiteral("15.03.2013"));
    EXPECT_EQ(child<QLabel>(page, "pCrListSum")->text(), QStringLiteral("  Итого: 1500,46"));
    // One paid month moves the next date a month on (14.03 to 14.04) and drops months left from 2
    // to 1. The row is then no longer overdue and loses its background.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("14.04.2013"));
    EXPECT_EQ(grid->model()->index(0, 4).data().toString(), QStringLiteral("1"));
    EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    // A debt, bold, with its money on the account chosen.
    throughCreditDialog([](TfmAddCredit& d) {
        // Choosing the debt type switches pCredit to tab 1. Trying to go back to tab 0 by hand is
        // undone.
        child<QRadioButton>(&d, "rbDolg")->click();
        EXPECT_EQ(child<QTabWidget>(&d, "pCredit")->currentIndex(), 1);
        child<QTabWidget>(&d, "pCredit")->setCurrentIndex(0);  // the tab follows the type
        EXPECT_EQ(child<QTabWidget>(&d, "pCredit")->currentIndex(), 1);
        child<QLineEdit>(&d, "eRecName")->setText(QStringLiteral("Соседу"));
        QTest::keyClicks(child<QLineEdit>(&d, "eSumDolg"), "8x00");  // the letter is dropped
        child<QPushButton>(&d, "BitBtn1")->click();
    });
    // This is account 2's balance before the debt is booked. The debt's money is expected to land
    // there.
    const Money before = balance(2);
    // The scripted account choice carries 800 and account 2. The balance check below shows account
    // 2 gaining exactly 800.
    w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, Money::fromUnits(800), 2});
    navButton(page, "DBNavigatorCredit", "nbInsert")->click();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The debt is the second row. Unlike the credit, it is drawn bold, and the info label shows
    // the debt sum instead of a monthly one.
    EXPECT_TRUE(grid->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(child<QLabel>(page, "pcr")->text(),
              QStringLiteral(" Это долг (я должен). Сумма долга: 800"));
    EXPECT_EQ(balance(2), before + Money::fromUnits(800));

    // Hiding the repaid ones: the credit paid off with its last month goes.
    page->creditView().first();
    // bOK accepts the prefilled monthly sum, which pays the credit's last remaining month.
    throughRepaymentDialog([](TfmCreditList& d) { child<QPushButton>(&d, "bOK")->click(); });
    w.ui.answerNo();
    navButton(page, "DBNavigatorCrList", "nbInsert")->click();
    EXPECT_EQ(child<QLabel>(page, "pcr")->text(), QStringLiteral(" Этот кредит уже погашен."));
    // A repaid credit is reported as such in the info label, and its row text turns grey.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0x80, 0x80, 0x80));
    // Checking cbNoCredit hides the repaid credit, so only the debt stays listed. The choice is
    // also stored in the options.
    child<QCheckBox>(page, "cbNoCredit")->click();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(w.s().options.cbNoCredit);
    // Another part asks for the repaid credit: the filter gives way.
    page->showCode(1);
    // showCode makes the repaid credit current even though the filter hid it. It unchecks the box
    // on screen, while the stored option stays set.
    EXPECT_EQ(page->creditView().currentCode(), 1);
    EXPECT_FALSE(child<QCheckBox>(page, "cbNoCredit")->isChecked());
    EXPECT_TRUE(w.s().options.cbNoCredit);  // the person's choice is what is kept

    // Lending 300 from account 1.
    const Money wallet = balance(1);
    // The scripted account choice carries 300 and account 1. SpeedButton49 adds the loan to
    // grdDolg, and account 1 loses the 300.
    w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, Money::fromUnits(300), 1});
    child<QToolButton>(page, "SpeedButton49")->click();
    auto* loans = child<DataGrid>(page, "grdDolg");
    ASSERT_EQ(loans->model()->rowCount(), 1);
    // Column 5 is the sum still owed. The due date in column 3 defaults to a month after today.
    EXPECT_EQ(loans->model()->index(0, 5).data().toString(), QStringLiteral("300"));
    EXPECT_EQ(loans->model()->index(0, 3).data().toString(), QStringLiteral("15.04.2013"));
    EXPECT_EQ(balance(1), wallet - Money::fromUnits(300));
    // 100 of it came back onto account 1.
    w.ui.answerDialog<DebtReturnedRequest>(DebtReturnedResult{false});
    w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, Money::fromUnits(100), 1});
    child<QToolButton>(page, "SpeedButton50")->click();
    EXPECT_EQ(loans->model()->index(0, 5).data().toString(), QStringLiteral("200"));
    EXPECT_EQ(balance(1), wallet - Money::fromUnits(200));
    // Not back by its day: red from the day after, the selected row in blue.
    EXPECT_FALSE(loans->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    // Overdue colours follow the clock's today. Moving it one day past the due date is enough,
    // with no other action on the page.
    w.clock.setToday(QDate(2013, 4, 16));
    EXPECT_EQ(loans->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(),
              QColor(255, 0, 0));
    EXPECT_EQ(loans->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(),
              QColor(0, 0, 255));
    w.clock.setToday(QDate(2013, 3, 15));
    // Every queued answer must have been asked for. A leftover one means an expected dialog or
    // question never came.
    EXPECT_TRUE(w.ui.allAnswersUsed());
    f.close();

    // After the close and a restart everything is there.
    auto again = w.reopen();
    EXPECT_EQ(again->tbCredit().liveCount(), 2);
    EXPECT_EQ(again->tbCrList().liveCount(), 2);
    EXPECT_EQ(again->tbIC().liveCount(), 1);
    // The debt's 800 is still on account 2 after the restart.
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(2), F::Counts::Sum),
              before + Money::fromUnits(800));
}

// The dialog is built directly from an add request for user 2, without any page.
TEST_F(CreditPageTest, TheCreditDialogRefusesBadInputAndStaysOpen) {
    // The users must be loaded before the dialog can show the owner's name in l2.
    ASSERT_TRUE(w.db->loadAll());
    CreditDialogRequest add;
    add.DlgUser = 2;
    TfmAddCredit d(*w.db, w.ui, w.s().formats, w.clock, add);
    d.show();
    EXPECT_EQ(child<QComboBox>(&d, "l2")->currentText(), QStringLiteral("Марина"));
    EXPECT_EQ(child<QLineEdit>(&d, "eSum1")->text(), QStringLiteral("0"));
    // Both the credit date and the debt date default to a month after today, 15.04.2013.
    EXPECT_EQ(child<QDateEdit>(&d, "crDate")->date(), QDate(2013, 4, 15));
    EXPECT_EQ(child<QDateEdit>(&d, "dDolg")->date(), QDate(2013, 4, 15));
    QTest::keyClicks(child<QLineEdit>(&d, "eSum2"), ",5,");  // "0,5," - two separators
    // The month field drops the letter and appends the digit to its prefilled 0, giving "03".
    QTest::keyClicks(child<QLineEdit>(&d, "eMonthCount"), "a3");
    EXPECT_EQ(child<QLineEdit>(&d, "eMonthCount")->text(), QStringLiteral("03"));
    // Return in the empty name field tries to accept. The name is checked before the sum, so only
    // the name's message appears.
    QTest::keyClick(child<QLineEdit>(&d, "eRecName"), Qt::Key_Return);
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].text, QStringLiteral("Наименование записи не задано!"));
    child<QLineEdit>(&d, "eRecName")->setText(QStringLiteral("Ноутбук"));
    // With a name set, the sum "0,5," is refused as not a number. The dialog stays open with no
    // answer.
    child<QPushButton>(&d, "BitBtn1")->click();
    ASSERT_EQ(w.ui.messages().size(), 2u);
    EXPECT_EQ(w.ui.messages()[1].text, QStringLiteral("\"0,5,\" не является числом."));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.answer());
    // The close box is a cancel.
    d.close();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.answer());
    // No credit record was written.
    EXPECT_EQ(w.db->tbCredit().liveCount(), 0);
}

TEST_F(CreditPageTest, TheEditModeShowsTheRecordAndLocksTypeAndOwner) {
    ASSERT_TRUE(w.db->loadAll());
    CreditDialogRequest edit;
    edit.EditMode = true;
    edit.DlgUser = 2;
    edit.DlgText = QStringLiteral("Марина");
    edit.values.CredIsCredit = false;
    edit.values.CredName = QStringLiteral("Долг");
    // Raw 12345000 is 1234,5: the raw value counts ten-thousandths, as the sum field shows below.
    edit.values.CredDolgSum = Money::fromRaw(12345000);
    edit.values.CredMonthCount = 1;
    // For this debt, eMonthCount shows CredMonthOut (3), not CredMonthCount (1), and the answer
    // comes back with CredMonthCount 3.
    edit.values.CredMonthOut = 3;
    // CredDate appears in the Dd date edit, apart from the due date in dDolg.
    edit.values.CredDate = QDate(2013, 1, 5);
    edit.values.CredDateStart = QDate(2013, 5, 5);
    edit.values.CredDateDolg = QDate(2013, 5, 5);
    TfmAddCredit d(*w.db, w.ui, w.s().formats, w.clock, edit);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Кредит/долг (редактирование)"));
    // In edit mode the owner can't be changed. The combo is hidden and a label names the owner
    // instead.
    EXPECT_FALSE(child<QComboBox>(&d, "l2")->isVisible());
    EXPECT_EQ(child<QLabel>(&d, "lOwner")->text(), QStringLiteral("Пользователь: Марина"));
    EXPECT_TRUE(child<QRadioButton>(&d, "rbDolg")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&d, "rbCredit")->isEnabled());
    EXPECT_EQ(child<QTabWidget>(&d, "pCredit")->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(&d, "eSumDolg")->text(), QStringLiteral("1234,5"));
    EXPECT_EQ(child<QLineEdit>(&d, "eMonthCount")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QDateEdit>(&d, "Dd")->date(), QDate(2013, 1, 5));
    // A new due date is both the next payment and the debt's date.
    child<QDateEdit>(&d, "dDolg")->setDate(QDate(2013, 7, 1));
    child<QPushButton>(&d, "BitBtn1")->click();
    ASSERT_TRUE(d.answer());
    // The answer keeps the request's owner, 2.
    EXPECT_EQ(d.answer()->DlgUser, 2);
    EXPECT_EQ(d.answer()->values.CredDateStart, QDate(2013, 7, 1));
    EXPECT_EQ(d.answer()->values.CredDateDolg, QDate(2013, 7, 1));
    EXPECT_EQ(d.answer()->values.CredMonthCount, 3);
}

TEST_F(CreditPageTest, TheRepaymentDialogKeepsTheSumAsTypedAndRefusesAnEmptyOne) {
    RepaymentRequest r;
    r.PayIsCredit = false;
    r.PayName = QStringLiteral("Долг Ивану");
    // The sum field starts at PayDolgSum (600), not PaySum (1), because the request is for a debt.
    r.PayDolgSum = Money::fromUnits(600);
    r.PaySum = Money::fromUnits(1);
    r.PayDate = QDate(2013, 3, 15);
    TfmCreditList d(w.ui, w.s().formats, r);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Погашение долга"));
    auto* sum = child<QLineEdit>(&d, "eSumDolg");
    EXPECT_EQ(sum->text(), QStringLiteral("600"));
    sum->clear();
    // An empty sum is refused with a message, and the dialog stays open.
    child<QPushButton>(&d, "bOK")->click();
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].text, QStringLiteral("Сумма погашения не задана!"));
    EXPECT_TRUE(d.isVisible());
    // The calculator takes the field's number (0 when empty) and gives its result back.
    Money given = Money::fromUnits(-1);
    w.ui.onDialog<CalcRequest>([&given](const CalcRequest& c) {
        given = c.DlgSum;
        // The calculator's result, raw 1234500, is written back into the field as 123,45.
        return std::optional(CalcResult{Money::fromRaw(1234500)});
    });
    child<QToolButton>(&d, "sbCalc")->click();
    EXPECT_EQ(given, Money());
    EXPECT_EQ(sum->text(), QStringLiteral("123,45"));
    sum->clear();
    // A typed sum keeps all four decimals: 1500,456 comes back as raw 15004560, not rounded to
    // 1500,46.
    QTest::keyClicks(sum, "1500,456");
    child<QPushButton>(&d, "bOK")->click();
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(d.answer()->PaySum, Money::fromRaw(15004560));

    RepaymentRequest first;
    // With PayFirst, the first-payment label is shown and the field starts at PaySum, 5000.
    first.PayFirst = true;
    first.PaySum = Money::fromUnits(5000);
    first.PayDate = QDate(2013, 3, 15);
    TfmCreditList f(w.ui, w.s().formats, first);
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Погашение кредита"));
    EXPECT_TRUE(child<QLabel>(&f, "lfirst")->isVisible());
    EXPECT_EQ(child<QLineEdit>(&f, "eSumDolg")->text(), QStringLiteral("5000"));
    // Escape closes the dialog without an answer.
    QTest::keyClick(child<QLineEdit>(&f, "eSumDolg"), Qt::Key_Escape);
    EXPECT_FALSE(f.answer());
}

TEST_F(CreditPageTest, TheListFollowsTheUserFindsByNameAndTakesAMonthsCountTyped) {
    ASSERT_TRUE(w.db->loadAll());
    w.db->setCurrentUserCode(1);
    // Only the current user's credits are listed when cbAllCredit is off.
    w.s().options.cbAllCredit = false;
    // addFor queues the dialog answer for the given owner, then calls addCredit and dereferences
    // the returned code, so each add must succeed.
    auto addFor = [this](int owner, const QString& name) {
        CreditValues v;
        v.CredName = name;
        v.CredMonthSum = Money::fromUnits(100);
        v.CredMonthCount = 5;
        v.CredMonthOut = 5;
        v.CredDate = QDate(2013, 3, 1);
        v.CredDateStart = QDate(2013, 4, 1);
        v.CredDateDolg = QDate(2013, 4, 1);
        w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{owner, v});
        return *addCredit(*w.db, w.ui, 1);
    };
    addFor(1, QStringLiteral("Машина"));
    addFor(2, QStringLiteral("Шуба"));
    const int32_t mine = addFor(1, QStringLiteral("Дача"));
    // The page is driven without the main window: started() first, then entered().
    CreditPage page(servicesOf(w.s()));
    page.started();
    page.entered();
    auto* grid = child<DataGrid>(&page, "grdCredit");
    EXPECT_FALSE(child<QCheckBox>(&page, "cbAllCredit")->isChecked());
    // User 1 owns two of the three credits, and the last one added is current.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(page.creditView().currentCode(), mine);
    // Changing the current user filters the list again at once. User 2 owns one credit, and
    // cbCreditUser follows the change.
    w.s().currentUser.set(2);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(child<QComboBox>(&page, "cbCreditUser")->currentText(), QStringLiteral("Марина"));
    child<QCheckBox>(&page, "cbAllCredit")->click();
    EXPECT_EQ(grid->model()->rowCount(), 3);

    // Find: the first name beginning with the answer, any letter case.
    w.ui.answerPrompt(QStringLiteral("маш"));
    // The answer "маш" matches "Машина", the first credit added (code 1), despite the different
    // letter case.
    child<QToolButton>(&page, "sbCreditFind")->click();
    EXPECT_EQ(page.creditView().currentCode(), 1);
    // Sorting by name puts "Дача" first.
    emit grid->titleClicked(0, QStringLiteral("Наименование"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Дача"));

    // A count typed into "Осталось мес.": the edit dialog first, then the count.
    w.ui.answerDialog<CreditDialogRequest>(std::nullopt);
    EXPECT_TRUE(
        grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("9"), Qt::EditRole));
    QCoreApplication::processEvents();
    // The record's MonthCount changes from 5 to the typed 9, and the grid shows it.
    EXPECT_EQ(w.db->tbCredit().intOr(*w.db->tbCredit().findCode(mine), F::Credit::MonthCount, 0),
              9);
    EXPECT_EQ(grid->model()->index(0, 4).data().toString(), QStringLiteral("9"));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

TEST_F(CreditPageTest, ARepaymentGoesIntoTheExpenseListThroughThePrefilledExpenseDialog) {
    ASSERT_TRUE(w.db->loadAll());
    w.db->setCurrentUserCode(1);
    CreditValues v;
    v.CredName = QStringLiteral("Стиральная машина");
    // Raw 15005000 is 1500,5, which the expense dialog is expected to show as its sum.
    v.CredMonthSum = Money::fromRaw(15005000);
    v.CredMonthCount = 10;
    v.CredMonthOut = 10;
    v.CredDate = QDate(2013, 3, 1);
    v.CredDateStart = QDate(2013, 4, 1);
    v.CredDateDolg = QDate(2013, 4, 1);
    // The credit belongs to user 2, not to the current user 1.
    w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{2, v});
    const int32_t code = *addCredit(*w.db, w.ui, 1);
    CreditPage page(servicesOf(w.s()));
    page.started();
    page.entered();
    ASSERT_EQ(page.creditView().currentCode(), code);

    // The repayment is dated 12.03 for the full monthly sum, and Yes books it as an expense.
    w.ui.answerDialog<RepaymentRequest>(RepaymentResult{QDate(2013, 3, 12), v.CredMonthSum});
    w.ui.answerYes();
    // The real expense dialog opens prefilled with the repayment's sum, date and owner. The owner
    // choice is locked, and OK accepts it unchanged.
    w.ui.onDialog<ExpenseEntryRequest>([this](const ExpenseEntryRequest& r) {
        TfmSelOutData d(w.s().db, w.s().ui, r, w.s().formats, w.s().clock);
        d.show();
        EXPECT_EQ(d.sumEdit()->text(), QStringLiteral("1500,5"));
        EXPECT_EQ(d.dateEdit()->date(), QDate(2013, 3, 12));
        EXPECT_EQ(d.userChoice()->currentText(), QStringLiteral("Марина"));
        EXPECT_FALSE(d.userChoice()->isEnabled());
        child<QPushButton>(&d, "bOK")->click();
        return d.answer();
    });
    const int expenses = w.db->tbRash().liveCount();
    // Account 4 is the balance expected to pay the expense.
    const Money wallet = w.db->tbCounts().money(*w.db->tbCounts().findCode(4), F::Counts::Sum);
    navButton(&page, "DBNavigatorCrList", "nbInsert")->click();
    EXPECT_TRUE(w.ui.allAnswersUsed());
    EXPECT_EQ(w.db->tbRash().liveCount(), expenses + 1);
    // Марина's default account paid it.
    EXPECT_EQ(w.db->tbCounts().money(*w.db->tbCounts().findCode(4), F::Counts::Sum),
              wallet - v.CredMonthSum);
    const Row r = *w.db->tbCredit().findCode(code);
    EXPECT_GT(w.db->tbCredit().intOr(r, F::Credit::C, 0), 0);
    // The paid month lowers MonthCount from 10 to 9, and the repayment list gains one row.
    EXPECT_EQ(w.db->tbCredit().intOr(r, F::Credit::MonthCount, 0), 9);
    EXPECT_EQ(child<DataGrid>(&page, "DBGrid1")->model()->rowCount(), 1);
    // Nothing is left uncommitted after the repayment and the expense.
    EXPECT_FALSE(w.db->hasPendingChanges());
}

TEST(DebtReturnedBoxTest, YesAndNoAreAnswersAndCancelIsNone) {
    struct Case {
        QMessageBox::StandardButton button;
        std::optional<bool> whole;
    };
    // Yes means the whole sum came back, No means part of it, and Cancel gives no answer at all.
    for (const Case& c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false},
                          Case{QMessageBox::Cancel, std::nullopt}}) {
        // A new box is made for each case.
        TdlgDebtReturned box;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Сумма долга"));
        EXPECT_EQ(box.text(), QStringLiteral("Вам вернули сумму долга полностью?"));
        box.show();
        box.button(c.button)->click();
        ASSERT_EQ(box.answer().has_value(), c.whole.has_value());
        if (c.whole) {
            EXPECT_EQ(box.answer()->whole, *c.whole);
        }
    }
}

}  // namespace
}  // namespace velmara
