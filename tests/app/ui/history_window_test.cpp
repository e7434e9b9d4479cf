// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo as the person meets them: the program started as main()
// starts it, a category deleted with its expenses on the reference-book
// page, Ctrl+Z and Ctrl+Y on the window.
#include "app/ui/history_bar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

#include "app/session.h"
#include "app/ui/main_form.h"
#include "app/ui/start.h"
#include "common/clock.h"
#include "common/tips_request.h"
#include "store/database.h"
#include "store/sample_data.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// The expenses by Code and the balances by account, as the window's
// database holds them.
std::map<int, std::vector<Value>> expenses(Database& db) {
    std::map<int, std::vector<Value>> out;
    for (Row r : db.tbRash().allRows())
        out[db.tbRash().intOr(r, F::Rash::Code, 0)] = db.tbRash().recordValues(r);
    return out;
}
std::map<int, Money> balances(Database& db) {
    std::map<int, Money> out;
    for (Row r : db.tbCounts().allRows())
        out[db.tbCounts().intOr(r, F::Counts::Code, 0)] = db.tbCounts().money(r, F::Counts::Sum);
    return out;
}

TEST(HistoryWindow, CtrlZBringsADeletedCategoryBackAndCtrlYTakesItAgain) {
    test::TempFolder home;
    ASSERT_TRUE(createDataFolder(home.path() + "base/"));
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    Session* session = nullptr;
    bool ran = false;
    ui.onShown<TipsRequest>([&] {
        ran = true;
        // The reminders the start showed are none of this test's.
        ui.clearRecords();
        Database& db = session->db;
        auto* undo = test::child<QToolButton>(form, "btUndo");
        auto* redo = test::child<QToolButton>(form, "btRedo");
        EXPECT_FALSE(redo->isEnabled());

        // The reference-book page: category 1 with its expenses goes.
        test::child<QToolButton>(form, "pl5")->click();
        auto* grid = test::child<DataGrid>(form, "grdRash");
        TableView& view = grid->tableModel()->view();
        const QString name = db.tbCat().text(*db.tbCat().findCode(1), F::Cat::Name);
        const auto before = expenses(db);
        const auto money = balances(db);
        const size_t ofCategory = db.tbRash().rowsWhere(F::Rash::CatPont, 1).size();
        ASSERT_GT(ofCategory, 0u);
        grid->setCurrentIndex(grid->model()->index(view.indexOf(*db.tbCat().findCode(1)), 0));
        ui.answerYes();
        test::child<DBNavigator>(form, "DBNavigator1")->button(DBNavigator::Delete)->click();
        ASSERT_FALSE(db.tbCat().findCode(1));
        const auto after = expenses(db);
        EXPECT_EQ(after.size(), before.size() - ofCategory);
        EXPECT_EQ(
            undo->toolTip(),
            QStringLiteral("Отменить: удаление категории «%1» с ее расходами (Ctrl+Z)").arg(name));
        EXPECT_TRUE(undo->isEnabled());

        // Ctrl+Z on the window, the page's grid having the focus.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(db.tbCat().findCode(1));
        EXPECT_EQ(expenses(db), before);
        EXPECT_EQ(balances(db), money);
        EXPECT_GE(view.indexOf(*db.tbCat().findCode(1)), 0);  // the grid shows it again
        EXPECT_TRUE(redo->isEnabled());
        EXPECT_EQ(redo->toolTip(), QStringLiteral("Вернуть: удаление категории «%1» с ее расходами "
                                                  "(Ctrl+Shift+Z, Ctrl+Y)")
                                       .arg(name));

        // Ctrl+Y on another page: the deletion again.
        test::child<QToolButton>(form, "pl1")->click();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : form;
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(db.tbCat().findCode(1));
        EXPECT_EQ(expenses(db), after);
        EXPECT_EQ(balances(db), money);
        // And Ctrl+Shift+Z after another Ctrl+Z.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(expenses(db), before);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(expenses(db), after);
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join(u'|').toStdString();
        QTimer::singleShot(0, form, &QWidget::close);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);
    const int status = runProgram(home.path(), clock, ui, [&](Session& s, TMainForm& f) {
        session = &s;
        form = &f;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ran);
    // After the run the files hold the state the last redo left.
    Database again(home.path() + "base/");
    ASSERT_TRUE(again.loadAll());
    EXPECT_FALSE(again.tbCat().findCode(1));
    ASSERT_TRUE(again.history().nextUndo());
    EXPECT_TRUE(again.history().nextUndo()->what.startsWith(QStringLiteral("удаление категории")));
}

}  // namespace
}  // namespace velmara
