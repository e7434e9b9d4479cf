// SPDX-License-Identifier: GPL-3.0-or-later
// A backup copy put in the place of the data folder: checked first, the
// replaced data kept as a copy, and whole folders on both sides whatever
// step a crash interrupts.
#include "backup/restore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "backup/backup.h"
#include "ledger/records.h"
#include "store/record_codes.h"
#include "support/changes.h"
#include "support/page_tools.h"
#include "support/test_world.h"

namespace velmara {
namespace {

using Snapshot = QMap<QString, QByteArray>;

const QDate kToday(2013, 3, 15);

class RestoreTest : public ::testing::Test {
  protected:
    // A copy of the sample, then one more expense in the data folder: the
    // two differ.
    void SetUp() override {
        ASSERT_TRUE(RunRCopy(*w.db, w.ui, w.s().options, kToday, w.programPath(), true));
        copy = backupFolder(w.programPath(), kToday);
        Database::Operation op(*w.db);
        createRecord(op, TableId::Rash,
                     {{F::Rash::Date, kToday},
                      {F::Rash::Month, 3},
                      {F::Rash::Year, 2013},
                      {F::Rash::Summ, Money::fromUnits(777)},
                      {F::Rash::CountPoint, 1},
                      {F::Rash::UserPoint, 1}});
        op.commit();
        w.ui.clearRecords();
        copied = test::snapshotFolder(copy);
        current = test::snapshotFolder(w.dataPath());
        ASSERT_NE(copied, current);
    }
    // The hidden folders of a restore under way.
    QStringList leftovers() const {
        return QDir(w.programPath())
            .entryList({QStringLiteral(".base*")}, QDir::AllEntries | QDir::Hidden);
    }
    test::TestWorld w{kToday};
    QString copy;
    Snapshot copied, current;
};

TEST_F(RestoreTest, TheCopyComesBackByteForByteAndTheReplacedDataAreKept) {
    QString savedAs;
    const Status s = restoreBackupCopy(*w.db, w.programPath(), copy, kToday, &savedAs);
    ASSERT_TRUE(s) << s.message().toStdString();
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), copied);
    EXPECT_EQ(savedAs, w.programPath() + QStringLiteral("RCopy/2013-03-15-before-restore"));
    EXPECT_EQ(test::snapshotFolder(savedAs), current);
    EXPECT_EQ(leftovers(), QStringList());
    // The run over the old folder writes nothing any more.
    EXPECT_TRUE(w.db->folderReleased());
    {
        test::Changes late(*w.db);
        w.db->tbCat().setValue(late.op(), *w.db->tbCat().findCode(1), F::Cat::Name,
                               QStringLiteral("Поздно"));
        EXPECT_FALSE(late.commit());
    }
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), copied);
    // Both are offered for the next restore, the one made here told apart.
    const std::vector<BackupCopy> copies = listBackupCopies(w.programPath());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].name, QStringLiteral("2013-03-15-before-restore"));
    EXPECT_EQ(copies[0].purpose, QStringLiteral("данные перед восстановлением из копии"));
    EXPECT_EQ(copies[1].name, QStringLiteral("2013-03-15"));
    EXPECT_TRUE(copies[1].purpose.isEmpty());
    EXPECT_GT(copies[1].bytes, 10000);
    // A second restore the same day keeps the data it replaces apart too.
    ASSERT_TRUE(restoreBackupCopy(*w.db, w.programPath(), copies[0].path, kToday, &savedAs));
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), current);
    EXPECT_EQ(savedAs, w.programPath() + QStringLiteral("RCopy/2013-03-15-before-restore-2"));
}

TEST_F(RestoreTest, ADamagedCopyIsRefusedAndNothingChanges) {
    test::flipBit(copy + QStringLiteral("/outlist.adb"), 4096 + 100, 4);
    QString savedAs;
    const Status s = restoreBackupCopy(*w.db, w.programPath(), copy, kToday, &savedAs);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.message().startsWith(
        QStringLiteral("Копия \"2013-03-15\" повреждена, данные из нее не восстановлены:")));
    EXPECT_TRUE(s.message().contains(QStringLiteral("outlist.adb: ")));
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), current);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(w.db->folderReleased());
    // The person's restore says so, and the program goes on over its data.
    w.ui.answerYes();
    EXPECT_FALSE(restoreFromCopy(*w.db, w.ui, w.programPath(), copy, kToday));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    test::Changes next(*w.db);
    w.db->tbCat().setValue(next.op(), *w.db->tbCat().findCode(1), F::Cat::Name,
                           QStringLiteral("Дальше"));
    EXPECT_TRUE(next.commit());
}

// A crash at each step of the restore, and the next start: the data folder
// is whole (the old or the restored one), and the other set of data is whole
// beside it. Nothing of the restore is left hidden.
TEST_F(RestoreTest, ACrashAtAnyStepLeavesBothFoldersWhole) {
    struct Crash {};
    for (const char* at : {"copied", "staged", "swapped", "kept"}) {
        SCOPED_TRACE(at);
        test::TestWorld world(kToday);
        ASSERT_TRUE(
            RunRCopy(*world.db, world.ui, world.s().options, kToday, world.programPath(), true));
        const QString copyPath = backupFolder(world.programPath(), kToday);
        {
            Database::Operation op(*world.db);
            world.db->tbCat().setValue(op, *world.db->tbCat().findCode(1), F::Cat::Name,
                                       QStringLiteral("Изменено после копии"));
            op.commit();
        }
        const Snapshot copyFiles = test::snapshotFolder(copyPath);
        const Snapshot oldFiles = test::snapshotFolder(world.dataPath());
        bool stopped = false;
        try {
            static_cast<void>(restoreBackupCopy(*world.db, world.programPath(), copyPath, kToday,
                                                nullptr, [&](const char* step) {
                                                    if (QByteArray(step) == at) throw Crash{};
                                                }));
        } catch (const Crash&) {
            stopped = true;
        }
        ASSERT_TRUE(stopped);
        world.db.reset();  // the process is gone
        finishInterruptedRestore(world.programPath(), kToday);
        const Snapshot now = test::snapshotFolder(world.dataPath());
        ASSERT_TRUE(now == oldFiles || now == copyFiles);
        EXPECT_EQ(test::snapshotFolder(copyPath), copyFiles);
        if (now == copyFiles) {
            // The replaced data were kept as a copy of their own.
            bool kept = false;
            for (const BackupCopy& c : listBackupCopies(world.programPath()))
                kept = kept || test::snapshotFolder(c.path) == oldFiles;
            EXPECT_TRUE(kept);
        }
        EXPECT_EQ(QDir(world.programPath())
                      .entryList({QStringLiteral(".base*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        Database again(world.dataPath());
        EXPECT_TRUE(again.loadAll());
    }
}

// Where the file system cannot swap two folders in one step, the restore
// renames twice; a crash between the two leaves no data folder at all, and
// the next start puts the whole one in place.
TEST(RestoreStates, TheNextStartCompletesOrUndoesAnInterruptedSwap) {
    struct Case {
        const char* name;
        bool base, staged, aside;  // which folders the crash left
        const char* expected;      // whose data end up in base
        bool oldKept;              // the old data wait under RCopy/
    };
    const Case cases[] = {
        {"between the two renames", false, true, true, "new", true},
        {"after the second rename", true, false, true, "new", true},
        {"the prepared copy vanished", false, false, true, "old", false},
        {"prepared, never put in place", true, true, false, "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder home;
        auto folder = [&](const QString& name, const QByteArray& whose, bool marker) {
            ASSERT_TRUE(QDir().mkpath(home.path() + name));
            test::writeFile(home.path() + name + "/outlist.adb", whose);
            if (marker) test::writeFile(home.path() + name + "/.restored-from-copy", {});
        };
        // The copy carries the mark while it is on its way in.
        if (c.base) folder("base", c.staged || !c.aside ? "old" : "new", !c.staged && c.aside);
        if (c.staged) folder(".base.restoring", "new", true);
        if (c.aside) folder(".base.replaced", "old", false);
        finishInterruptedRestore(home.path(), kToday);
        EXPECT_EQ(test::readFile(home.path() + "base/outlist.adb"), QByteArray(c.expected));
        EXPECT_FALSE(QFile::exists(home.path() + "base/.restored-from-copy"));
        const std::vector<BackupCopy> copies = listBackupCopies(home.path());
        EXPECT_EQ(copies.size(), c.oldKept ? 1u : 0u);
        if (c.oldKept) {
            EXPECT_EQ(test::readFile(copies[0].path + "/outlist.adb"), QByteArray("old"));
        }
        EXPECT_EQ(QDir(home.path())
                      .entryList({QStringLiteral(".base*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

}  // namespace
}  // namespace velmara
