#include "app/ui/main_form.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/program.h"
#include "common/ui/page.h"
#include "support/test_world.h"
#include "users/password.h"

namespace velmara {
namespace {

// A main window over a sample folder that was never opened.
class MainFormTest : public ::testing::Test {
  protected:
    MainFormTest() : w(QDate(2013, 3, 15), false) {
        w.ui.onDialog(
            QStringLiteral("TdlgSovet"), [](DialogValues&) {}, true);
    }
    std::unique_ptr<TMainForm> open(bool firstStart = false) {
        w.s().isFRun = firstStart;
        return std::make_unique<TMainForm>(w.s());
    }
    test::TestWorld w;
};

TEST_F(MainFormTest, TheFrameHasItsNinePagesAndButtons) {
    auto f = open();
    EXPECT_EQ(f->objectName(), QStringLiteral("TMainForm"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Велмара - учет личных финансов"));
    QTabWidget* pc = f->findChild<QTabWidget*>(QStringLiteral("pc_main"));
    ASSERT_TRUE(pc);
    EXPECT_FALSE(pc->tabBar()->isVisibleTo(f.get()));
    const char* pages[] = {"tsList",    "tsInList",  "tsCredit", "tsCounts", "tsSprv",
                           "tsOptions", "tsMainRep", "tsHelp",   "tsPlan"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pc->widget(i)->objectName(), QLatin1String(pages[i]));
        EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("pl%1").arg(i + 1)));
    }
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("PanelLeft1")));
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("imAvatar")));
    EXPECT_TRUE(f->findChild<QWidget*>(QStringLiteral("psb")));
    EXPECT_EQ(pc->currentIndex(), 0);
    EXPECT_EQ(f->LastPageName(), QStringLiteral("tsList"));

    f->findChild<QToolButton*>(QStringLiteral("pl4"))->click();
    EXPECT_EQ(pc->currentWidget()->objectName(), QStringLiteral("tsCounts"));
    EXPECT_EQ(f->LastLeftPanel(), 4);
    EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("pl4"))->styleSheet().contains("bold"));
    EXPECT_FALSE(f->findChild<QToolButton*>(QStringLiteral("pl1"))->styleSheet().contains("bold"));
}

TEST_F(MainFormTest, SwitchingPagesRewritesNoFileWhenNothingChanged) {
    auto f = open();
    const auto before = test::snapshotFolder(w.dataPath());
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
    const int expenses = w.db->tbRash().liveCount();
    f->close();
    auto again = w.reopen();
    EXPECT_EQ(again->tbRash().liveCount(), expenses);
    EXPECT_TRUE(QFile::exists(w.programPath() + "velmara.ini"));
    EXPECT_TRUE(QFile::exists(w.dataPath() + "nac.adb"));
}

TEST_F(MainFormTest, ALoadErrorIsReportedAndTheWindowClosesWithoutWriting) {
    QFile::remove(w.dataPath() + "uncat.adb");
    const auto before = test::snapshotFolder(w.dataPath());
    auto f = open();
    f->show();
    f->deferredStart();
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Ошибка загрузки базы данных!")});
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST_F(MainFormTest, PagesStayHiddenUntilThePasswordIsAccepted) {
    {
        // A stored password and the option to ask for it.
        Options o;
        o.cbInPWD = true;
        o.startPassword = hashStartPassword(QStringLiteral("пароль"), "salt", 100);
        ASSERT_TRUE(w.db->loadAll());
        w.s().options = o;
        saveOptions(w.s().db, w.s().options, w.s().formats.shortDateFormat());
    }
    auto f = open();
    f->show();
    QWidget* pages = f->findChild<QWidget*>(QStringLiteral("pc_main"));
    EXPECT_FALSE(pages->isVisible());
    EXPECT_FALSE(f->findChild<QWidget*>(QStringLiteral("PanelLeft1"))->isVisible());
    w.ui.answerPassword(QStringLiteral("gfhjkm"));  // the Latin keys of "пароль"
    f->deferredStart();
    EXPECT_TRUE(pages->isVisible());
    EXPECT_TRUE(f->isVisible());
}

TEST(SecondInstance, EndsQuietlyWhileTheFirstRuns) {
    test::TempFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_GE(t.elapsed(), 500);  // after its pause
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

}  // namespace
}  // namespace velmara
