// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/backup.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "store/file_store.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Each test gets a fresh world dated 5 March 2012. folder() builds the copy folder for that same
// date, so the two dates must stay equal or every test looks in the wrong place.
class BackupTest : public ::testing::Test {
  protected:
    test::TestWorld w{QDate(2012, 3, 5)};
    QString folder() const { return backupFolder(w.programPath(), QDate(2012, 3, 5)); }
};

// Lists every entry except . and .., hidden ones included, sorted by name. A hidden leftover such
// as a partial copy folder therefore makes any list comparison fail.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The copy holds the tables of the data folder record for record, its own
// text files byte for byte, and nothing else.
void expectCopyOf(const QString& copy, const QString& data) {
    // The expected names are each table file name that is not empty, plus each program text file
    // present in the data folder. They are sorted so they compare with entries(). Paths are joined
    // by plain concatenation, so data must end with a slash.
    QStringList expected;
    for (int i = 0; i < kTableCount; ++i) {
        const QString name = schemaOf(static_cast<TableId>(i)).fileName;
        if (!name.isEmpty()) expected << name;
    }
    for (const QString& name : backupTextFiles()) {
        if (QFile::exists(data + name)) expected << name;
    }
    expected.sort();
    EXPECT_EQ(entries(copy), expected);
    for (const QString& name : backupTextFiles())
        EXPECT_EQ(test::readFile(copy + "/" + name), test::readFile(data + name))
            << name.toStdString();
    // The copy gets a slash appended because the path is again joined by concatenation. Tables and
    // tips are loaded on both sides before rows are compared.
    Database original(data), copied(copy + "/");
    ASSERT_TRUE(original.loadAll());
    ASSERT_TRUE(original.loadTips());
    ASSERT_TRUE(copied.loadAll());
    ASSERT_TRUE(copied.loadTips());
    // Tables up to TableId::S are compared. Rows are paired by their position in allRows(), so the
    // copy must keep row order as well as each rid and field value.
    for (int i = 0; i <= static_cast<int>(TableId::S); ++i) {
        const Table& a = original.table(static_cast<TableId>(i));
        const Table& b = copied.table(static_cast<TableId>(i));
        // This stops here when the counts differ, so rb is never indexed past its end.
        ASSERT_EQ(a.liveCount(), b.liveCount()) << i;
        const auto ra = a.allRows(), rb = b.allRows();
        for (size_t r = 0; r < ra.size(); ++r) {
            EXPECT_EQ(a.rid(ra[r]), b.rid(rb[r]));
            for (int f = 0; f < static_cast<int>(a.schema().fields.size()); ++f)
                EXPECT_EQ(a.value(ra[r], f), b.value(rb[r], f)) << i << " " << f;
        }
    }
}

TEST_F(BackupTest, FolderOfTheDay) {
    EXPECT_EQ(folder(), w.programPath() + "RCopy/2012-03-05");
}

// With an interval of 3 days, a last copy on 3 March is only two days old: no copy, no folder and
// no message. A last copy on 2 March is three days old: the copy is made, the date moves to 5
// March, and one information message names the folder.
TEST_F(BackupTest, AutomaticCopiesFollowTheInterval) {
    Options& o = w.s().options;
    o.cbRCopy = true;
    o.seRCopy = 3;
    o.lastRCopyDate = QDate(2012, 3, 3);  // two days ago
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_TRUE(w.ui.messages().empty());

    o.lastRCopyDate = QDate(2012, 3, 2);  // three days ago
    EXPECT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
    EXPECT_EQ(o.lastRCopyDate, QDate(2012, 3, 5));
    expectCopyOf(folder(), w.dataPath());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(
        w.ui.messages()[0].text,
        QStringLiteral("Создана резервная копия базы.\r\nКопия находится в папке: ") + folder());
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));

    // With the option off and the last argument false, even a date years back makes no copy.
    o.cbRCopy = false;
    o.lastRCopyDate = QDate(2000, 1, 1);
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
}

// The first copy holds mem.lst. Then nac.adb is added, mem.lst is removed and a Cat row is
// inserted. The second copy must show all three changes, because expectCopyOf checks the exact
// entry list and every row. Only one day folder may remain.
TEST_F(BackupTest, ASecondCopyOnTheSameDayReplacesTheFirstAndTheButtonIgnoresTheOption) {
    w.s().options.cbRCopy = false;
    test::writeFile(w.dataPath() + "mem.lst", "Зарплата\r\n2\r\n");
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    test::writeFile(w.dataPath() + "nac.adb", "1|1\r\n");
    QFile::remove(w.dataPath() + "mem.lst");
    {
        Database::Operation op(*w.db);
        w.db->tbCat().insert(op, {{0, 99}, {1, QStringLiteral("После первой копии")}});
        op.commit();
    }
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    EXPECT_EQ(test::readFile(folder() + "/nac.adb"), QByteArray("1|1\r\n"));
    expectCopyOf(folder(), w.dataPath());
    EXPECT_EQ(entries(w.programPath() + "RCopy"), QStringList{"2012-03-05"});
}

// The data folder is salted with journals, temporary and stray files, a hidden file and a
// subfolder. A hidden partial folder is also left under RCopy. The copy must take only tables and
// text files, and the partial folder must be gone afterwards.
TEST_F(BackupTest, ACopyTakesTheTablesAndTheProgramsOwnFilesOnly) {
    const QString base = w.dataPath();
    for (const QString& name : backupTextFiles())
        test::writeFile(base + name, name.toUtf8() + "\r\n");
    // What crashes, interrupted writes and other programs leave behind.
    for (const char* name : {"cat.adb-mj0A1B2C9D3", "old.adb-journal", "outlist.adb.compact",
                             "cat.adb.new", "velmara.tmp", "notes.txt", ".hidden"}) {
        test::writeFile(base + name, "x");
    }
    QDir().mkpath(base + "folder");
    // And what a crash in an earlier copy left.
    QDir().mkpath(w.programPath() + "RCopy/.2012-02-01.partial");
    test::writeFile(w.programPath() + "RCopy/.2012-02-01.partial/cat.adb", "half");
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    expectCopyOf(folder(), base);
    EXPECT_EQ(entries(w.programPath() + "RCopy"), QStringList{"2012-03-05"});
}

// The disk fails at every point of a copy in turn: a failed copy leaves
// nothing behind and the day's earlier copy as it was.
TEST_F(BackupTest, AFailedCopyLeavesNoPartOfItAndKeepsTheEarlierOne) {
    // A good copy of the day is taken and RCopy is snapshotted. A row is then removed so that any
    // later copy would differ from that snapshot.
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    const QString rcopy = w.programPath() + "RCopy";
    const auto before = test::snapshotFolder(rcopy);
    {
        Database::Operation op(*w.db);
        w.db->tbRash().remove(op, w.db->tbRash().allRows()[0]);
        op.commit();
    }
    test::FaultyVfs::install();
    Database faulty(w.dataPath(), test::FaultyVfs::name());
    ASSERT_TRUE(faulty.loadAll());
    int failures = 0;
    // The budget is how far the faulty file system lets the copy go before it fails. Each failed
    // attempt must leave RCopy exactly as snapshotted. The loop ends at the first success, which
    // must match the changed data. More than ten failing budgets show that faults hit many points.
    for (int budget = 0; budget < 500; ++budget) {
        test::FaultyVfs::failAfter(budget);
        Status s = makeBackupCopy(faulty, w.dataPath(), folder());
        test::FaultyVfs::heal();
        if (s) break;
        ++failures;
        EXPECT_EQ(entries(rcopy), QStringList{"2012-03-05"}) << budget;
        ASSERT_EQ(test::snapshotFolder(rcopy), before) << budget;
    }
    EXPECT_GT(failures, 10);
    expectCopyOf(folder(), w.dataPath());
}

TEST_F(BackupTest, NothingAfterALoadErrorAndAFailedCopyIsReported) {
    // After a load error no copy is made and nothing is shown, not even an error.
    w.db->setDBLoadError();
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    EXPECT_TRUE(w.ui.messages().empty());

    // A second world, so the load error set above plays no part.
    test::TestWorld other(QDate(2012, 3, 5));
    // A file where the copy folder should be: nothing can be copied into it.
    QDir().mkpath(other.programPath() + "RCopy");
    test::writeFile(other.programPath() + "RCopy/2012-03-05", "in the way");
    EXPECT_FALSE(RunRCopy(other.s().db, other.s().ui, other.s().options, other.s().today(),
                          other.s().programPath, true));
    ASSERT_EQ(other.ui.messages().size(), 1u);
    EXPECT_EQ(other.ui.messages()[0].text,
              QStringLiteral("Не удалось создать резервную копию базы!"));
    EXPECT_EQ(other.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    // The blocking file keeps its bytes and no other entry appears beside it.
    EXPECT_EQ(test::readFile(other.programPath() + "RCopy/2012-03-05"), "in the way");
    EXPECT_EQ(entries(other.programPath() + "RCopy"), QStringList{"2012-03-05"});
}

// Thinning keeps the ten newest copies and the newest of every month.
TEST(BackupThinning, TheNewestTenAndTheNewestOfEachMonthStay) {
    // March 2013 gives 15 days, from the 30th down to the 2nd. Weekly dates then run from 25
    // February down to 3 December. The ten newest are the March days 30 to 14, counting the
    // before-restore copy. Of the rest, only the newest of each month stays: 25 Feb, 28 Jan and 31
    // Dec, making 13 in all.
    std::vector<BackupCopy> copies;
    // Newest first: every other day of March 2013, then one a week back to
    // December 2012.
    QStringList names;
    for (QDate d(2013, 3, 30); d >= QDate(2013, 3, 2); d = d.addDays(-2))
        names << d.toString(QStringLiteral("yyyy-MM-dd"));
    for (QDate d(2013, 2, 25); d >= QDate(2012, 12, 1); d = d.addDays(-7))
        names << d.toString(QStringLiteral("yyyy-MM-dd"));
    // The inserted copy is dated 24 March by its first ten characters and counts among the ten
    // newest.
    names.insert(3, QStringLiteral("2013-03-24-before-restore"));
    for (const QString& n : names)
        copies.push_back({"/rc/" + n, n, QDate::fromString(n.left(10), Qt::ISODate), {}, 1});
    QStringList gone;
    for (const BackupCopy& c : copiesToThin(copies, "/rc/2013-03-30"))
        gone << c.name;
    QStringList kept;
    for (const BackupCopy& c : copies) {
        if (!gone.contains(c.name)) kept << c.name;
    }
    EXPECT_EQ(kept,
              (QStringList{"2013-03-30", "2013-03-28", "2013-03-26", "2013-03-24-before-restore",
                           "2013-03-24", "2013-03-22", "2013-03-20", "2013-03-18", "2013-03-16",
                           "2013-03-14", "2013-02-25", "2013-01-28", "2012-12-31"}));
    // The copy just made is never among them, however old its day.
    EXPECT_EQ(static_cast<qsizetype>(copiesToThin(copies, "/rc/2013-01-07").size()),
              gone.size() - 1);
}

// A copy thins the older ones on disk, but only a sound copy may stand in
// for them.
TEST_F(BackupTest, ACopyThinsTheOlderOnesOnlyWhenItIsSound) {
    // Fourteen day folders, 4 March back to 20 February; 2012 has a 29 February. With today's
    // folder that makes 15, and the ten newest run from 5 March to 25 February. So 24 February
    // goes, and February's newest, the 29th, stays anyway.
    const QString rcopy = w.programPath() + "RCopy/";
    for (int i = 1; i <= 14; ++i)
        QDir().mkpath(rcopy + QDate(2012, 3, 5).addDays(-i).toString("yyyy-MM-dd"));
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    QStringList left = entries(rcopy);
    EXPECT_EQ(left.size(), 10) << left.join(' ').toStdString();
    EXPECT_TRUE(left.contains("2012-03-05"));
    EXPECT_TRUE(left.contains("2012-02-25"));
    EXPECT_FALSE(left.contains("2012-02-24"));

    // Older copies again, and the new copy damaged: nothing goes.
    for (int i = 20; i <= 30; ++i)
        QDir().mkpath(rcopy + QDate(2012, 3, 5).addDays(-i).toString("yyyy-MM-dd"));
    const QStringList before = entries(rcopy);
    // Damaging users.adb in the new copy makes thinning delete nothing and return an empty list,
    // even with eleven more old folders present.
    test::writeFile(folder() + "/users.adb", "испорчен");
    EXPECT_EQ(thinBackupCopies(w.programPath(), folder()), QStringList());
    EXPECT_EQ(entries(rcopy), before);
}

}  // namespace
}  // namespace velmara
