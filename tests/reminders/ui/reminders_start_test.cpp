// SPDX-License-Identifier: GPL-3.0-or-later
// The reminders as a person meets them: the program started as main() starts
// it, its start timer showing what is due; and the reminder list on the
// options page.
#include "reminders/ui/reminders_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_form.h"
#include "app/ui/start.h"
#include "common/clock.h"
#include "common/tips_request.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// One run of the program until the tips close it; what the person saw
// before, and which page was shown then.
struct StartSeen {
    QStringList messages;
    QStringList captions;
    QString page;
    int status = -1;
};

StartSeen runOnce(const QString& home, QDate today,
                  const std::function<void(TMainForm&)>& beforeClose = {}) {
    FixedClock clock(today);
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    StartSeen run;
    ui.onShown<TipsRequest>([&] {
        for (const auto& m : ui.messages()) {
            run.messages << m.text;
            run.captions << m.caption;
        }
        run.page = form->LastPageName();
        if (beforeClose) beforeClose(*form);
        QTimer::singleShot(0, form, &QWidget::close);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    run.status = runProgram(home, clock, ui, [&](Session&, TMainForm& f) { form = &f; });
    return run;
}

TEST(RemindersAtStart, DueRemindersAndAnOverdueCreditAreShownOncePerMonth) {
    test::TempFolder home;
    ASSERT_TRUE(createDataFolder(home.path() + "base/"));
    {
        Database db(home.path() + "base/");
        ASSERT_TRUE(db.loadAll());
        Database::Operation op(db);
        createRecord(op, TableId::Credit,
                     {{F::Credit::Name, QStringLiteral("Ипотека")},
                      {F::Credit::UserPoint, 1},
                      {F::Credit::IsCredit, true},
                      {F::Credit::Disabled, false},
                      {F::Credit::DateStart, QDate(2013, 3, 1)}});
        op.commit();
    }
    const QString overdue = QStringLiteral("Вы просрочили выплату по кредиту/долгу!");
    // The sample's reminders for the 5th and the 1st are due on the 15th;
    // the one for the 20th is not yet.
    const StartSeen first = runOnce(home.path(), QDate(2013, 3, 15));
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.messages,
              (QStringList{QStringLiteral("Оплатить коммунальные услуги до 10 числа"),
                           QStringLiteral("Пополнить проездной Сони"), overdue}));
    for (const QString& c : first.captions)
        EXPECT_EQ(c, QStringLiteral("Информация"));
    EXPECT_EQ(first.page, QStringLiteral("tsCredit"));

    // Later the same month: only the one for the 20th, and the credit again.
    const StartSeen second = runOnce(home.path(), QDate(2013, 3, 21), [](TMainForm& f) {
        // The person switches the start-up check off.
        test::child<QCheckBox>(&f, "cbShowTrue")->click();
    });
    EXPECT_EQ(second.messages,
              (QStringList{QStringLiteral("Передать показания счётчиков воды и электричества"),
                           overdue}));

    // Next month with the option off: no reminder, and the list page stays.
    // Only the backup copy, on by default, is told: a week has passed.
    const StartSeen third = runOnce(home.path(), QDate(2013, 4, 25));
    ASSERT_EQ(third.messages.size(), 1);
    EXPECT_TRUE(third.messages[0].startsWith(QStringLiteral("Создана резервная копия базы.")));
    EXPECT_EQ(third.page, QStringLiteral("tsList"));
}

TEST(ReminderList, IsOnTheOptionsPageAndWorkedThroughItsControls) {
    test::TestWorld w(QDate(2013, 3, 15), false);
    w.ui.onShown<TipsRequest>([] {}, true);
    TMainForm f(w.s());
    test::child<QToolButton>(&f, "pl6")->click();
    auto* grid = test::child<DataGrid>(&f, "grdShow");
    TableView& view = grid->tableModel()->view();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("Да"));

    auto* nav = test::child<DBNavigator>(&f, "DBNavigator11");
    nav->button(DBNavigator::Insert)->click();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    const int added = *view.currentCode();
    // Typed in the grid: the text, the day and "Нет".
    const int row = view.currentIndex();
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), QStringLiteral("Налог")));
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 1), QStringLiteral("10")));
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 2), QStringLiteral("Нет")));
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(row, 2), QStringLiteral("может")));
    EXPECT_EQ(grid->model()->index(row, 2).data().toString(), QStringLiteral("Нет"));

    // N5 makes it active and due again.
    test::child<QAction>(&f, "N5")->trigger();
    Table& show = w.db->tbShow();
    const Row r = *show.findCode(added);
    EXPECT_TRUE(show.boolean(r, F::Show::Active));
    EXPECT_EQ(show.intValue(r, F::Show::LastMonth), -1);
    EXPECT_EQ(show.intValue(r, F::Show::DayOfMonth), 10);

    // Found by the first letters, any case.
    view.first();
    w.ui.answerPrompt(QStringLiteral("нал"));
    test::child<QToolButton>(&f, "SpeedButton40")->click();
    EXPECT_EQ(view.currentCode(), added);

    // A click on a title orders by that column.
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(view.sortName(), QStringLiteral("DayOfMonth"));
    EXPECT_EQ(show.intValue(view.rowAt(0), F::Show::DayOfMonth), 1);

    test::child<QToolButton>(&f, "SpeedButton39")->click();
    EXPECT_TRUE(w.reopen()->tbShow().findCode(added));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

}  // namespace
}  // namespace velmara
