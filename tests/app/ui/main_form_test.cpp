// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/program.h"
#include "common/tips_request.h"
#include "common/ui/page.h"
#include "credits/ui/credit_page.h"
#include "reminders/reminders.h"
#include "store/record_codes.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/message_boxes.h"
#include "support/test_world.h"
#include "support/widgets.h"
#include "users/password.h"

namespace velmara {
namespace {

// A main window over a sample folder that was never opened.
class MainFormTest : public ::testing::Test {
  protected:
    // Every window in these tests runs on a clock fixed at 15 March 2013, and the tips request is
    // answered with a no-op, so a start never stops on the tips dialog.
    MainFormTest() : w(QDate(2013, 3, 15), false) {
        w.ui.onShown<TipsRequest>([] {}, true);
    }
    // Each call makes a new window over the same session, with the first-start flag set before the
    // window is built; a test can close one window and open another to see what the first one
    // stored.
    std::unique_ptr<TMainForm> open(bool firstStart = false) {
        w.s().isFRun = firstStart;
        return std::make_unique<TMainForm>(w.s());
    }
    test::TestWorld w;
    // Members are built in declaration order, so `change` is made over the database of `w`, which
    // already exists.
    test::Changes change{*w.db};
};

TEST_F(MainFormTest, TheFrameHasItsNinePagesAndButtons) {
    auto f = open();
    EXPECT_EQ(f->objectName(), QStringLiteral("TMainForm"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Велмара - учет личных финансов"));
    QTabWidget* pc = f->findChild<QTabWidget*>(QStringLiteral("pc_main"));
    ASSERT_TRUE(pc);
    // The tab bar is hidden, so the pages can be switched only through the left panel buttons pl1
    // to pl9.
    EXPECT_FALSE(pc->tabBar()->isVisibleTo(f.get()));
    const char* pages[] = {"tsList",    "tsInList",  "tsCredit", "tsCounts", "tsSprv",
                           "tsOptions", "tsMainRep", "tsHelp",   "tsPlan"};
    // Page i goes with button pl(i+1). For example, index 3 is "tsCounts" and goes with pl4.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pc->widget(i)->objectName(), QLatin1String(pages[i]));
        EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("pl%1").arg(i + 1)));
    }
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("PanelLeft1")));
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("imAvatar")));
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("psb")));
    EXPECT_EQ(pc->currentIndex(), 0);
    EXPECT_EQ(f->LastPageName(), QStringLiteral("tsList"));

    // LastLeftPanel counts from one, so pl4 gives 4. Only the pressed button keeps "bold" in its
    // style sheet.
    f->findChild<QToolButton*>(QStringLiteral("pl4"))->click();
    EXPECT_EQ(pc->currentWidget()->objectName(), QStringLiteral("tsCounts"));
    EXPECT_EQ(f->LastLeftPanel(), 4);
    EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("pl4"))->styleSheet().contains("bold"));
    EXPECT_FALSE(f->findChild<QToolButton*>(QStringLiteral("pl1"))->styleSheet().contains("bold"));
}

TEST_F(MainFormTest, SwitchingPagesRewritesNoFileWhenNothingChanged) {
    auto f = open();
    // The folder is captured before any switch, and it must be the same after all four clicks.
    const auto before = test::snapshotFolder(w.dataPath());
    // No fileSaved signal is expected, even though two of the clicks leave save points, because
    // nothing was changed.
    QSignalSpy saved(w.db.get(), &Database::fileSaved);
    f->LeftPanelClick(2);  // expenses -> incomes
    f->LeftPanelClick(4);
    f->LeftPanelClick(5);  // leaving the accounts page: a save point
    f->LeftPanelClick(1);  // leaving the reference books: a save point
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST_F(MainFormTest, StartAndCloseLeaveTheDataAsTheyWere) {
    auto f = open();
    f->show();
    f->deferredStart();
    // The count is taken after deferredStart has run. Reopening the folder from disk must give the
    // same number, which shows that closing wrote no change to the expenses.
    const int expenses = w.db->tbRash().liveCount();
    f->close();
    auto again = w.reopen();
    EXPECT_EQ(again->tbRash().liveCount(), expenses);
    EXPECT_TRUE(QFile::exists(w.programPath() + "velmara.ini"));
    EXPECT_TRUE(QFile::exists(w.dataPath() + "nac.adb"));
}

TEST_F(MainFormTest, ALoadErrorIsReportedAndTheWindowClosesWithoutWriting) {
    // Removing uncat.adb before the window is made makes the load fail during deferredStart.
    QFile::remove(w.dataPath() + "uncat.adb");
    const auto before = test::snapshotFolder(w.dataPath());
    auto f = open();
    f->show();
    f->deferredStart();
    // The single message ends with the name of the missing file.
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Ошибка загрузки базы данных!\r\n\r\nФайл \"uncat.adb\" не найден")});
    // The window closes itself after the message. The folder snapshot then shows that the failed
    // start wrote nothing.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST_F(MainFormTest, PagesStayHiddenUntilThePasswordIsAccepted) {
    {
        // A stored password and the option to ask for it.
        Options o;
        // The options are saved into the database before the window is made, so the start finds
        // both the request for a password and the stored hash.
        o.cbInPWD = true;
        o.startPassword = hashStartPassword(QStringLiteral("пароль"), "salt", 100);
        ASSERT_TRUE(w.db->loadAll());
        w.s().options = o;
        saveOptions(w.s().db, w.s().options, w.s().formats.shortDateFormat());
    }
    auto f = open();
    f->show();
    QWidget* pages = f->findChild<QWidget*>(QStringLiteral("pc_main"));
    // After show and before deferredStart, neither the pages nor the left panel are visible.
    EXPECT_FALSE(pages->isVisible());
    EXPECT_FALSE(f->findChild<QWidget*>(QStringLiteral("PanelLeft1"))->isVisible());
    // The answer is queued before deferredStart, because the password is asked during that call.
    w.ui.answerPassword(QStringLiteral("gfhjkm"));  // the Latin keys of "пароль"
    f->deferredStart();
    EXPECT_TRUE(pages->isVisible());
    EXPECT_TRUE(f->isVisible());
}

// Once the password is accepted the pages are shown, and only then the
// reminders and the warnings; the warning about another user's overdue
// credit shows it without changing the person's saved choice of the list.
TEST_F(MainFormTest, PagesComeFirstThenRemindersAndTheOverdueCreditLeavesTheChoice) {
    int32_t overdue = 0;
    {
        ASSERT_TRUE(w.db->loadAll());
        Options o;
        o.cbInPWD = true;
        o.startPassword = hashStartPassword(QStringLiteral("пароль"), "salt", 100);
        // cbSaveFilters is on so that the list choice is kept in the options. cbAllCredit is off,
        // so only the current user's credits would be listed.
        o.cbSaveFilters = true;
        o.cbAllCredit = false;  // the current user's credits only
        w.s().options = o;
        saveOptions(w.s().db, w.s().options, w.s().formats.shortDateFormat());
        // addReminder supplies a reminder to be shown at start, alongside the credit warning.
        addReminder(*w.db);
        Database::Operation op(*w.db);
        // The credit belongs to user 2 and started on 20 February, before the fixed date of 15
        // March.
        const Row r = createRecord(op, TableId::Credit,
                                   {{F::Credit::Name, QStringLiteral("Машина брата")},
                                    {F::Credit::UserPoint, 2},
                                    {F::Credit::DateStart, QDate(2013, 2, 20)},
                                    {F::Credit::IsCredit, true}});
        // The credit's code is read before commit, so it can be compared later with the row the
        // credit page selects.
        overdue = w.db->tbCredit().intOr(r, F::Credit::Code, 0);
        op.commit();
    }
    auto f = open();
    f->show();
    QWidget* pages = f->findChild<QWidget*>(QStringLiteral("pc_main"));
    QStringList seenWithout;
    // Any message shown while the pages or the left panel are still hidden is recorded. An empty
    // list at the end proves the pages came first.
    w.ui.whileMessageShown = [&](const test::ScriptedInteraction::Shown& m) {
        if (!pages->isVisible() ||
            !f->findChild<QWidget*>(QStringLiteral("PanelLeft1"))->isVisible())
            seenWithout << m.text;
    };
    w.ui.answerPassword(QStringLiteral("пароль"));
    f->deferredStart();
    EXPECT_TRUE(
        w.ui.messageTexts().contains(QStringLiteral("Вы просрочили выплату по кредиту/долгу!")))
        << w.ui.messageTexts().join('|').toStdString();
    EXPECT_GE(w.ui.messages().size(), 2u);  // the reminder and the warning
    EXPECT_TRUE(seenWithout.isEmpty()) << seenWithout.join('|').toStdString();
    // The warning moves the window to the credit page. There the checkbox shows all credits, so
    // the other user's overdue credit can be selected.
    ASSERT_EQ(f->LastPageName(), QStringLiteral("tsCredit"));
    EXPECT_TRUE(test::child<QCheckBox>(f.get(), "cbAllCredit")->isChecked());
    EXPECT_EQ(f->findChild<CreditPage*>()->creditView().currentCode(), overdue);
    // The session option and the stored option both stay false: the wider list is shown for this
    // start only.
    EXPECT_FALSE(w.s().options.cbAllCredit);
    f->close();
    auto again = w.reopen();
    Options stored;
    OptionsSetProcess(*again, stored, false, QDate(2013, 3, 15), w.s().formats.shortDateFormat(),
                      1);
    EXPECT_FALSE(stored.cbAllCredit);
}

// The number of lines a grid of the window shows.
int linesOf(TMainForm& f, const char* grid) {
    // When no grid has that name, a failure is recorded and -1 is returned, so the caller's
    // comparison fails without dereferencing null.
    auto* g = f.findChild<DataGrid*>(QString::fromLatin1(grid));
    EXPECT_TRUE(g) << grid;
    return g ? g->model()->rowCount() : -1;
}

TEST_F(MainFormTest, LeavingAPageCommitsWhatIsPendingAndRewritesNoFile) {
    auto f = open();
    QSignalSpy saved(w.db.get(), &Database::fileSaved);
    const auto before = test::snapshotFolder(w.dataPath());
    f->LeftPanelClick(2);
    f->LeftPanelClick(4);
    // The accounts page lists the first user's three accounts.
    EXPECT_EQ(linesOf(*f, "grdCounts"), 3);  // the first user's accounts
    f->LeftPanelClick(5);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
    // A change made on the reference books is in its file with its
    // operation; leaving them rewrites no file.
    w.db->tbCat().insert(change.op(),
                         {{F::Cat::Code, 99}, {F::Cat::Name, QStringLiteral("Отпуск")}});
    ASSERT_TRUE(change.commit());
    f->LeftPanelClick(1);
    EXPECT_EQ(f->LastPageName(), QStringLiteral("tsList"));
    // After leaving the page nothing is pending, the reopened file has code 99, and fileSaved
    // never fired.
    EXPECT_FALSE(w.db->hasPendingChanges());
    EXPECT_TRUE(w.reopen()->tbCat().findCode(99).has_value());
    EXPECT_EQ(saved.count(), 0);
}

// Every change reaches the files with its own operation: one that the disk
// refuses is told at once and undone, so leaving the page has nothing left
// to write and never has to refuse.
TEST_F(MainFormTest, AChangeTheDiskRefusesIsToldAtOnceAndThePageCanBeLeft) {
    // The database is opened over the faulty file layer and gets its own session and window, not
    // the fixture's.
    test::FaultyVfs::install();
    Database db(w.dataPath(), test::FaultyVfs::name());
    Session s(db, w.clock, w.ui, w.programPath());
    TMainForm f(s);
    f.LeftPanelClick(4);
    auto* nav = test::child<DBNavigator>(&f, "DBNavigator4");
    const int users = db.tbUsers().liveCount();
    // Writes are made to fail while Insert is clicked, and heal lets them through again before the
    // checks.
    test::FaultyVfs::failAfter(0);
    const QStringList told =
        test::answerMessageBoxes([&] { nav->button(DBNavigator::Insert)->click(); });
    test::FaultyVfs::heal();
    // The refused insert produces exactly one message. The user count is unchanged both in memory
    // and after reopening.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(db.tbUsers().liveCount(), users);
    EXPECT_FALSE(db.hasPendingChanges());
    EXPECT_EQ(w.reopen()->tbUsers().liveCount(), users);
    // Leaving the page after the refusal shows nothing and really switches pages.
    EXPECT_TRUE(test::answerMessageBoxes([&] { f.LeftPanelClick(1); }).isEmpty());
    EXPECT_EQ(f.LastPageName(), QStringLiteral("tsList"));
    EXPECT_EQ(f.pcMain()->currentWidget()->objectName(), QStringLiteral("tsList"));
    // Once the files take it, the user is kept.
    f.LeftPanelClick(4);
    // Once the disk is healed, the same insert shows nothing and the new user survives a reopen.
    EXPECT_TRUE(
        test::answerMessageBoxes([&] { nav->button(DBNavigator::Insert)->click(); }).isEmpty());
    EXPECT_TRUE(test::answerMessageBoxes([&] { f.LeftPanelClick(1); }).isEmpty());
    EXPECT_EQ(f.LastPageName(), QStringLiteral("tsList"));
    EXPECT_EQ(w.reopen()->tbUsers().liveCount(), users + 1);
}

TEST_F(MainFormTest, TheListsStartAsTheStoredOptionsAsk) {
    {
        // This is a first start. The options are changed only in the session, and the next window
        // reads them as stored, so closing this window keeps them.
        auto first = open(true);
        Options& o = w.s().options;
        o.cbSaveFilters = true;
        o.cbOutListAll = false;  // only the current user's expenses
        o.cbOutListFilter = false;
        first->close();
    }
    auto f = open();
    const auto ofUser1 = w.db->tbRash().rowsWhere(F::Rash::UserPoint, 1).size();
    // User 1 has fewer expenses than the table as a whole, so a grid count equal to ofUser1 shows
    // the filter was applied.
    ASSERT_LT(ofUser1, static_cast<size_t>(w.db->tbRash().liveCount()));
    EXPECT_EQ(linesOf(*f, "grdOutData"), static_cast<int>(ofUser1));
    // A later start shows the file's order (only a first start shows the
    // re-dated sample by date): the last line is the user's last record.
    auto* g = f->findChild<DataGrid*>(QStringLiteral("grdOutData"));
    TableView& v = g->tableModel()->view();
    const auto mine = w.db->tbRash().rowsWhere(F::Rash::UserPoint, 1);
    // The defaults -1 and -2 differ, so two missing codes cannot pass as equal.
    EXPECT_EQ(w.db->tbRash().intOr(v.rowAt(v.count() - 1), F::Rash::Code, -1),
              w.db->tbRash().intOr(mine.back(), F::Rash::Code, -2));
}

TEST_F(MainFormTest, TheAccountsGridKeepsItsStoredHeight) {
    {
        auto first = open();
        w.s().options.cbSaveFilters = true;
        w.s().options.grdCountsHeight = 180;
        first->close();
    }
    auto f = open();
    // The window is sized, shown and exposed before the page switch, so the grid gets a laid-out
    // height and not a default one.
    f->resize(1200, 800);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->LeftPanelClick(4);
    QApplication::processEvents();
    auto* grid = f->findChild<DataGrid*>(QStringLiteral("grdCounts"));
    EXPECT_EQ(grid->height(), 180);
    // The person drags the divider below the grid: the new height is kept.
    auto* split = f->findChild<QSplitter*>(QStringLiteral("splCounts"));
    ASSERT_TRUE(split);
    // QSplitter never shows handle 0; handle 1 is the divider between the first and second
    // widgets.
    QSplitterHandle* handle = split->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // The divider is dragged 60 pixels down, so the grid's height moves away from 180.
    QTest::mouseMove(handle, from + QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, 60));
    QApplication::processEvents();
    const int dragged = grid->height();
    EXPECT_NE(dragged, 180);
    f->close();
    auto again = open();
    again->resize(1200, 800);
    again->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
    again->LeftPanelClick(4);
    QApplication::processEvents();
    EXPECT_EQ(again->findChild<DataGrid*>(QStringLiteral("grdCounts"))->height(), dragged);
    // The dragged height is what the session's options hold after the second window opened.
    EXPECT_EQ(w.s().options.grdCountsHeight, dragged);
}

// On a narrow window the note gives way and the sum stays in sight; the
// widths the person chose are what is kept.
TEST_F(MainFormTest, AtANarrowWidthTheSumStaysInSightAndTheNoteGivesWay) {
    auto f = open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    struct Case {
        int page;
        const char* grid;
        int note;
        int wide;  // the note's own width
    };
    // Page 1 is the expense grid, with its note in column 5 at 220 pixels. Page 2 is the income
    // grid, with its note in column 4 at 260 pixels.
    for (const Case& c : {Case{1, "grdOutData", 5, 220}, Case{2, "grdInList", 4, 260}}) {
        SCOPED_TRACE(c.grid);
        f->LeftPanelClick(c.page);
        auto* g = f->findChild<DataGrid*>(QLatin1String(c.grid));
        ASSERT_TRUE(g);
        // The sum is the last column, so its index is the column count minus one.
        const int sum = g->model()->columnCount() - 1;
        ASSERT_EQ(g->model()->headerData(sum, Qt::Horizontal).toString(), QStringLiteral("Сумма"));
        ASSERT_EQ(g->model()->headerData(c.note, Qt::Horizontal).toString(),
                  QStringLiteral("Примечание"));
        const int wide = c.wide;
        for (int width : {1400, 1055}) {
            f->resize(width, 650);
            QApplication::processEvents();
            QHeaderView* h = g->horizontalHeader();
            // At both window widths, 1400 and 1055, the sum column must lie wholly inside the
            // viewport, neither past its right edge nor scrolled off to the left.
            EXPECT_LE(h->sectionViewportPosition(sum) + h->sectionSize(sum), g->viewport()->width())
                << width;
            EXPECT_GE(h->sectionViewportPosition(sum), 0) << width;
        }
        // After the narrow width the note column is narrower than its own width. At 1400 it gets
        // that width back.
        EXPECT_LT(g->columnWidth(c.note), wide);
        f->resize(1400, 650);
        QApplication::processEvents();
        EXPECT_EQ(g->columnWidth(c.note), wide);
    }
    // The window is closed while narrow, and the kept widths must still be the chosen 220 and 260,
    // not the shrunk ones.
    f->resize(1055, 650);
    QApplication::processEvents();
    f->close();
    EXPECT_EQ(w.s().options.grdOutDataWidths[5], 220);
    EXPECT_EQ(w.s().options.grdInListWidths[4], 260);
}

TEST(SecondInstance, EndsQuietlyWhileTheFirstRuns) {
    test::TempFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both processes get the same home folder and the offscreen platform.
    env.insert(QStringLiteral("VELMARA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(QStringLiteral(VELMARA_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    // The first one holds the lock once it made its data folder.
    for (int i = 0; i < 100 && !QFile::exists(home.path() + "base/outlist.adb"); ++i) {
        QThread::msleep(100);
    }
    QThread::msleep(500);
    ASSERT_EQ(first.state(), QProcess::Running);
    QElapsedTimer t;
    t.start();
    second.start(QStringLiteral(VELMARA_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    // The second program must end on its own with status 0, while the first program keeps running.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_GE(t.elapsed(), 500);  // after its pause
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first program never closes by itself, so it is killed and reaped.
    first.kill();
    first.waitForFinished();
}

}  // namespace
}  // namespace velmara
