// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include "common/text_file.h"
#include "store/database.h"
#include "store/table.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/page_tools.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

class FileStoreTest : public ::testing::Test {
  protected:
    // gtest builds the fixture anew for every TEST_F, so each test gets a new TempFolder object of
    // its own for the files it writes.
    test::TempFolder dir;
};

// Runs SQL on a file as the sqlite3 tool would, past the program's checks.
void sqlOn(const QString& path, const QString& sql) {
    // Opened without SQLITE_OPEN_CREATE, so a path that does not exist fails the assertion instead
    // of becoming a new empty database.
    sql::Connection c;
    ASSERT_TRUE(c.open(path, SQLITE_OPEN_READWRITE));
    // A failing ASSERT here leaves only this helper; the calling test goes on to its own checks,
    // which then see the unchanged file.
    Status s = c.exec(sql);
    ASSERT_TRUE(s) << s.message().toStdString();
}

void truncateBy(const QString& path, qint64 bytes) {
    QFile f(path);
    // QFile::resize works on the closed file by its name; taking off 1 byte leaves a partial last
    // page, and taking off 4096 drops a whole page when pages are that size.
    ASSERT_TRUE(f.resize(f.size() - bytes));
}

// Gives the record `from` of a table file the id `to` in the b-tree leaf
// that holds it, as a flipped bit would: the interior pages and every other
// record stay. Both ids need three bytes as varints (16384 .. 2097151).
void changeRidInPlace(const QString& path, qint64 from, qint64 to) {
    QByteArray bytes = test::readFile(path);
    auto u8 = [&](qint64 at) { return static_cast<uint8_t>(bytes[at]); };
    // The page size is the big-endian 16-bit value at offsets 16 and 17 of the SQLite header;
    // bytes 0x10 0x00 give 4096.
    const qint64 pageSize = u8(16) << 8 | u8(17);
    // Reads a SQLite varint and moves `at` past it: seven bits per byte while the high bit is set,
    // and a ninth byte gives all eight bits; 0x84 0xC9 0x78 reads as 4<<14 | 73<<7 | 120 = 75000.
    auto varint = [&](qint64* at) {
        qint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            const uint8_t b = u8((*at)++);
            if (i == 8) return v << 8 | b;
            v = v << 7 | (b & 0x7f);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    for (qint64 page = 0; page * pageSize < bytes.size(); ++page) {
        // Page 0 starts with the 100-byte file header, so its b-tree page header comes after it;
        // every other page's header is at the page start.
        const qint64 start = page * pageSize, header = start + (page == 0 ? 100 : 0);
        if (u8(header) != 0x0D) continue;  // a leaf of a table b-tree
        // The cell count is the big-endian 16-bit value at offsets 3 and 4 of the page header.
        const int cells = u8(header + 3) << 8 | u8(header + 4);
        for (int c = 0; c < cells; ++c) {
            // A leaf's header is 8 bytes, so the cell pointer array starts at header+8; each
            // pointer is a big-endian offset from the page start, not from the header.
            qint64 at = start + (u8(header + 8 + 2 * c) << 8 | u8(header + 9 + 2 * c));
            // A table leaf cell begins with the payload size, then the record id; the size is
            // skipped to reach the id.
            varint(&at);  // payload size
            const qint64 ridAt = at;
            if (varint(&at) != from) continue;
            // The new id must take exactly the same three bytes, so it overwrites the old one
            // without moving the rest of the cell or the page.
            ASSERT_EQ(at - ridAt, 3);
            // Writes `to` as a three-byte varint, high bit set on the first two bytes; 2000000
            // becomes 0xFA 0x89 0x00 (122<<14 + 9<<7 + 0).
            bytes[ridAt] = static_cast<char>(0x80 | (to >> 14 & 0x7f));
            bytes[ridAt + 1] = static_cast<char>(0x80 | (to >> 7 & 0x7f));
            bytes[ridAt + 2] = static_cast<char>(to & 0x7f);
            // Only this one cell changes, so any checksum that covers the page no longer matches
            // until the caller seals the pages again.
            test::writeFile(path, bytes);
            return;
        }
    }
    // Reached only when no table leaf holds a cell with id `from`.
    FAIL() << "record " << from << " not found";
}

// Fifty loans with every kind of value, ids 1..50.
void writeCredits(const QString& path) {
    Table t(schemaOf(TableId::Credit));
    test::Changes tChange(t);
    using namespace F::Credit;
    // Record i gets Code i; UserPoint cycles 2, 3, 1; SumStart raw is 1234567*i, so record 5 holds
    // 6172835; DateStart runs from 2010-01-02; Disabled is true for even i.
    for (int i = 1; i <= 50; ++i) {
        t.insert(tChange.op(), {{Code, i},
                                {Name, QStringLiteral("Кредит %1").arg(i)},
                                {UserPoint, i % 3 + 1},
                                {SumStart, Money::fromRaw(1234567 * i)},
                                {DateStart, QDate(2010, 1, 1).addDays(i)},
                                {Disabled, i % 2 == 0}});
    }
    // An ASSERT failure returns from this helper only; the test that called it then fails on the
    // load that follows.
    ASSERT_TRUE(FileStore::writeFile(path, t));
}

TEST_F(FileStoreTest, EveryKindOfValueSurvivesTheRoundTrip) {
    Table credits(schemaOf(TableId::Credit));
    test::Changes creditsChange(credits);
    using namespace F::Credit;
    // The amount is parsed with a comma as its decimal mark and is negative, so both the sign and
    // the digits after the mark must come back unchanged.
    credits.insert(creditsChange.op(), {{Code, 1},
                                        {Name, QStringLiteral("Ипотека «Дом» — 20 лет")},
                                        {UserPoint, 2},
                                        {SumStart, *Money::parse(u"-1234567,8901")},
                                        {DateStart, QDate(1999, 12, 31)},
                                        {Disabled, true},
                                        {IsCredit, false}});
    // A record with only its Code checks that empty fields come back empty and not as zero, false
    // or an empty date.
    credits.insert(creditsChange.op(), {{Code, 2}});  // everything else empty
    Table sets(schemaOf(TableId::Sets));
    test::Changes setsChange(sets);
    // 0.1 has no exact binary form, so the exact comparison below holds only if the double is
    // stored and read back bit for bit.
    sets.insert(setsChange.op(), {{F::Sets::Name, QStringLiteral("x")}, {F::Sets::RealValue, 0.1}});
    ASSERT_TRUE(FileStore::writeFile(dir.file("credit.adb"), credits));
    ASSERT_TRUE(FileStore::writeFile(dir.file("sets.adb"), sets));

    Table back(schemaOf(TableId::Credit));
    ASSERT_TRUE(FileStore::readFile(dir.file("credit.adb"), back));
    ASSERT_EQ(back.liveCount(), 2);
    Row a = *back.findCode(1), b = *back.findCode(2);
    // Walks every field of the schema by index, so a field added to the Credit schema is checked
    // with no change to this test.
    for (int f = 0; f < static_cast<int>(back.schema().fields.size()); ++f) {
        EXPECT_EQ(back.value(a, f), credits.value(*credits.findCode(1), f)) << f;
        EXPECT_EQ(back.value(b, f), credits.value(*credits.findCode(2), f)) << f;
    }
    Table sets2(schemaOf(TableId::Sets));
    ASSERT_TRUE(FileStore::readFile(dir.file("sets.adb"), sets2));
    EXPECT_EQ(sets2.real(sets2.allRows()[0], F::Sets::RealValue), 0.1);
}

TEST_F(FileStoreTest, RefusesMissingDamagedAndForeignFiles) {
    Table cats(schemaOf(TableId::Cat));
    test::Changes catsChange(cats);
    // Two thousand records make the file span many pages, so the inverted range and the
    // half-length cut below both land inside the data.
    for (int i = 1; i <= 2000; ++i)
        cats.insert(catsChange.op(), {{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
    ASSERT_TRUE(FileStore::writeFile(dir.file("cat.adb"), cats));
    const QByteArray good = test::readFile(dir.file("cat.adb"));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    // Inverts every byte from 4096 to 12287, the second and third pages when pages are 4096 bytes,
    // while the file header stays intact.
    for (int i = 4096; i < 3 * 4096; ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)}, {"empty", QByteArray()},
        {"garbage", QByteArray(8192, 'z')},        {"damaged page", flipped},
        {"text", "Code;Name\r\n1;Еда\r\n"},
    };
    for (const Case& c : cases) {
        test::writeFile(dir.file("cat.adb"), c.bytes);
        Table t(schemaOf(TableId::Cat));
        Status s = FileStore::readFile(dir.file("cat.adb"), t);
        EXPECT_FALSE(s) << c.name;
        // Each refusal has to name the file, so a person can tell which of the many files is at
        // fault.
        EXPECT_TRUE(s.message().contains(QLatin1String("cat.adb"))) << s.message().toStdString();
        // A refused file leaves the table empty: nothing read before the failure is kept.
        EXPECT_EQ(t.liveCount(), 0) << c.name;
    }
    // Another table's file, and a plain SQLite file that is not ours.
    Table users(schemaOf(TableId::Users));
    // A valid file written for the Users table still fails to load as the Cat table.
    ASSERT_TRUE(FileStore::writeFile(dir.file("users.adb"), users));
    Table t(schemaOf(TableId::Cat));
    EXPECT_FALSE(FileStore::readFile(dir.file("users.adb"), t));
    {
        sql::Connection c;
        // This file holds a tbCat table of plausible columns but was made straight through SQLite,
        // not by FileStore, and it must still be refused.
        ASSERT_TRUE(c.open(dir.file("other.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(
            c.exec(QStringLiteral("CREATE TABLE tbCat(Code INTEGER, Name TEXT, Color INTEGER)")));
    }
    EXPECT_FALSE(FileStore::readFile(dir.file("other.db"), t));
    // A missing file is an error with its own message, not an empty table.
    Status missing = FileStore::readFile(dir.file("nothing.adb"), t);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.message().contains(QStringLiteral("не найден")));
}

// Damage that SQLite itself does not notice, and values the program cannot
// hold as they are, never load as other data.
TEST_F(FileStoreTest, DamagedRecordsAndValuesAreLoadErrors) {
    const QString path = dir.file("credit.adb");
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    // sql() returns a closure, so each case's SQL runs only after writeCredits has rebuilt the
    // file for that case; the text pointer and the path are copied into it.
    auto sql = [&](const char* text) { return [=] { sqlOn(path, QString::fromUtf8(text)); }; };
    const Case cases[] = {
        {"record id 0", sql("INSERT INTO tbCredit(rowid, Code) VALUES(0, 90)")},
        {"negative record id", sql("INSERT INTO tbCredit(rowid, Code) VALUES(-7, 91)")},
        {"record id beyond the 32-bit ids",
         sql("INSERT INTO tbCredit(rowid, Code) VALUES(2147483648, 92)")},
        {"money the size of the empty mark",
         sql("UPDATE tbCredit SET SumStart = -9223372036854775808 WHERE rowid = 5")},
        {"money with a fraction", sql("UPDATE tbCredit SET SumStart = 1.5 WHERE rowid = 5")},
        {"money as text", sql("UPDATE tbCredit SET SumStart = 'много' WHERE rowid = 5")},
        {"text in a number field", sql("UPDATE tbCredit SET UserPoint = 'abc' WHERE rowid = 5")},
        {"number beyond 32 bits",
         sql("UPDATE tbCredit SET UserPoint = 4294967296 WHERE rowid = 5")},
        {"number the size of the empty mark",
         sql("UPDATE tbCredit SET Code = -2147483648 WHERE rowid = 5")},
        {"flag neither 0 nor 1", sql("UPDATE tbCredit SET Disabled = 2 WHERE rowid = 5")},
        {"date that does not exist",
         sql("UPDATE tbCredit SET DateStart = '2013-02-30' WHERE rowid = 5")},
        {"date in another form",
         sql("UPDATE tbCredit SET DateStart = '05.03.2013' WHERE rowid = 5")},
        {"date as a number", sql("UPDATE tbCredit SET DateStart = 20130305 WHERE rowid = 5")},
        {"name as a blob", sql("UPDATE tbCredit SET Name = x'00ff' WHERE rowid = 5")},
        {"file one byte short", [&] { truncateBy(path, 1); }},
        {"file one page short", [&] { truncateBy(path, 4096); }},
    };
    // Every case starts from a fresh fifty-record file, so one case's damage never carries into
    // the next.
    for (const Case& c : cases) {
        writeCredits(path);
        c.damage();
        Table t(schemaOf(TableId::Credit));
        Status s = FileStore::readFile(path, t);
        EXPECT_FALSE(s) << c.name;
        // The message must name the file however the damage was found, whether by SQLite or by the
        // program's own checks.
        EXPECT_TRUE(s.message().contains(QLatin1String("credit.adb"))) << c.name;
        EXPECT_EQ(t.liveCount(), 0) << c.name;
    }
}

// Values that the entry of the program refuses are refused when a file holds
// them, and the message names the file, the record and the field.
TEST_F(FileStoreTest, ValuesAreCheckedAsStrictlyAsAtEntry) {
    struct Case {
        const char* name;
        const char* file;
        TableId table;
        const char* sql;
        // Records are named by their code; when the code itself is the bad value, the message
        // names the record by its number instead, as with Code 0 on the record whose id is 8.
        const char* record;  // as the message names it
        const char* field;
    };
    // The limits sit one step past the accepted values: money one more than 10^18 either way,
    // colour 16777216 (0x1000000), month 13, and a name of 300 characters, since
    // hex(zeroblob(300)) gives 600 zeros that become 300 x's.
    const Case cases[] = {
        {"money beyond the range", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET SumStart = 1000000000000000001 WHERE Code = 5", "с кодом 5",
         "SumStart"},
        {"negative money beyond the range", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET MonthSum = -1000000000000000001 WHERE Code = 7", "с кодом 7",
         "MonthSum"},
        {"text that is not UTF-8", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Name = CAST(x'd0bfd0' AS TEXT) WHERE Code = 5", "с кодом 5", "Name"},
        {"an overlong UTF-8 form", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Name = CAST(x'c0af' AS TEXT) WHERE Code = 5", "с кодом 5", "Name"},
        {"a line break in a name", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Name = 'Ипотека' || char(10) || 'вторая' WHERE Code = 6", "с кодом 6",
         "Name"},
        {"a control character in a name", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Name = 'a' || char(7) WHERE Code = 6", "с кодом 6", "Name"},
        {"a name longer than its field", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Name = replace(hex(zeroblob(300)), '00', 'x') WHERE Code = 6",
         "с кодом 6", "Name"},
        {"a code below 1", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET Code = 0 WHERE Code = 8", "номер 8", "Code"},
        {"a reference below 0", "credit.adb", TableId::Credit,
         "UPDATE tbCredit SET UserPoint = -3 WHERE Code = 8", "с кодом 8", "UserPoint"},
        {"a colour that is none", "cat.adb", TableId::Cat,
         "INSERT INTO tbCat(rowid, Code, Name, Color) VALUES(3, 3, 'x', 16777216)", "с кодом 3",
         "Color"},
        {"a month 13", "outlist.adb", TableId::Rash,
         "INSERT INTO tbRash(rowid, Code, Date, Month, Year) VALUES(9, 9, '2026-03-01', 13, 2026)",
         "с кодом 9", "Month"},
        {"a month that is not its date's", "outlist.adb", TableId::Rash,
         "INSERT INTO tbRash(rowid, Code, Date, Month, Year) VALUES(9, 9, '2026-03-01', 2, 2026)",
         "с кодом 9", "Month"},
        {"a year that is not its date's", "inlist.adb", TableId::InList,
         "INSERT INTO tbInList(rowid, Code, Date, Month, Year) "
         "VALUES(4, 4, '2026-03-01', 3, 2042)",
         "с кодом 4", "Month"},
        {"a date with a letter in its year", "dolg.adb", TableId::IC,
         "INSERT INTO tbIC(rowid, Code, Date) VALUES(2, 2, '202x-03-01')", "с кодом 2", "Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.file));
        // Credit cases change one of the fifty written records; the other tables start empty and
        // the case's SQL inserts the only record.
        if (c.table == TableId::Credit) {
            writeCredits(path);
        } else {
            Table empty(schemaOf(c.table));
            ASSERT_TRUE(FileStore::writeFile(path, empty));
        }
        // The SQL goes around the program's entry checks, which is the only way these values reach
        // a file.
        sqlOn(path, QString::fromUtf8(c.sql));
        Table t(schemaOf(c.table));
        const Status s = FileStore::readFile(path, t);
        // A fatal check, because the message checks that follow mean nothing if the load
        // succeeded.
        ASSERT_FALSE(s);
        const QString m = s.message();
        EXPECT_TRUE(m.contains(QString::fromLatin1(c.file))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("запись ") + QString::fromUtf8(c.record)))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("поле ") + QString::fromLatin1(c.field)))
            << m.toStdString();
        EXPECT_EQ(t.liveCount(), 0);
    }
}

// What a person may do to a file with SQL, through the program's file layer
// (which keeps the page checksums), keeps it loadable.
TEST_F(FileStoreTest, FilesRepairedWithTheSqliteToolStillLoad) {
    const QString path = dir.file("credit.adb");
    struct Case {
        const char* sql;
        int records;
        qint64 sumOfRecord5;  // raw, of the record with Code 5
    };
    // Cases with their counts worked out: adding Code 51 gives 51 records; removing the multiples
    // of 7 among 1..50 (7, 14, ..., 49) leaves 43; an id of 150000000 is still accepted; integers
    // given as text load as their numbers; NULL money and dates on record 4 load as empty.
    const Case cases[] = {
        {"INSERT INTO tbCredit(Code, Name) VALUES(51, 'добавлен вручную')", 51, 1234567 * 5},
        {"DELETE FROM tbCredit WHERE Code % 7 = 0; VACUUM", 43, 1234567 * 5},
        {"UPDATE tbCredit SET rowid = 150000000, SumStart = 10000 WHERE Code = 5", 50, 10000},
        {"UPDATE tbCredit SET UserPoint = '7', SumStart = '-20000' WHERE Code = 5", 50, -20000},
        {"UPDATE tbCredit SET SumStart = NULL, DateStart = NULL WHERE Code = 4", 50, 1234567 * 5},
    };
    for (const Case& c : cases) {
        writeCredits(path);
        sqlOn(path, QString::fromUtf8(c.sql));
        Table t(schemaOf(TableId::Credit));
        Status s = FileStore::readFile(path, t);
        ASSERT_TRUE(s) << c.sql << ": " << s.message().toStdString();
        EXPECT_EQ(t.liveCount(), c.records) << c.sql;
        // Record 5 shows whether the repair's value arrived; record 3 below is never touched and
        // must keep its 1234567*3, so no change reached the wrong record.
        EXPECT_EQ(t.money(*t.findCode(5), F::Credit::SumStart).raw(), c.sumOfRecord5) << c.sql;
        EXPECT_EQ(t.money(*t.findCode(3), F::Credit::SumStart).raw(), 1234567 * 3) << c.sql;
    }
}

// Files big enough to be read in two halves without quick_check.
TEST_F(FileStoreTest, BigFilesAreCheckedToo) {
    const QString path = dir.file("sovet.adb");
    // Fills the file straight through SQLite rather than through a Table, with two thousand
    // 9000-byte memos.
    auto write = [&] {
        Table empty(schemaOf(TableId::S));
        ASSERT_TRUE(FileStore::createEmpty(path, empty));
        sql::Connection c;
        ASSERT_TRUE(c.open(path, SQLITE_OPEN_READWRITE));
        ASSERT_TRUE(c.exec(QStringLiteral("BEGIN")));
        sql::Statement ins;
        ASSERT_TRUE(ins.prepare(c, "INSERT INTO tbS(rowid, Code, Memo) VALUES(?, ?, ?)"));
        const QByteArray memo(9000, 'x');
        for (int i = 1; i <= 2000; ++i) {
            // Ids step by 150 (150, 300, ..., 300000), so id 75000 belongs to i = 500 and gaps lie
            // between neighbouring ids.
            sqlite3_bind_int64(ins.get(), 1, i * 150);
            sqlite3_bind_int(ins.get(), 2, i);
            // SQLITE_STATIC suits here because `memo` outlives every step of the loop.
            sqlite3_bind_text(ins.get(), 3, memo.constData(), 9000, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(ins.get()), SQLITE_DONE);
            sqlite3_reset(ins.get());
        }
        ins.finalize();
        ASSERT_TRUE(c.exec(QStringLiteral("COMMIT")));
    };
    write();
    // 2000 memos of 9000 bytes come to 18,000,000 bytes, more than the 17,825,792 of 17 MiB, so
    // the file is past this size.
    ASSERT_GT(QFileInfo(path).size(), 17 * 1024 * 1024);
    // The intact bytes are kept so each damage case below starts from the same file.
    const QByteArray good = test::readFile(path);
    {
        Table t(schemaOf(TableId::S));
        // The undamaged file must load first, so any failure below comes from the damage alone.
        ASSERT_TRUE(FileStore::readFile(path, t));
        EXPECT_EQ(t.liveCount(), 2000);
    }
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"one byte short", [&] { truncateBy(path, 1); }},
        {"a flipped bit deep in the file", [&] { test::flipBit(path, 12'345'678, 3); }},
        // The lower half's scan would stop at the moved record and the upper
        // half's would start after the middle: the records between lost. The
        // page checksums would catch the change; sealed anew, the order of
        // the ids still does.
        {"a record id out of order",
         [&] {
             // Both ids lie in 16384..2097151 as changeRidInPlace needs; 2000000 is above the
             // largest id 300000, so the moved record sits out of order among its neighbours.
             changeRidInPlace(path, 75000, 2000000);
             test::resealPages(path);
         }},
    };
    for (const Case& c : cases) {
        test::writeFile(path, good);
        c.damage();
        Table t(schemaOf(TableId::S));
        // The row count is printed so a load that wrongly succeeds shows how much it took in.
        EXPECT_FALSE(FileStore::readFile(path, t)) << c.name << ", " << t.liveCount();
        EXPECT_EQ(t.liveCount(), 0) << c.name;
    }
}

// Writes an expense and the account balance it changes, failing the disk at
// every possible point: the files always hold either both changes or neither.
TEST_F(FileStoreTest, AFailedCommitLeavesEveryFileAsItWas) {
    test::FaultyVfs::install();
    // This Database does its file work through the test's faulty VFS, chosen by name, so its
    // writes can be made to fail.
    Database db(dir.path(), test::FaultyVfs::name());
    for (int i = 0; i < kMainTableCount; ++i) {
        ASSERT_TRUE(FileStore::createEmpty(dir.file(schemaOf(static_cast<TableId>(i)).fileName),
                                           db.table(static_cast<TableId>(i))));
    }
    ASSERT_TRUE(db.loadAll());
    test::Changes change(db);
    // The starting balance of 1000 is committed before any failure is set, so every round below
    // starts from it.
    db.tbCounts().insert(change.op(),
                         {{F::Counts::Code, 1}, {F::Counts::Sum, Money::fromUnits(1000)}});
    ASSERT_TRUE(change.commit());

    int committedAt = -1;
    // Each round lets the disk fail at a later point, until a commit goes through or 200 rounds
    // have run.
    for (int budget = 0; budget < 200 && committedAt < 0; ++budget) {
        test::FaultyVfs::failAfter(budget);
        // The row is looked up anew each round, since a failed round has put the table back.
        Row acc = *db.tbCounts().findCode(1);
        // 750 is the 1000 balance less the 250 expense inserted below; both must land together.
        db.tbCounts().setValue(change.op(), acc, F::Counts::Sum, Money::fromUnits(750));
        db.tbRash().insert(
            change.op(),
            {{F::Rash::Code, 1}, {F::Rash::CountPoint, 1}, {F::Rash::Summ, Money::fromUnits(250)}});
        Status s = change.commit();
        // The disk is healed before `check` opens, so the files are read normally.
        test::FaultyVfs::heal();
        // A second Database reads the files as they now are, apart from what `db` holds in memory.
        Database check(dir.path());
        ASSERT_TRUE(check.loadAll()) << "budget " << budget;
        const Money balance = check.tbCounts().money(*check.tbCounts().findCode(1), F::Counts::Sum);
        const int expenses = check.tbRash().liveCount();
        if (s) {
            committedAt = budget;
            EXPECT_EQ(balance, Money::fromUnits(750));
            EXPECT_EQ(expenses, 1);
        } else {
            EXPECT_EQ(balance, Money::fromUnits(1000)) << "budget " << budget;
            EXPECT_EQ(expenses, 0) << "budget " << budget;
            // Memory went back with the files.
            EXPECT_EQ(db.tbCounts().money(*db.tbCounts().findCode(1), F::Counts::Sum),
                      Money::fromUnits(1000));
            EXPECT_EQ(db.tbRash().liveCount(), 0);
        }
    }
    // More than three failing points before the first success shows the loop met the commit at
    // several distinct steps.
    EXPECT_GT(committedAt, 3) << "the commit should need several writes and syncs";
}

// The reason of a failure reaches the person in Russian, not in the words
// of SQLite or of the system.
TEST_F(FileStoreTest, FailuresAreToldInRussian) {
    test::FaultyVfs::install();
    Database db(dir.path(), test::FaultyVfs::name());
    for (int i = 0; i < kMainTableCount; ++i) {
        ASSERT_TRUE(FileStore::createEmpty(dir.file(schemaOf(static_cast<TableId>(i)).fileName),
                                           db.table(static_cast<TableId>(i))));
    }
    ASSERT_TRUE(db.loadAll());
    // Fails the very first disk operation of the next commit, as a full disk.
    test::FaultyVfs::failAfter(0, test::FaultyVfs::Failure::DiskFull);
    test::Changes first(db);
    db.tbCounts().insert(first.op(),
                         {{F::Counts::Code, 1}, {F::Counts::Sum, Money::fromUnits(1000)}});
    const Status full = first.commit();
    test::FaultyVfs::heal();
    ASSERT_FALSE(full);
    // The whole text is fixed: a Russian prefix and the reason, with no SQLite or system words.
    EXPECT_EQ(full.message(), QStringLiteral("Не удалось сохранить изменения: на диске нет места"));

    test::FaultyVfs::failAfter(0);
    test::Changes second(db);
    // Code 1 is inserted again; this relies on the failed commit above having taken its insert
    // back out of memory.
    db.tbCounts().insert(second.op(),
                         {{F::Counts::Code, 1}, {F::Counts::Sum, Money::fromUnits(1000)}});
    const Status io = second.commit();
    test::FaultyVfs::heal();
    ASSERT_FALSE(io);
    // Only the start is checked, since more detail may follow the reason.
    EXPECT_TRUE(io.message().startsWith(
        QStringLiteral("Не удалось сохранить изменения: ошибка чтения или записи файла")))
        << io.message().toStdString();

    QString why;
    EXPECT_FALSE(writeTextLines(dir.file("no/such/folder/nac.adb"), {"1|1"}, &why));
    EXPECT_EQ(why, QStringLiteral("файл или папка не найдены"));
    // Reading a folder as a text file fails with its own reason rather than an empty list.
    EXPECT_FALSE(readTextLines(dir.path(), &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("это не обычный файл")));
    Table t(schemaOf(TableId::Cat));
    // The sets file holds another table, so loading it as Cat fails and says which table is
    // missing.
    const Status notOurs = FileStore::readFile(dir.file("sets.adb"), t);
    ASSERT_FALSE(notOurs);
    EXPECT_TRUE(notOurs.message().endsWith(QStringLiteral("нет таблицы tbCat")))
        << notOurs.message().toStdString();
}

// Creates every stored table's file, empty, in `folder`.
void createAllTables(const QString& folder) {
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        // Tables that are not stored have no file and are skipped.
        if (!sc.stored()) continue;
        Table t(sc);
        // The folder and the file name are joined as plain strings, so the folder must end with a
        // separator, as `live` does.
        ASSERT_TRUE(FileStore::createEmpty(folder + sc.fileName, t));
    }
}

QStringList superJournalsIn(const QString& folder) {
    // Matches "-mj" followed by exactly nine characters, hidden files included;
    // "cat.adb-mj0A1B2C9D3" matches, "notes-mj.txt" does not.
    return QDir(folder).entryList({"*-mj?????????"}, QDir::Files | QDir::Hidden);
}

// A rollback journal as SQLite leaves it, naming the super-journal `super`
// at its end; `hot` gives it the non-zero first byte that makes SQLite play
// it back.
QByteArray journalNaming(const QString& super, bool hot) {
    // A zeroed header stands for a cold journal, which SQLite does not play back.
    QByteArray j(512, '\0');
    if (hot) j.replace(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
    const QByteArray name = QFile::encodeName(super);
    // The check value is the plain sum of the name's bytes, taken as unsigned.
    uint32_t sum = 0;
    for (char c : name)
        sum += static_cast<uint8_t>(c);
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            j.append(static_cast<char>(v >> (8 * i) & 0xff));
    };
    // The closing record holds a marker page number, the name, its length and the byte sum as
    // big-endian 32-bit words, ended by the same eight bytes a hot header starts with.
    be32(0xffffffff);  // the page number that marks the name
    j.append(name);
    be32(static_cast<uint32_t>(name.size()));
    be32(sum);
    j.append("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return j;
}

TEST_F(FileStoreTest, WhatCrashesLeftGoesAtTheNextLoad) {
    createAllTables(dir.path());
    // As crashes leave them: super-journals of commits whose files had not
    // yet been told their names, or whose journals are gone or cold.
    test::writeFile(dir.file("cat.adb-mj0A1B2C9D3"), QByteArray("/x/outlist.adb-journal\0", 23));
    // An empty super-journal names no journal at all.
    test::writeFile(dir.file("cat.adb-mjFFFFFF9FF"), QByteArray());
    test::writeFile(dir.file("cat.adb-mj1234569AB"), QByteArray());
    // A cold journal names this one, which therefore decides nothing and may go.
    test::writeFile(dir.file("old.adb-journal"),
                    journalNaming(dir.file("cat.adb-mj1234569AB"), false));
    // One still named by a hot journal (of a file that is not loaded) stays:
    // it decides that journal's fate.
    test::writeFile(dir.file("cat.adb-mj7777779CC"), QByteArray());
    test::writeFile(dir.file("other.adb-journal"),
                    journalNaming(dir.file("cat.adb-mj7777779CC"), true));
    // Matches "-mj" but not its nine-character form, so it must survive the cleanup.
    test::writeFile(dir.file("notes-mj.txt"), "mine");
    // An unfinished compaction.
    test::writeFile(dir.file("outlist.adb.compact"), "half");
    Database db(dir.path());
    ASSERT_TRUE(db.loadAll());
    // Only the super-journal still named by a hot journal is left.
    EXPECT_EQ(superJournalsIn(dir.path()), QStringList{"cat.adb-mj7777779CC"});
    EXPECT_FALSE(QFile::exists(dir.file("outlist.adb.compact")));
    EXPECT_TRUE(QFile::exists(dir.file("notes-mj.txt")));
}

// A commit over accounts, expenses and the tips fails at every point in
// turn while the process dies with it, and the folder is loaded again. The
// tips file is loaded after the others: while its journal still names the
// commit's super-journal, that super-journal decides that the tips are
// rolled back too, and must stay until then.
TEST_F(FileStoreTest, AfterACrashInACommitTheFilesHoldAllOrNoneOfIt) {
    test::FaultyVfs::install();
    // The files live in a subfolder so each round can wipe it and rebuild it from the snapshot.
    const QString live = dir.path() + "live/";
    QDir().mkpath(live);
    createAllTables(live);
    {
        // The starting data is committed without the faulty VFS, and this Database is gone before
        // the snapshot is taken.
        Database db(live);
        ASSERT_TRUE(db.loadAll());
        ASSERT_TRUE(db.loadTips());
        test::Changes change(db);
        db.tbCounts().insert(change.op(),
                             {{F::Counts::Code, 1}, {F::Counts::Sum, Money::fromUnits(1000)}});
        db.tbS().insert(change.op(), {{F::S::Code, 1}, {F::S::Viewed, false}});
        ASSERT_TRUE(change.commit());
    }
    const auto pristine = test::snapshotFolder(live);

    int failures = 0, superJournalsLeft = 0;
    for (int budget = 0; budget < 300; ++budget) {
        // Every round starts from exactly the pristine files, not from what the last crash left.
        QDir(live).removeRecursively();
        QDir().mkpath(live);
        for (auto it = pristine.begin(); it != pristine.end(); ++it)
            test::writeFile(live + it.key(), it.value());
        Status s;
        {
            // The scope ends while the disk still fails, so this Database is destroyed as a
            // process would die in mid-commit.
            Database db(live, test::FaultyVfs::name());
            ASSERT_TRUE(db.loadAll());
            ASSERT_TRUE(db.loadTips());
            test::Changes change(db);
            db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(1), F::Counts::Sum,
                                   Money::fromUnits(750));
            db.tbS().setValue(change.op(), *db.tbS().findCode(1), F::S::Viewed, true);
            db.tbRash().insert(change.op(),
                               {{F::Rash::Code, 1}, {F::Rash::Summ, Money::fromUnits(250)}});
            // The failure is armed only after the edits, so the budget counts the commit's own
            // disk work.
            test::FaultyVfs::failAfter(budget);
            s = change.commit();
            // The process ends while the disk still fails.
        }
        test::FaultyVfs::heal();
        // The first successful commit ends the loop; every earlier budget was a crash.
        if (s) break;
        ++failures;
        // Counted before the next load, which removes what the crash left.
        superJournalsLeft += superJournalsIn(live).size();
        // Opened without the faulty VFS, as a new run of the program would.
        Database after(live);
        ASSERT_TRUE(after.loadAll()) << "budget " << budget;
        // The tips are loaded after the other tables, while the super-journal their journal names
        // is still there to decide their fate.
        ASSERT_TRUE(after.loadTips()) << "budget " << budget;
        EXPECT_EQ(after.tbCounts().money(*after.tbCounts().findCode(1), F::Counts::Sum),
                  Money::fromUnits(1000))
            << "budget " << budget;
        EXPECT_FALSE(after.tbS().boolean(*after.tbS().findCode(1), F::S::Viewed))
            << "budget " << budget;
        EXPECT_EQ(after.tbRash().liveCount(), 0) << "budget " << budget;
        // Both loads together leave no super-journal behind.
        EXPECT_TRUE(superJournalsIn(live).isEmpty()) << "budget " << budget;
    }
    EXPECT_GT(failures, 3);
    // At least one crash must have left a super-journal, or the cleanup above was never exercised.
    EXPECT_GT(superJournalsLeft, 0) << "no failure left a super-journal behind";
}

TEST_F(FileStoreTest, CommitsAfterASavePointHitTheRightRecords) {
    Database db(dir.path());
    for (int i = 0; i < kMainTableCount; ++i) {
        ASSERT_TRUE(FileStore::createEmpty(dir.file(schemaOf(static_cast<TableId>(i)).fileName),
                                           db.table(static_cast<TableId>(i))));
    }
    ASSERT_TRUE(db.loadAll());
    test::Changes change(db);
    // Codes 1 to 5, with names c1 to c5, are committed first.
    for (int i = 1; i <= 5; ++i)
        db.tbCat().insert(change.op(), {{0, i}, {1, QStringLiteral("c%1").arg(i)}});
    ASSERT_TRUE(change.commit());
    db.tbCat().remove(change.op(), *db.tbCat().findCode(2));
    ASSERT_TRUE(change.commit());
    // A save of the whole Cat table comes between commits; the commit after it must still hit
    // records 5 and 3.
    ASSERT_TRUE(db.saveTable(TableId::Cat));
    db.tbCat().setValue(change.op(), *db.tbCat().findCode(5), 1, QStringLiteral("пятая"));
    db.tbCat().remove(change.op(), *db.tbCat().findCode(3));
    ASSERT_TRUE(change.commit());
    Database check(dir.path());
    ASSERT_TRUE(check.loadAll());
    Table& c = check.tbCat();
    // Five records less the two removed, codes 2 and 3, leave three.
    EXPECT_EQ(c.liveCount(), 3);
    EXPECT_EQ(c.text(*c.findCode(5), 1), QStringLiteral("пятая"));
    // Record 4 was never touched and keeps its first name, so the rename went to record 5 alone.
    EXPECT_EQ(c.text(*c.findCode(4), 1), QStringLiteral("c4"));
    EXPECT_FALSE(c.findCode(3));
}

}  // namespace
}  // namespace velmara
