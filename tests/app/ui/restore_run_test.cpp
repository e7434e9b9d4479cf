// SPDX-License-Identifier: GPL-3.0-or-later
// A backup copy restored through the program as it runs: from the options
// page, and from the load error of a start that found its data damaged; and
// a program folder that cannot hold the lock file.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/ui/main_form.h"
#include "app/ui/start.h"
#include "backup/backup.h"
#include "backup/restore.h"
#include "common/clock.h"
#include "common/instance_lock.h"
#include "common/tips_request.h"
#include "ledger/records.h"
#include "settings/ini_file.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/page_tools.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// The clock and the expense added after the backup both use this date.
const QDate kToday(2013, 3, 15);

// A program folder that was used before (its layout file exists), with a
// copy of its data from the 1st and one more expense since.
struct UsedFolder {
    // The backup is made before the extra expense is committed, so the copy has exactly one
    // expense fewer than the live folder.
    UsedFolder() {
        EXPECT_TRUE(createDataFolder(home.path() + "base/"));
        // Writing the layout file marks the folder as used before.
        SaveIni(home.path() + "velmara.ini", IniLayout{});
        Database db(home.path() + "base/");
        EXPECT_TRUE(db.loadAll());
        // The member `home` and the path `copy` are initialized before this body runs, so the copy
        // goes into RCopy/2013-03-01 under the temporary folder.
        EXPECT_TRUE(makeBackupCopy(db, home.path() + "base/", copy));
        Database::Operation op(db);
        createRecord(op, TableId::Rash,
                     {{F::Rash::Date, kToday},
                      {F::Rash::Month, 3},
                      {F::Rash::Year, 2013},
                      {F::Rash::Summ, Money::fromUnits(999)},
                      {F::Rash::CountPoint, 1},
                      {F::Rash::UserPoint, 1}});
        op.commit();
        // One is subtracted for the expense committed after the copy was made.
        expensesInCopy = db.tbRash().liveCount() - 1;
    }
    test::TempFolder home;
    QString copy = home.path() + "RCopy/2013-03-01";
    int expensesInCopy = 0;
};

int runWithWatchdog(const QString& home, const Clock& clock, test::ScriptedInteraction& ui,
                    const WindowMade& made) {
    // If the run hangs, the single-shot timer ends the event loop with 99, so the status check
    // fails instead of the test waiting forever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(30000);
    return runProgram(home, clock, ui, made);
}

TEST(RestoreRun, FromTheOptionsPageTheCopyComesBackAndTheProgramStartsOverIt) {
    UsedFolder f;
    FixedClock clock(kToday);
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    Session* session = nullptr;
    int runs = 0;
    QMap<QString, QByteArray> restored;
    QStringList listed;
    int expensesAfterRestart = -1;
    // The tips request comes once per start. On the first start the handler drives the restore; on
    // the second it counts the expenses and closes the window.
    ui.onShown<TipsRequest>(
        [&] {
            ++runs;
            if (runs == 1) {
                // The zero-delay timer defers the clicks until the tips handler has returned.
                QTimer::singleShot(0, [&] {
                    form->LeftPanelClick(6);
                    auto* list = test::child<QTreeWidget>(form, "lvRCopy");
                    for (int i = 0; i < list->topLevelItemCount(); ++i) {
                        const QTreeWidgetItem* item = list->topLevelItem(i);
                        // Each listed entry gives columns 0 and 2, then "size" when column 1 has
                        // text or "?" when it is empty.
                        listed << item->text(0) + " " + item->text(2) + " " +
                                      (item->text(1).isEmpty() ? "?" : "size");
                    }
                    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
                    // The yes is queued before the click, because the restore asks its question
                    // during the click.
                    ui.answerYes();  // replace the data
                    test::child<QToolButton>(form, "bRestoreRCopy")->click();
                    // The data folder is captured right after the restore, before the program
                    // starts again.
                    restored = test::snapshotFolder(f.home.path() + "base/");
                });
            } else {
                expensesAfterRestart = session->db.tbRash().liveCount();
                QTimer::singleShot(0, form, &QWidget::close);
            }
        },
        true);
    const int status = runWithWatchdog(f.home.path(), clock, ui, [&](Session& s, TMainForm& w) {
        session = &s;
        form = &w;
    });
    EXPECT_EQ(status, 0);
    // Two tips requests mean the program started a second time over the restored data.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(listed, QStringList{"01.03.2013 2013-03-01 size"});
    EXPECT_EQ(restored, test::snapshotFolder(f.copy));
    EXPECT_EQ(expensesAfterRestart, f.expensesInCopy);
    // The data that were replaced are kept under a folder named for today with "-before-restore".
    EXPECT_TRUE(QFile::exists(f.home.path() + "RCopy/2013-03-15-before-restore/outlist.adb"));
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST(RestoreRun, AStartThatFindsItsDataDamagedOffersTheCopies) {
    UsedFolder f;
    // A bit is flipped beyond the first 4096 bytes of outlist.adb. The question must then name the
    // file and the checksum of page 2.
    test::flipBit(f.home.path() + "base/outlist.adb", 4096 + 600, 0);
    FixedClock clock(kToday);
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    Session* session = nullptr;
    int expensesAfterRestart = -1;
    // The answers are used in order: yes to restoring, the only copy offered, then yes to
    // replacing the data.
    ui.answerYes();  // restore?
    ui.onDialog<RestoreRequest>([](const RestoreRequest& r) {
        EXPECT_EQ(r.copies.size(), 1u);
        return RestoreChoice{r.copies.front().path};
    });
    ui.answerYes();  // replace the data?
    ui.onShown<TipsRequest>([&] {
        expensesAfterRestart = session->db.tbRash().liveCount();
        QTimer::singleShot(0, form, &QWidget::close);
    });
    const int status = runWithWatchdog(f.home.path(), clock, ui, [&](Session& s, TMainForm& w) {
        session = &s;
        form = &w;
    });
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(ui.questionsAsked().empty());
    const QString asked = ui.questionsAsked()[0].text;
    EXPECT_TRUE(asked.contains(QStringLiteral("\"outlist.adb\""))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("контрольная сумма страницы 2")))
        << asked.toStdString();
    EXPECT_EQ(expensesAfterRestart, f.expensesInCopy);
    EXPECT_TRUE(ui.allAnswersUsed());
}

// Only a second program on the same folder ends without a word; a folder
// that cannot hold the lock file is told, and the status is not 0.
TEST(ProgramLock, AFolderThatCannotHoldTheLockIsToldAndEndsWithAnError) {
    test::TempFolder dir;
    // A plain file sits where the home folder should be. Both the file itself and a path below it
    // are tried as homes.
    test::writeFile(dir.file("file"), "не папка");
    for (const QString& home : {dir.file("file"), dir.file("file/below")}) {
        test::ScriptedInteraction ui;
        InstanceLock lock;
        // Each attempt returns 1 and shows one critical message that names velmara.lock.
        EXPECT_EQ(takeProgramLock(home, lock, ui), 1) << home.toStdString();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Критическая ошибка"));
        EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("velmara.lock")));
    }
    test::ScriptedInteraction ui;
    InstanceLock first, second;
    // The first take holds the lock and returns no value. The second take on the same folder
    // returns 0 and shows nothing.
    EXPECT_FALSE(takeProgramLock(dir.path(), first, ui).has_value());
    EXPECT_EQ(takeProgramLock(dir.path(), second, ui), 0);
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace velmara
