#include "store/file_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include "store/database.h"
#include "store/table.h"
#include "support/faulty_vfs.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

class FileStoreTest : public ::testing::Test {
  protected:
    test::TempFolder dir;
};

TEST_F(FileStoreTest, EveryKindOfValueSurvivesTheRoundTrip) {
    Table credits(schemaOf(TableId::Credit));
    using namespace F::Credit;
    credits.insert({{Code, 1},
                    {Name, QStringLiteral("Ипотека «Дом» — 20 лет")},
                    {UserPoint, 2},
                    {SumStart, *Money::parse(u"-1234567,8901")},
                    {DateStart, QDate(1999, 12, 31)},
                    {Disabled, true},
                    {IsCredit, false}});
    credits.insert({{Code, 2}});  // everything else empty
    Table sets(schemaOf(TableId::Sets));
    sets.insert({{F::Sets::Name, QStringLiteral("x")}, {F::Sets::RealValue, 0.1}});
    ASSERT_TRUE(FileStore::writeFile(dir.file("credit.adb"), credits));
    ASSERT_TRUE(FileStore::writeFile(dir.file("sets.adb"), sets));

    Table back(schemaOf(TableId::Credit));
    ASSERT_TRUE(FileStore::readFile(dir.file("credit.adb"), back));
    ASSERT_EQ(back.liveCount(), 2);
    Row a = *back.findCode(1), b = *back.findCode(2);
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
    for (int i = 1; i <= 2000; ++i)
        cats.insert({{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
    ASSERT_TRUE(FileStore::writeFile(dir.file("cat.adb"), cats));
    const QByteArray good = test::readFile(dir.file("cat.adb"));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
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
        EXPECT_TRUE(s.message().contains(QLatin1String("cat.adb"))) << s.message().toStdString();
        EXPECT_EQ(t.liveCount(), 0) << c.name;
    }
    // Another table's file, and a plain SQLite file that is not ours.
    Table users(schemaOf(TableId::Users));
    ASSERT_TRUE(FileStore::writeFile(dir.file("users.adb"), users));
    Table t(schemaOf(TableId::Cat));
    EXPECT_FALSE(FileStore::readFile(dir.file("users.adb"), t));
    {
        sql::Connection c;
        ASSERT_TRUE(c.open(dir.file("other.db"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        ASSERT_TRUE(
            c.exec(QStringLiteral("CREATE TABLE tbCat(Code INTEGER, Name TEXT, Color INTEGER)")));
    }
    EXPECT_FALSE(FileStore::readFile(dir.file("other.db"), t));
    Status missing = FileStore::readFile(dir.file("nothing.adb"), t);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.message().contains(QStringLiteral("не найден")));
}

// Writes an expense and the account balance it changes, failing the disk at
// every possible point: the files always hold either both changes or neither.
TEST_F(FileStoreTest, AFailedCommitLeavesEveryFileAsItWas) {
    test::FaultyVfs::install();
    Database db(dir.path(), test::FaultyVfs::name());
    for (int i = 0; i < kMainTableCount; ++i) {
        ASSERT_TRUE(FileStore::createEmpty(dir.file(schemaOf(static_cast<TableId>(i)).fileName),
                                           db.table(static_cast<TableId>(i))));
    }
    ASSERT_TRUE(db.loadAll());
    db.tbCounts().insert({{F::Counts::Code, 1}, {F::Counts::Sum, Money::fromUnits(1000)}});
    ASSERT_TRUE(db.commit());

    int committedAt = -1;
    for (int budget = 0; budget < 200 && committedAt < 0; ++budget) {
        test::FaultyVfs::failAfter(budget);
        Row acc = *db.tbCounts().findCode(1);
        db.tbCounts().setValue(acc, F::Counts::Sum, Money::fromUnits(750));
        db.tbRash().insert(
            {{F::Rash::Code, 1}, {F::Rash::CountPoint, 1}, {F::Rash::Summ, Money::fromUnits(250)}});
        Status s = db.commit();
        test::FaultyVfs::heal();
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
    EXPECT_GT(committedAt, 3) << "the commit should need several writes and syncs";
}

TEST_F(FileStoreTest, CommitsAfterAWholeFileWriteHitTheRightRecords) {
    Database db(dir.path());
    for (int i = 0; i < kMainTableCount; ++i) {
        ASSERT_TRUE(FileStore::createEmpty(dir.file(schemaOf(static_cast<TableId>(i)).fileName),
                                           db.table(static_cast<TableId>(i))));
    }
    ASSERT_TRUE(db.loadAll());
    for (int i = 1; i <= 5; ++i)
        db.tbCat().insert({{0, i}, {1, QStringLiteral("c%1").arg(i)}});
    ASSERT_TRUE(db.commit());
    db.tbCat().remove(*db.tbCat().findCode(2));
    ASSERT_TRUE(db.saveTable(TableId::Cat));  // records renumbered in the file
    db.tbCat().setValue(*db.tbCat().findCode(5), 1, QStringLiteral("пятая"));
    db.tbCat().remove(*db.tbCat().findCode(3));
    ASSERT_TRUE(db.commit());
    Database check(dir.path());
    ASSERT_TRUE(check.loadAll());
    Table& c = check.tbCat();
    EXPECT_EQ(c.liveCount(), 3);
    EXPECT_EQ(c.text(*c.findCode(5), 1), QStringLiteral("пятая"));
    EXPECT_EQ(c.text(*c.findCode(4), 1), QStringLiteral("c4"));
    EXPECT_FALSE(c.findCode(3));
}

}  // namespace
}  // namespace velmara
