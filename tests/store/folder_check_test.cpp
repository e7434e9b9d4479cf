// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a data folder: silent on a sound one, each seeded kind of
// damage found and named, nothing in the folder changed.
#include "store/folder_check.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "store/file_store.h"
#include "store/sample_data.h"
#include "store/sqlite.h"
#include "store/table.h"
#include "support/page_tools.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

class FolderCheck : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(createDataFolder(base)); }
    void sql(const QString& file, const QString& text) {
        sql::Connection c;
        ASSERT_TRUE(c.open(base + file, SQLITE_OPEN_READWRITE));
        const Status s = c.exec(text);
        ASSERT_TRUE(s) << s.message().toStdString();
    }
    QStringList lines() {
        QStringList out;
        for (const CheckFinding& f : checkDataFolder(base))
            out << f.line();
        return out;
    }
    test::TempFolder dir;
    QString base = dir.path() + QStringLiteral("base/");
};

TEST_F(FolderCheck, ASoundFolderHasNoFindingsInEitherFormat) {
    EXPECT_EQ(lines(), QStringList());
    // The first format, without checksums, is no damage.
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        if (!sc.stored()) continue;
        Table t(sc);
        ASSERT_TRUE(FileStore::readFile(base + sc.fileName, t));
        ASSERT_TRUE(
            FileStore::writeFile(base + sc.fileName, t, {}, FileStore::kFirstFormatVersion));
    }
    EXPECT_EQ(lines(), QStringList());
}

// A folder of an earlier version lacks the tables added since; the
// program makes them at its next start, so they are no finding. A table
// every version has is.
TEST_F(FolderCheck, TablesAddedLaterMayBeMissingButNotTheOthers) {
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        if (sc.stored() && sc.addedLater) {
            ASSERT_TRUE(QFile::remove(base + sc.fileName)) << sc.fileName.toStdString();
        }
    }
    EXPECT_EQ(lines(), QStringList());
    ASSERT_TRUE(QFile::remove(base + QStringLiteral("counts.adb")));
    const QStringList found = lines();
    ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("counts.adb"))) << found[0].toStdString();
}

TEST_F(FolderCheck, EachKindOfDamageIsFoundAndNamed) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        QStringList expected;  // parts of the one line expected
    };
    const Case cases[] = {
        {"a flipped bit",
         [&] { test::flipBit(base + "outlist.adb", 4096 + 3000, 2); },
         {"outlist.adb: ", "контрольная сумма страницы 2"}},
        {"a missing table",
         [&] { QFile::remove(base + "uncat.adb"); },
         {"uncat.adb: файл не найден"}},
        {"a sum beyond the range",
         [&] {
             sql("inlist.adb", "UPDATE tbInList SET Summ = 2000000000000000000 WHERE Code = 2");
         },
         {"inlist.adb: ", "запись с кодом 2, поле Summ"}},
        {"two records with one code",
         [&] { sql("cat.adb", "INSERT INTO tbCat(rowid, Code, Name) VALUES(100, 1, 'Двойник')"); },
         {"cat.adb: код 1 есть у нескольких записей"}},
        {"an expense of an account that is gone",
         [&] { sql("outlist.adb", "UPDATE tbRash SET CountPoint = 999 WHERE Code = 4"); },
         {"outlist.adb: запись с кодом 4: поле CountPoint ссылается на запись с кодом 999",
          "\"counts.adb\""}},
        {"an account of a user who is gone",
         [&] { sql("counts.adb", "UPDATE tbCounts SET User = 77 WHERE Code = 1"); },
         {"counts.adb: запись с кодом 1: поле User", "\"users.adb\""}},
        {"a text file that is a pipe",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(base + "memout.lst").constData(), 0644), 0); },
         {"memout.lst: файл не читается"}},
        {"a write cut short by a crash",
         [&] { test::writeFile(base + "dolg.adb-journal", QByteArray(512, '\x11')); },
         {"dolg.adb: запись в файл была прервана сбоем"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder fresh;
        base = fresh.path() + QStringLiteral("base/");
        ASSERT_TRUE(createDataFolder(base));
        c.damage();
        const auto before = test::snapshotFolder(base);
        const QStringList found = lines();
        ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
        for (const QString& part : c.expected)
            EXPECT_TRUE(found[0].contains(part)) << found[0].toStdString();
        EXPECT_EQ(test::snapshotFolder(base), before);
    }
}

// The references that the program lets outlive their owners are no damage:
// an expense keeps its category's code when the categories are imported
// anew, a plan row its category's, a credit its user's.
TEST_F(FolderCheck, ReferencesTheProgramLetsOutliveTheirOwnersAreNoFinding) {
    sql("outlist.adb", "UPDATE tbRash SET CatPont = 500, UnCatPoint = 600 WHERE Code = 1");
    sql("planrash.adb", "UPDATE tbRashPlan SET CatPont = 500");
    sql("credit.adb", "INSERT INTO tbCredit(rowid, Code, Name, UserPoint) VALUES(1, 1, 'x', 40)");
    EXPECT_EQ(lines(), QStringList());
}

// A ruined file gives a bounded list, not a line per record.
TEST_F(FolderCheck, ManyFindingsOfOneKindAreSummedUp) {
    sql("outlist.adb", "UPDATE tbRash SET CountPoint = 999");
    const QStringList found = lines();
    ASSERT_EQ(found.size(), kFindingsPerKind + 1);
    EXPECT_TRUE(found.last().startsWith(QStringLiteral("outlist.adb: и еще ")));
}

}  // namespace
}  // namespace velmara
