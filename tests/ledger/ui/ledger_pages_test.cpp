// SPDX-License-Identifier: GPL-3.0-or-later
// The pages "Расход" and "Приход" driven through their controls, with the
// entry dialogs scripted (or, for one road, the real expense dialog).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/tips_request.h"

#include <functional>
#include <stdexcept>

#include "app/session.h"
#include "app/ui/main_form.h"
#include "app/ui/services.h"
#include "common/ui/colors.h"
#include "ledger/expense_entry.h"
#include "ledger/ui/expense_dialog.h"
#include "ledger/ui/expense_page.h"
#include "ledger/ui/income_page.h"
#include "settings/settings_table.h"
#include "store/record_codes.h"
#include "store/ui/data_grid.h"
#include "support/changes.h"
#include "support/message_boxes.h"
#include "support/qt_print.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

// Sample: users 1 Андрей (accounts 1 default, 2, 3 with Kurs 92.5) and
// 2 Марина (accounts 4 default, 5); categories 1 Продукты .. 9; income
// sources 1 Зарплата .. 5. The sample records are of November 2025.
class LedgerPagesTest : public ::testing::Test {
  protected:
    // Writes the account's Sum through the shared change and commits at once, so a page started
    // afterwards reads this balance; a failed commit stops the test there.
    void setBalance(int account, int units) {
        Table& c = db.tbCounts();
        c.setValue(change.op(), *c.findCode(account), F::Counts::Sum, Money::fromUnits(units));
        ASSERT_TRUE(change.commit());
    }
    // Reads the stored Sum straight from the Counts table, so it sees whatever a page's button has
    // committed, not what the page shows.
    Money balance(int account) {
        return db.tbCounts().money(*db.tbCounts().findCode(account), F::Counts::Sum);
    }
    // Only stages the insert in the shared change, so callers must commit before a page or a total
    // sees it; Month and Year are copied from the date because the month filter and the month
    // totals read those fields.
    void addExpense(int code, int user, int account, QDate d, int units) {
        db.tbRash().insert(change.op(), {{F::Rash::Code, code},
                                         {F::Rash::CatPont, 1},
                                         {F::Rash::UnCatPoint, 2},
                                         {F::Rash::Date, d},
                                         {F::Rash::Month, d.month()},
                                         {F::Rash::Year, d.year()},
                                         {F::Rash::UserPoint, user},
                                         {F::Rash::CountPoint, account},
                                         {F::Rash::Summ, Money::fromUnits(units)}});
    }
    // The year is set before the month, so a page that recomputes on the month's change already
    // has the right year.
    void showMonth(QObject* page, const char* year, const char* month, int y, int m) {
        child<QSpinBox>(page, year)->setValue(y);
        child<QSpinBox>(page, month)->setValue(m);
    }

    // The next expense dialog is the real one over its request, driven by
    // `drive`; it answers what the dialog hands back.
    void throughExpenseDialog(std::function<void(TfmSelOutData&)> drive) {
        // Builds the real dialog from the request the page made, with the session's database, UI,
        // formats and clock, lets `drive` type and click in it, and hands the dialog's own answer
        // back to the page, so the page's handling of a real answer is what gets tested.
        w.ui.onDialog<ExpenseEntryRequest>([this, drive](const ExpenseEntryRequest& r) {
            TfmSelOutData d(w.s().db, w.s().ui, r, w.s().formats, w.s().clock);
            d.show();
            drive(d);
            return d.answer();
        });
    }

    // Owns the database and the session the pages are built over; it is declared first because
    // `db` and `change` below are initialised from it in declaration order.
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
};

TEST_F(LedgerPagesTest, ExpenseButtonsKeepTheBalanceRight) {
    // Account 1 is Андрей's default, which the real dialog picks for a new expense, so the sums
    // below trace as 1000 − 250 = 750, then 700 after the edit, then 1000 after the delete.
    setBalance(1, 1000);
    ExpensePage page(servicesOf(w.s()));
    page.started();
    Table& rash = db.tbRash();
    const int before = rash.liveCount();

    // "Добавить" with the real dialog: 250 from Андрей's default account.
    throughExpenseDialog([](TfmSelOutData& d) {
        // The sum is typed key by key into the dialog's edit, as a person would, before OK accepts
        // it.
        QTest::keyClicks(d.sumEdit(), "250");
        child<QPushButton>(&d, "bOK")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // Opens the real dialog scripted above; its 250 leaves account 1 with 1000 − 250 = 750.
    child<QToolButton>(&page, "sbRAdd")->click();
    EXPECT_EQ(balance(1), Money::fromUnits(750));
    ASSERT_EQ(rash.liveCount(), before + 1);
    ASSERT_EQ(page.model()->rowCount(), before + 1);
    // After an add the new record is the current row, so the checks below read the record just
    // made.
    const Row added = *page.view().currentRow();
    EXPECT_EQ(rash.money(added, F::Rash::Summ), Money::fromUnits(250));
    // The record is filed under March 2013, not under the sample's November 2025.
    EXPECT_EQ(rash.intOr(added, F::Rash::Month, 0), 3);
    EXPECT_EQ(rash.intOr(added, F::Rash::Year, 0), 2013);
    EXPECT_EQ(rash.intOr(added, F::Rash::UserPoint, 0), 1);

    // "Изменить": the sum to 300, then only the note.
    throughExpenseDialog([](TfmSelOutData& d) {
        // The page now asks for an edit of the current record; Return in the sum edit accepts the
        // dialog just as OK does.
        EXPECT_TRUE(d.entry().editMode());
        d.sumEdit()->clear();
        QTest::keyClicks(d.sumEdit(), "300");
        QTest::keyClick(d.sumEdit(), Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    child<QToolButton>(&page, "sbREdit")->click();
    // Only the difference moves: 300 replaces 250, so a further 50 leaves the account and 750
    // becomes 700.
    EXPECT_EQ(balance(1), Money::fromUnits(700));
    // This scripted answer gives back the record's own sum, category and subcategory with only a
    // new note, so the balance must stay at 700.
    w.ui.onDialog<ExpenseEntryRequest>([](const ExpenseEntryRequest& r) {
        ExpenseEntryResult changed{r.record, r.record.DlgCat, r.record.DlgUnCat};
        changed.expense.DlgInfo = QStringLiteral("Только примечание");
        return changed;
    });
    child<QToolButton>(&page, "sbREdit")->click();
    EXPECT_EQ(balance(1), Money::fromUnits(700));
    EXPECT_EQ(rash.text(*page.view().currentRow(), F::Rash::Info),
              QStringLiteral("Только примечание"));

    // "Удалить": No keeps it, Yes gives the money back.
    w.ui.answerNo();
    // The "No" queued just above is used here: the record stays and nothing is given back.
    child<QToolButton>(&page, "SpeedButton54")->click();
    EXPECT_EQ(rash.liveCount(), before + 1);
    w.ui.answerYes();
    // "Yes" deletes the record and returns its 300 to the account: 700 + 300 = 1000, and the list
    // is one row shorter again.
    child<QToolButton>(&page, "SpeedButton54")->click();
    EXPECT_EQ(balance(1), Money::fromUnits(1000));
    EXPECT_EQ(rash.liveCount(), before);
    EXPECT_EQ(page.model()->rowCount(), before);
    // No message box came up along the way, and every queued answer was consumed by a question.
    EXPECT_TRUE(w.ui.messages().empty());
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

// "Добавить" with the real dialog on an account at the bottom of the range
// of money: the expense is refused with a message naming the account, and
// neither the list, the balance nor the files change.
TEST_F(LedgerPagesTest, AnExpensePastTheRangeIsRefusedWithAMessage) {
    // The balance is set 100 units inside the negative end of the range, so spending 250 would
    // carry it to −(kMaxUnits + 150), past the limit.
    Table& c = db.tbCounts();
    c.setValue(change.op(), *c.findCode(1), F::Counts::Sum,
               -Money::fromUnits(Money::kMaxUnits - 100));
    ASSERT_TRUE(change.commit());
    ExpensePage page(servicesOf(w.s()));
    page.started();
    const int rows = page.model()->rowCount();
    // Snapshot of the data folder before the attempt, to prove afterwards that no table file was
    // written.
    const auto folder = test::snapshotFolder(w.dataPath());
    throughExpenseDialog([](TfmSelOutData& d) {
        QTest::keyClicks(d.sumEdit(), "250");
        child<QPushButton>(&d, "bOK")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // answerMessageBoxes answers and records every message box that opens while the click runs, so
    // the refusal message can be compared in full.
    const QStringList shown =
        test::answerMessageBoxes([&] { child<QToolButton>(&page, "sbRAdd")->click(); });
    EXPECT_EQ(
        shown,
        QStringList{
            QStringLiteral("Ошибка: Остаток счета \"%1\" вышел бы за пределы допустимого диапазона "
                           "(по модулю не более 100 000 000 000 000). Операция не выполнена.")
                .arg(c.text(*c.findCode(1), F::Counts::Name))});
    // The refused expense leaves the balance exactly where it was set.
    EXPECT_EQ(balance(1), -Money::fromUnits(Money::kMaxUnits - 100));
    EXPECT_EQ(page.model()->rowCount(), rows);
    // The dialog remembered the account of the category, as on every
    // "Выбор"; the tables are untouched.
    auto now = test::snapshotFolder(w.dataPath());
    // memout.lst is dropped from both snapshots because the dialog writes it on its own; every
    // other file must be byte for byte the same.
    now.remove(QStringLiteral("memout.lst"));
    auto was = folder;
    was.remove(QStringLiteral("memout.lst"));
    EXPECT_EQ(now, was);
}

TEST_F(LedgerPagesTest, IncomeButtonsKeepTheBalanceRight) {
    // Account 4 is Марина's default; the scripted results below move it 200 → 5200 → 4700 → 200.
    setBalance(4, 200);
    IncomePage page(servicesOf(w.s()));
    page.started();
    Table& in = db.tbInList();
    w.ui.onDialog<IncomeEntryRequest>([](const IncomeEntryRequest& r) {
        EXPECT_FALSE(r.EditMode);
        return IncomeEntryResult{{2, Money::fromUnits(5000), 4, 1, QDate(2013, 3, 5), {}}};
    });
    // The scripted add puts 5000 on account 4, so 200 becomes 5200, and the new income is the
    // current row with income source 1.
    child<QToolButton>(&page, "SpeedButton43")->click();
    EXPECT_EQ(balance(4), Money::fromUnits(5200));
    EXPECT_EQ(in.intOr(*page.view().currentRow(), F::InList::DohodPont, 0), 1);

    // The edit request carries the stored 5000; answering 4500 takes the 500 difference off: 5200
    // − 500 = 4700.
    w.ui.onDialog<IncomeEntryRequest>([](const IncomeEntryRequest& r) {
        EXPECT_TRUE(r.EditMode);
        EXPECT_EQ(r.record.DlgSum, Money::fromUnits(5000));
        IncomeEntryResult changed{r.record};
        changed.income.DlgSum = Money::fromUnits(4500);
        return changed;
    });
    child<QToolButton>(&page, "SpeedButton55")->click();
    EXPECT_EQ(balance(4), Money::fromUnits(4700));

    w.ui.answerYes();
    // The queued "Yes" confirms the delete, which gives back the 4500 and returns the account to
    // 200.
    child<QToolButton>(&page, "SpeedButton45")->click();
    EXPECT_EQ(balance(4), Money::fromUnits(200));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

TEST_F(LedgerPagesTest, AnEmptyListMakesEditAnAddAndDeleteNothing) {
    ExpensePage page(servicesOf(w.s()));
    page.started();
    showMonth(&page, "seYearOut", "seMonthOut", 2013, 3);  // no record in March 2013
    // Clicking turns the month filter on, so the list holds only March 2013 and is empty.
    child<QCheckBox>(&page, "cbOutListFilter")->click();
    ASSERT_EQ(page.model()->rowCount(), 0);
    const int before = db.tbRash().liveCount();

    // With no current row the edit button falls back to the add flow; this handler checks that and
    // cancels, so nothing is written.
    w.ui.onDialog<ExpenseEntryRequest>(
        [](const ExpenseEntryRequest& r) -> std::optional<ExpenseEntryResult> {
            EXPECT_FALSE(r.EditMode);  // the add flow
            return std::nullopt;
        });
    child<QToolButton>(&page, "sbREdit")->click();
    // Exactly one dialog ran, the expense entry dialog, and no record was added.
    EXPECT_EQ(w.ui.dialogsRun(), QStringList{"TfmSelOutData"});
    EXPECT_EQ(db.tbRash().liveCount(), before);

    w.ui.answerYes();
    // Delete on an empty list does nothing, though a "Yes" is queued for it.
    child<QToolButton>(&page, "SpeedButton54")->click();
    EXPECT_EQ(db.tbRash().liveCount(), before);
}

TEST_F(LedgerPagesTest, EnterAndDoubleClickOnARowChangeIt) {
    IncomePage page(servicesOf(w.s()));
    page.started();
    page.resize(900, 400);
    page.show();
    int edits = 0;
    // The handler counts every edit request and cancels each one, so only the number of times an
    // edit was asked for is measured.
    w.ui.onDialog<IncomeEntryRequest>(
        [&](const IncomeEntryRequest& r) -> std::optional<IncomeEntryResult> {
            EXPECT_TRUE(r.EditMode);
            ++edits;
            return std::nullopt;
        },
        true);
    DataGrid* grid = page.grid();
    // Return on the grid asks to edit the current row.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(edits, 1);
    // The centre of a cell in row 1 gives both clicks the same target.
    const QRect cell = grid->visualRect(page.model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edits, 1);  // a single click only chooses the row
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edits, 2);
    // The double click first moved the current record to the clicked row, then asked to edit it.
    EXPECT_EQ(page.view().currentIndex(), 1);  // the row clicked
}

TEST_F(LedgerPagesTest, UserAndMonthFilters) {
    // Three of these are Марина's (user 2): two in March 2013 on her accounts 4 and 5, one in
    // April; record 103 is Андрей's March record and must never show under her.
    addExpense(101, 2, 4, QDate(2013, 3, 2), 10);
    addExpense(102, 2, 5, QDate(2013, 3, 20), 20);
    addExpense(103, 1, 1, QDate(2013, 3, 3), 30);
    addExpense(104, 2, 4, QDate(2013, 4, 1), 40);
    ASSERT_TRUE(change.commit());
    // Counts every user-2 expense in the table, sample ones included; this is the row count
    // expected when only the user filter is on.
    int marinasRecords = 0;
    for (Row r : db.tbRash().allRows())
        marinasRecords += db.tbRash().intOr(r, F::Rash::UserPoint, 0) == 2;

    ExpensePage expenses(servicesOf(w.s()));
    IncomePage incomes(servicesOf(w.s()));
    expenses.started();
    incomes.started();
    auto* user = child<QComboBox>(&expenses, "DBLookupComboBox2");
    // Choosing user 2 on the expense page sets the database's current user, which the income
    // page's combo then shows too.
    user->setCurrentIndex(user->findData(2));
    EXPECT_EQ(currentUserCode(db), 2);
    // Both pages show the one current user.
    EXPECT_EQ(child<QComboBox>(&incomes, "DBLookupComboBox1")->currentData().toInt(), 2);

    // Unchecking "all" leaves only the current user's records.
    child<QCheckBox>(&expenses, "cbOutListAll")->click();  // only the current user
    EXPECT_EQ(expenses.model()->rowCount(), marinasRecords);
    showMonth(&expenses, "seYearOut", "seMonthOut", 2013, 3);
    auto* byMonth = child<QCheckBox>(&expenses, "cbOutListFilter");
    byMonth->click();
    // March 2013 with user 2 leaves records 101 and 102; 103 is Андрей's and 104 is April's.
    ASSERT_EQ(expenses.model()->rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Row r = expenses.view().rowAt(i);
        EXPECT_EQ(db.tbRash().intOr(r, F::Rash::UserPoint, 0), 2);
        EXPECT_EQ(db.tbRash().intOr(r, F::Rash::Month, 0), 3);
    }

    // Another month unchecks "Фильтровать": all of Марина's records again.
    child<QSpinBox>(&expenses, "seMonthOut")->setValue(4);
    // Changing the month clears the checkbox and the stored option as well, so the month filter is
    // off and all of Марина's records return.
    EXPECT_FALSE(byMonth->isChecked());
    EXPECT_FALSE(w.s().options.cbOutListFilter);
    EXPECT_EQ(expenses.model()->rowCount(), marinasRecords);
}

TEST_F(LedgerPagesTest, MonthTotalLabels) {
    Table& c = db.tbCounts();
    // Account 3 gets Kurs 30 and account 2 has its Kurs cleared, so one expense is converted and
    // the other is counted at face value.
    c.setValue(change.op(), *c.findCode(3), F::Counts::Kurs, Money::fromUnits(30));
    c.setValue(change.op(), *c.findCode(2), F::Counts::Kurs, Value());
    addExpense(101, 1, 3, QDate(2013, 3, 2), 100);
    addExpense(102, 1, 2, QDate(2013, 3, 9), 50);
    addExpense(104, 1, 1, QDate(2012, 3, 9), 900);  // the same month a year earlier
    ASSERT_TRUE(change.commit());
    ExpensePage page(servicesOf(w.s()));
    page.started();
    showMonth(&page, "seYearOut", "seMonthOut", 2013, 3);  // recomputed on the change
    EXPECT_EQ(child<QLabel>(&page, "lMiniRash")->text(), QStringLiteral("Расход за 03.2013 = "));
    // 100 on account 3 at Kurs 30 gives 3000, plus 50 on account 2 as is, makes 3050; the 900 of
    // March 2012 is left out by the year.
    EXPECT_EQ(child<QLabel>(&page, "lRepR")->text(), QStringLiteral("3050 руб."));

    // A new expense shows in the total as soon as it is committed; the
    // refresh button gives the same.
    addExpense(103, 1, 1, QDate(2013, 3, 10), 7);
    ASSERT_TRUE(change.commit());
    // The 7 on account 1 is counted as is, making 3057, and the label shows it after the commit
    // alone, with no button pressed.
    EXPECT_EQ(child<QLabel>(&page, "lRepR")->text(), QStringLiteral("3057 руб."));
    child<QToolButton>(&page, "SpeedButton52")->click();
    EXPECT_EQ(child<QLabel>(&page, "lRepR")->text(), QStringLiteral("3057 руб."));

    IncomePage incomes(servicesOf(w.s()));
    incomes.started();
    showMonth(&incomes, "seYearIn", "seMonthIn", 2013, 3);
    EXPECT_EQ(child<QLabel>(&incomes, "lMiniGet")->text(), QStringLiteral("Доход за 03.2013 = "));
    // No income record falls in March 2013, so the income total is 0.
    EXPECT_EQ(child<QLabel>(&incomes, "lRepG")->text(), QStringLiteral("0 руб."));
}

TEST_F(LedgerPagesTest, TitlesOrderTheListByCode) {
    ExpensePage expenses(servicesOf(w.s()));
    IncomePage incomes(servicesOf(w.s()));
    // Each case is a title click on one page's grid and the sort field the list must use after it.
    struct Case {
        LedgerPage* page;
        int column;
        const char* order;  // the list's order afterwards
    };
    // Several titles share a sort field: expense columns 3 and 6 both order by CountPoint, and
    // income column 5 clicked after 6 leaves the order on Summ.
    const Case cases[] = {
        {&expenses, 0, "CatPont"},    {&expenses, 3, "CountPoint"}, {&expenses, 4, "Date"},
        {&expenses, 6, "CountPoint"}, {&expenses, 7, "Summ"},       {&incomes, 0, "DohodPont"},
        {&incomes, 6, "Summ"},        {&incomes, 5, "Summ"},  // "Ед." of the incomes keeps the
                                                              // order
    };
    for (const Case& c : cases) {
        // Emitting the header's signal drives the page's title handler without a mouse click.
        emit c.page->grid()->horizontalHeader()->sectionClicked(c.column);
        EXPECT_EQ(c.page->view().sortName(), QString::fromLatin1(c.order)) << c.column;
    }
    // Lookup columns order by code, not by the name shown.
    emit expenses.grid()->horizontalHeader()->sectionClicked(0);
    Table& rash = db.tbRash();
    TableView& list = expenses.view();
    // Each neighbouring pair must be in non-decreasing category code, which holds only if the
    // order is by code and not by the name shown.
    for (int i = 1; i < list.count(); ++i) {
        EXPECT_LE(rash.intOr(list.rowAt(i - 1), F::Rash::CatPont, 0),
                  rash.intOr(list.rowAt(i), F::Rash::CatPont, 0));
    }
}

TEST_F(LedgerPagesTest, RowsInCategoryColoursOrPlain) {
    ExpensePage page(servicesOf(w.s()));
    page.started();
    TableModel* m = page.model();
    // The expected colour is read through the Rash lookup of the row's category colour, the same
    // source the model paints from.
    const Row r0 = page.view().rowAt(0);
    const uint32_t color =
        static_cast<uint32_t>(db.lookup(TableId::Rash, L::Rash::_color, r0).toInt());
    const QModelIndex cell = m->index(0, 0);
    // A coloured row gets black text and keeps its colour while selected, so the selection does
    // not hide the category colour.
    EXPECT_EQ(m->data(cell, Qt::BackgroundRole).value<QColor>(), toQColor(color));
    EXPECT_EQ(m->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_TRUE(m->data(cell, TableModel::KeepWhenSelectedRole).toBool());
    EXPECT_EQ(m->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Сумма"));
    EXPECT_TRUE(m->data(m->index(0, 7), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    // The sum column is right-aligned, shows a comma and two decimals, and dates show as
    // dd.MM.yyyy.
    EXPECT_EQ(m->data(m->index(0, 7), Qt::DisplayRole).toString(), QStringLiteral("3480,50"));
    EXPECT_EQ(m->data(m->index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("30.11.2025"));

    // With plain colours on, entered() makes the model reread the option: rows 0 and 2 get
    // kPlainOddRow, row 1 has no background, and the keep-when-selected flag is off.
    w.s().options.cbNoTableColor = true;
    page.entered();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), kPlainOddRow);
    EXPECT_FALSE(m->data(m->index(1, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(2, 0), Qt::BackgroundRole).value<QColor>(), kPlainOddRow);
    EXPECT_FALSE(m->data(m->index(0, 0), TableModel::KeepWhenSelectedRole).toBool());

    // The income list has blue titles; the expense list the usual ones.
    IncomePage incomes(servicesOf(w.s()));
    // Only the income grid gives its titles a foreground colour; the expense titles have none.
    EXPECT_EQ(incomes.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::blue));
    EXPECT_FALSE(m->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
}

TEST_F(LedgerPagesTest, ColumnWidthsComeFromAndGoToTheOptions) {
    // A width stored in the options before the page is built is applied to the grid, and a width
    // changed on the grid is written back to the options at once.
    w.s().options.grdOutDataWidths[0] = 222;
    ExpensePage page(servicesOf(w.s()));
    page.started();
    EXPECT_EQ(page.grid()->columnWidth(0), 222);
    page.grid()->setColumnWidth(1, 177);
    EXPECT_EQ(w.s().options.grdOutDataWidths[1], 177);
}

TEST_F(LedgerPagesTest, FindByNoteAndExport) {
    ExpensePage page(servicesOf(w.s()));
    page.started();
    // The upper-case answer still finds "Полный бак", so the note is matched without regard to
    // case.
    w.ui.answerPrompt(QStringLiteral("ПОЛНЫЙ"));
    child<QToolButton>(&page, "SpeedButton17")->click();
    EXPECT_EQ(w.ui.questionsAsked().back().text, QStringLiteral("Примечание:"));
    EXPECT_EQ(w.ui.questionsAsked().back().caption, QStringLiteral("Поиск"));
    EXPECT_EQ(db.tbRash().text(*page.view().currentRow(), F::Rash::Info),
              QStringLiteral("Полный бак"));
    // The grid's current row is moved along with the view's current record.
    EXPECT_EQ(page.grid()->currentIndex().row(), page.view().currentIndex());
    // Nothing found, or the prompt cancelled: the current record stays.
    const int at = page.view().currentIndex();
    // A text that matches nothing and a cancelled prompt (an empty optional) must both leave the
    // current record where it was.
    for (std::optional<QString> answer :
         {std::optional<QString>(QStringLiteral("нет такого")), std::optional<QString>()}) {
        w.ui.answerPrompt(answer);
        child<QToolButton>(&page, "SpeedButton17")->click();
        EXPECT_EQ(page.view().currentIndex(), at);
    }

    // The export writes rash_export.csv into the program folder and asks the UI to open it.
    QAction* exportItem = child<QAction>(&page, "mnRashExport");
    exportItem->trigger();
    EXPECT_EQ(w.ui.opened(), QStringList{w.programPath() + "rash_export.csv"});
    EXPECT_TRUE(QFile::exists(w.programPath() + "rash_export.csv"));
}

// The lists through the real main window, started as main() starts it.
class LedgerWindowTest : public ::testing::Test {
  protected:
    // The world's clock stands at 15 March 2013; tips requests get an empty answer so that
    // starting the main window goes on without a person.
    LedgerWindowTest() : w(QDate(2013, 3, 15), false) {
        w.ui.onShown<TipsRequest>([] {}, true);
    }
    // The first-start flag is set on the session before the window is built over that session.
    std::unique_ptr<TMainForm> open(bool firstStart) {
        w.s().isFRun = firstStart;
        return std::make_unique<TMainForm>(w.s());
    }
    // The Codes of a list's grid, top to bottom.
    static std::vector<int> codesShown(LedgerPage* page) {
        // Field 0 is read as each record's Code, in the order the grid shows its rows.
        std::vector<int> out;
        for (int i = 0; i < page->model()->rowCount(); ++i)
            out.push_back(page->view().table().intOr(page->view().rowAt(i), 0, 0));
        return out;
    }
    // The codes in the table's own row order, which stands for the order of the file.
    static std::vector<int> fileOrder(Table& t) {
        std::vector<int> out;
        for (Row r : t.allRows())
            out.push_back(t.intOr(r, 0, 0));
        return out;
    }
    test::TestWorld w;
};

// The lists were put in date order at every start; only the first start,
// which moves the sample records to today, shows them by date. Later starts
// show the records in the order of the file.
TEST_F(LedgerWindowTest, OnlyTheFirstStartShowsTheListsByDate) {
    // The same files serve both passes: the first start's changes are what the later start finds.
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "later start");
        auto f = open(firstStart);
        for (const char* name : {"tsList", "tsInList"}) {
            auto* page = f->findChild<LedgerPage*>(QString::fromLatin1(name));
            ASSERT_TRUE(page) << name;
            Table& t = page->view().table();
            const int dateField =
                page->ledger() == Ledger::Expenses ? int(F::Rash::Date) : int(F::InList::Date);
            const std::vector<int> shown = codesShown(page);
            ASSERT_EQ(shown.size(), static_cast<size_t>(t.liveCount())) << name;
            if (firstStart) {
                for (size_t i = 1; i < shown.size(); ++i) {
                    EXPECT_LE(t.date(*t.findCode(shown[i - 1]), dateField),
                              t.date(*t.findCode(shown[i]), dateField))
                        << name;
                }
                // The re-dating made the first record of the file today's.
                EXPECT_EQ(shown.back(), fileOrder(t).front()) << name;
            } else {
                // On a later start the grid keeps the table's order, not date order.
                EXPECT_EQ(shown, fileOrder(t)) << name;
            }
            // The list shows its end.
            EXPECT_EQ(page->view().currentIndex(), page->view().count() - 1) << name;
        }
        // Closing and destroying the window lets it store what it keeps on close before the files
        // are reopened.
        f->close();
        f.reset();
        // What the next start finds.
        w.db = w.reopen();
        // A fresh session over the reopened database, as the next run of the program would build
        // it.
        w.session = std::make_unique<Session>(*w.db, w.clock, w.ui, w.programPath());
    }
}

// Deleting an expense in the real window: the grid hears that one row went,
// not that the list was made anew, so the rows around stay where the person
// sees them, and the next record is current and selected in its place.
TEST_F(LedgerWindowTest, DeletingAnExpenseTellsTheGridOneRowWent) {
    {
        // The 120 extra records go through a second database over the same files and are committed
        // before the window reads them; their days cycle through the first 28 days of March 2013.
        auto d = w.reopen();
        test::Changes more(*d);
        for (int i = 0; i < 120; ++i) {
            const QDate day = QDate(2013, 3, 1).addDays(i % 28);
            d->tbRash().insert(more.op(), {{F::Rash::Code, 100 + i},
                                           {F::Rash::CatPont, 1},
                                           {F::Rash::UnCatPoint, 2},
                                           {F::Rash::Date, day},
                                           {F::Rash::Month, day.month()},
                                           {F::Rash::Year, day.year()},
                                           {F::Rash::UserPoint, 1},
                                           {F::Rash::CountPoint, 1},
                                           {F::Rash::Summ, Money::fromUnits(10)}});
        }
        ASSERT_TRUE(more.commit());
    }
    auto f = open(false);
    f->show();
    auto* page = f->findChild<ExpensePage*>();
    ASSERT_TRUE(page);
    DataGrid* grid = child<DataGrid>(page, "grdOutData");
    ASSERT_GT(page->model()->rowCount(), 100);
    // Row 60 is made current; the record now at row 61 is the one that must take its place after
    // the delete.
    grid->setCurrentIndex(page->model()->index(60, 0));  // the person picks a record
    const int next = page->view().table().intOr(page->view().rowAt(61), 0, 0);
    const int scroll = grid->verticalScrollBar()->value();
    const int rows = page->model()->rowCount();
    // The two spies tell a one-row removal from a full reset of the model.
    QSignalSpy resets(page->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(page->model(), &QAbstractItemModel::rowsRemoved);
    w.ui.answerYes();
    child<QToolButton>(page, "SpeedButton54")->click();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    // The second argument of rowsRemoved is the first removed row, which must be the deleted row
    // 60.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 60);
    EXPECT_EQ(page->model()->rowCount(), rows - 1);
    EXPECT_EQ(page->view().currentCode(), next);
    EXPECT_EQ(grid->currentIndex().row(), 60);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 60);
    // The scroll position is unchanged, because no reset moved the view.
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
}

// The widths of the ledger grids' columns were stored as 0 unless the person
// resized them: the close stores what the grids show.
TEST_F(LedgerWindowTest, TheCloseStoresTheColumnWidthsTheGridsShow) {
    auto f = open(false);
    auto* expenses = f->findChild<ExpensePage*>();
    auto* incomes = f->findChild<IncomePage*>();
    ASSERT_TRUE(expenses && incomes);
    // Only column 2 is resized; every other width is what the grid shows by default, such as 160
    // for column 0.
    expenses->grid()->setColumnWidth(2, 133);
    std::vector<int> wantOut, wantIn;
    for (int i = 0; i < 8; ++i)
        wantOut.push_back(expenses->grid()->columnWidth(i));
    for (int i = 0; i < 7; ++i)
        wantIn.push_back(incomes->grid()->columnWidth(i));
    EXPECT_EQ(wantOut[0], 160);
    EXPECT_EQ(wantOut[2], 133);
    // The close is what stores the widths; they are read back from the reopened files below.
    f->close();
    f.reset();

    // The widths are stored as settings named after the grid and the column: 8 for the expense
    // grid, 7 for the income grid.
    auto db = w.reopen();
    std::vector<int> storedOut, storedIn;
    for (int i = 0; i < 8; ++i)
        storedOut.push_back(GetIniParam(*db, QStringLiteral("grdOutData-%1").arg(i)).integer);
    for (int i = 0; i < 7; ++i)
        storedIn.push_back(GetIniParam(*db, QStringLiteral("grdInList-%1").arg(i)).integer);
    EXPECT_EQ(storedOut, wantOut);
    EXPECT_EQ(storedIn, wantIn);

    // The next start shows them again.
    w.db = std::move(db);
    // The next start gets a new session over the reopened database before the window is opened
    // again.
    w.session = std::make_unique<Session>(*w.db, w.clock, w.ui, w.programPath());
    auto again = open(false);
    auto* shown = again->findChild<ExpensePage*>();
    // The stored widths come back on the next start, the resized one and the default one alike.
    EXPECT_EQ(shown->grid()->columnWidth(2), 133);
    EXPECT_EQ(shown->grid()->columnWidth(0), 160);
}

}  // namespace
}  // namespace velmara
