// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts half of the page "Пользователи/Счета" driven through its
// controls: amounts beyond the range of money are refused where they are
// typed and where they are computed.
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/services.h"
#include "store/ui/data_grid.h"
#include "support/changes.h"
#include "support/message_boxes.h"
#include "support/qt_print.h"
#include "support/test_world.h"
#include "support/widgets.h"
#include "users/ui/counts_page.h"

namespace velmara {
namespace {

using test::child;

// Sample: user 1 Андрей has accounts 1, 2 and 3, the last in dollars
// (Kurs 92,5).
class AccountsPanelTest : public ::testing::Test {
  protected:
    AccountsPanelTest() {
        page.entered();
        grid = child<DataGrid>(&page, "grdCounts");
    }
    Row account(int code) { return *db.tbCounts().findCode(code); }
    // The grid line of an account of the shown user.
    int lineOf(int code) {
        TableView& v = grid->tableModel()->view();
        for (int i = 0; i < v.count(); ++i) {
            if (db.tbCounts().intOr(v.rowAt(i), F::Counts::Code, 0) == code) return i;
        }
        throw std::runtime_error("account not shown");
    }
    // The codes of the accounts in the grid, top to bottom.
    std::vector<int> shownCodes() {
        std::vector<int> out;
        TableView& v = grid->tableModel()->view();
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            out.push_back(db.tbCounts().intOr(v.rowAt(i), F::Counts::Code, 0));
        return out;
    }
    // Makes the user `code` current in the users grid, as a click does.
    void chooseUser(int code) {
        DataGrid* users = child<DataGrid>(&page, "grdUsers");
        TableView& v = users->tableModel()->view();
        for (int i = 0; i < v.count(); ++i) {
            if (db.tbUsers().intOr(v.rowAt(i), F::Users::Code, 0) == code) {
                users->setCurrentIndex(users->model()->index(i, 1));
                return;
            }
        }
        FAIL() << "user not shown";
    }
    // Types `text` into a cell of the grid as the person does: the cell's
    // editor opens, gets the text and is closed keeping it.
    void typeIntoCell(int line, int column, const QString& text) {
        const QModelIndex index = grid->model()->index(line, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_TRUE(editor);
        editor->setText(text);
        grid->finishEditing(true);
    }

    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    CountsPage page{servicesOf(w.s())};
    DataGrid* grid;
};

TEST_F(AccountsPanelTest, ABalanceBeyondTheRangeIsRefusedWhereItIsTyped) {
    const Money before = db.tbCounts().money(account(2), F::Counts::Sum);
    const auto folder = test::snapshotFolder(w.dataPath());
    typeIntoCell(lineOf(2), 2, QStringLiteral("100000000000001"));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].text,
              QStringLiteral("Сумма \"100000000000001\" вне допустимого диапазона: по модулю не "
                             "более 100 000 000 000 000."));
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(db.tbCounts().money(account(2), F::Counts::Sum), before);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);

    // The bound itself is a balance like any other.
    w.ui.clearRecords();
    typeIntoCell(lineOf(2), 2, QStringLiteral("100000000000000"));
    EXPECT_TRUE(w.ui.messages().empty());
    EXPECT_EQ(db.tbCounts().money(account(2), F::Counts::Sum), Money::fromUnits(Money::kMaxUnits));
    EXPECT_EQ(w.reopen()->tbCounts().money(*w.reopen()->tbCounts().findCode(2), F::Counts::Sum),
              Money::fromUnits(Money::kMaxUnits));
}

TEST_F(AccountsPanelTest, ARateBeyondTheRangeIsRefused) {
    grid->setCurrentIndex(grid->model()->index(lineOf(3), 0));
    auto* kurs = child<QLineEdit>(&page, "eKurs");
    ASSERT_EQ(kurs->text(), QStringLiteral("92,5"));
    kurs->setFocus();
    kurs->selectAll();
    QTest::keyClicks(kurs, "1000000000000000");
    QTest::keyClick(kurs, Qt::Key_Return);
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Сумма \"1000000000000000\" вне допустимого диапазона: "
                                         "по модулю не более 100 000 000 000 000.")});
    EXPECT_EQ(db.tbCounts().money(account(3), F::Counts::Kurs), *Money::parse(u"92,5"));
}

// "<Расчет>" with a dollar balance whose value in roubles is beyond the
// range: once it showed a wrapped total; now the person is told.
TEST_F(AccountsPanelTest, AConvertedTotalBeyondTheRangeIsReported) {
    db.tbCounts().setValue(change.op(), account(3), F::Counts::Sum,
                           Money::fromUnits(Money::kMaxUnits));
    ASSERT_TRUE(change.commit());
    auto* total = child<QLineEdit>(&page, "eSumOst");
    const QStringList shown =
        test::answerMessageBoxes([&] { child<QToolButton>(&page, "SpeedButton12")->click(); });
    EXPECT_EQ(shown, QStringList{QStringLiteral("Ошибка: ") + moneyRangeMessage()});
    EXPECT_TRUE(total->text().isEmpty());
    // A dollar balance that fits gives its exact total.
    db.tbCounts().setValue(change.op(), account(3), F::Counts::Sum,
                           Money::fromUnits(1'000'000'000'000));
    ASSERT_TRUE(change.commit());
    const Money others = db.tbCounts().money(account(1), F::Counts::Sum) +
                         db.tbCounts().money(account(2), F::Counts::Sum);
    EXPECT_TRUE(test::answerMessageBoxes([&] {
                    child<QToolButton>(&page, "SpeedButton12")->click();
                }).isEmpty());
    EXPECT_EQ(total->text(), (others + Money::fromUnits(92'500'000'000'000)).toString());
}

TEST_F(AccountsPanelTest, TheUsersGridChoosesWhoseAccountsAreShown) {
    EXPECT_EQ(shownCodes(), (std::vector<int>{1, 2, 3}));
    chooseUser(2);
    EXPECT_EQ(shownCodes(), (std::vector<int>{4, 5}));
    // Other views of the accounts are not touched.
    TableView other(db.tbCounts());
    EXPECT_FALSE(other.filterOn());
    chooseUser(3);
    EXPECT_EQ(shownCodes(), (std::vector<int>{6}));
    chooseUser(1);
    EXPECT_EQ(shownCodes(), (std::vector<int>{1, 2, 3}));
}

TEST_F(AccountsPanelTest, ANewAccountBelongsToTheChosenUserAndBecomesCurrent) {
    chooseUser(3);
    const std::vector<int> before = shownCodes();
    child<QToolButton>(&page, "nbInsert")->click();
    const int code = db.tbCounts().maxCode();
    EXPECT_EQ(db.tbCounts().intOr(*db.tbCounts().findCode(code), F::Counts::User, 0), 3);
    EXPECT_EQ(shownCodes().size(), before.size() + 1);
    EXPECT_EQ(grid->tableModel()->view().currentCode(), code);
    EXPECT_EQ(grid->currentIndex().row(), lineOf(code));
    EXPECT_TRUE(w.reopen()->tbCounts().findCode(code).has_value());
}

TEST_F(AccountsPanelTest, FindingAndOrdersMoveOnlyThisList) {
    auto& v = grid->tableModel()->view();
    // "По остатку (по убыванию)" from the context menu.
    QAction* byBalance = page.findChild<QAction*>(QStringLiteral("mnC_sum_desc"));
    ASSERT_TRUE(byBalance);
    byBalance->trigger();
    EXPECT_EQ(shownCodes(), (std::vector<int>{2, 1, 3}));
    w.ui.answerPrompt(QStringLiteral("карта"));
    child<QToolButton>(&page, "SpeedButton10")->click();
    EXPECT_EQ(v.currentCode(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

}  // namespace
}  // namespace velmara
