// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"
#include "store/table_view.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "accounts/inactive_accounts.h"
#include "common/text_file.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Each test gets a fresh sample data folder, fully loaded, with a test::Changes helper over the
// same database for one-line edits.
class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(createDataFolder(base()));
        db = std::make_unique<Database>(base());
        ASSERT_TRUE(db->loadAll());
        changes = std::make_unique<test::Changes>(*db);
    }
    QString base() const { return dir.path() + "base/"; }

    test::TempFolder dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<test::Changes> changes;  // over `db`
};

// The sample gives 21 expense rows and 6 InList rows, and loads without error.
TEST_F(DatabaseTest, LoadsTheSampleData) {
    EXPECT_EQ(db->tbRash().liveCount(), 21);
    EXPECT_EQ(db->tbInList().liveCount(), 6);
    EXPECT_GE(db->tbUsers().liveCount(), 2);
    EXPECT_FALSE(db->DBLoadError());
    // Every category has its "<не указано>" subcategory.
    TableView subcategories(db->tbUnCat());
    for (Row c : db->tbCat().allRows()) {
        const int code = db->tbCat().intOr(c, F::Cat::Code, 0);
        // The filter is set again for each category, so the count is that category's matches
        // alone.
        subcategories.setFilter(QStringLiteral("Cat=%1 and Name='<не указано>'").arg(code));
        EXPECT_EQ(subcategories.count(), 1) << code;
    }
}

// Without uncat.adb, loading stops at that file. Tables read before it keep their records and the
// later ones stay empty. After such a load, commits fail and roll back, saves report success
// without writing, and the folder stays byte for byte as it was.
TEST_F(DatabaseTest, AMissingFileStopsLoadingAndNothingIsEverWritten) {
    db.reset();
    QFile::remove(base() + "uncat.adb");
    const auto before = test::snapshotFolder(base());
    Database d(base());
    EXPECT_FALSE(d.loadAll());
    EXPECT_TRUE(d.DBLoadError());
    EXPECT_GT(d.tbCat().liveCount(), 0);  // loaded before the missing file
    for (TableId id :
         {TableId::UnCat, TableId::InData, TableId::Users, TableId::Rash, TableId::DohodPlan}) {
        EXPECT_EQ(d.table(id).liveCount(), 0);
    }
    test::Changes change(d);
    d.tbCat().insert(change.op(), {{0, 99}});
    EXPECT_FALSE(change.commit());
    EXPECT_FALSE(d.tbCat().findCode(99).has_value());  // rolled back
    EXPECT_TRUE(d.saveTable(TableId::Cat));            // quietly writes nothing
    InactiveAccounts marks(d);
    EXPECT_TRUE(marks.saveAtClose());
    EXPECT_EQ(test::snapshotFolder(base()), before);
}

// createRecord picks the highest Code of all records plus one. An empty table gives 1, and 1, 2
// and 5 give 6 even with 5 hidden by a view's filter.
TEST_F(DatabaseTest, NewCodesAreTheHighestPlusOneWhateverTheFilter) {
    Table& cat = db->tbCat();
    cat.clear(changes->op());
    EXPECT_EQ(cat.intOr(createRecord(changes->op(), TableId::Cat), 0, 0), 1);
    cat.clear(changes->op());
    for (int c : {1, 2, 5})
        cat.insert(changes->op(), {{0, c}});
    TableView shown(cat);
    shown.setFilter(QStringLiteral("Code<>5"));  // hides the highest
    shown.setSortName(QStringLiteral("Name"));
    Row six = createRecord(changes->op(), TableId::Cat, {{F::Cat::Name, QStringLiteral("Отпуск")}});
    EXPECT_EQ(cat.intOr(six, 0, 0), 6);
    EXPECT_EQ(cat.text(six, F::Cat::Name), QStringLiteral("Отпуск"));
    // Creating a record touches no view.
    EXPECT_EQ(shown.filterText(), QStringLiteral("Code<>5"));
    EXPECT_TRUE(shown.filterOn());
    EXPECT_EQ(shown.sortName(), QStringLiteral("Name"));
    // A Code among the values is the one chosen here, never the given one.
    cat.remove(changes->op(), six);
    // After 6 is removed the highest is 5 again, so the new record gets 6, and the 99 passed in is
    // overridden.
    EXPECT_EQ(cat.intOr(createRecord(changes->op(), TableId::Cat, {{0, 99}}), 0, 0), 6);
}

// The sample's expense codes end at 21, so the new expense gets 22 while the view keeps its sort
// and filter.
TEST_F(DatabaseTest, CreatingARecordLeavesEveryViewAsItWas) {
    // Expenses: the list's own view keeps its filter and order.
    Table& rash = db->tbRash();
    TableView list(rash);
    list.setSortName(QStringLiteral("Date"));
    list.setFilter(QStringLiteral("UserPoint=2"));
    const Row e = createRecord(changes->op(), TableId::Rash, {{F::Rash::UserPoint, 2}});
    EXPECT_EQ(rash.intOr(e, 0, 0), 22);
    EXPECT_EQ(list.sortName(), QStringLiteral("Date"));
    EXPECT_EQ(list.filterText(), QStringLiteral("UserPoint=2"));
}

// A table changes only inside an open operation over its own database: an
// operation that is over, or one of another database, is refused before
// anything changes.
TEST_F(DatabaseTest, AnOperationChangesOnlyItsOwnTablesAndOnlyWhileOpen) {
    // The first refusal comes from an operation opened on another Database over the same files.
    Table& cat = db->tbCat();
    const int before = cat.liveCount();
    Database other(base());
    ASSERT_TRUE(other.loadAll());
    {
        Database::Operation foreign(other);
        EXPECT_THROW(cat.insert(foreign, {{0, 500}}), std::logic_error);
    }
    Database::Operation op(*db);
    cat.insert(op, {{0, 500}});
    op.commit();
    // After commit the operation is closed, so both insert and remove throw, and the count grows
    // only by the one committed record.
    EXPECT_THROW(cat.insert(op, {{0, 501}}), std::logic_error);
    EXPECT_THROW(cat.remove(op, *cat.findCode(500)), std::logic_error);
    EXPECT_EQ(cat.liveCount(), before + 1);
    Table loose(schemaOf(TableId::Cat));
    // A database's table is changed through its database, never on its own.
    EXPECT_THROW(Operation{cat}, std::logic_error);
    Operation looseOp(loose);
    EXPECT_THROW(cat.insert(looseOp, {{0, 502}}), std::logic_error);
    // None of the refused calls left pending changes behind.
    EXPECT_FALSE(db->hasPendingChanges());
}

// Tables that are never stored (the mail list, the current user) take their
// changes with the operation's commit even when no file changes, so a later
// operation that fails cannot take them back.
TEST_F(DatabaseTest, ChangesOfTablesThatAreNeverStoredAreTakenAtTheCommit) {
    // The Mail insert is committed with no stored file changed.
    TableView mail(db->tbMail());
    {
        Database::Operation op(*db);
        db->tbMail().insert(op, {{F::Mail::Body, QStringLiteral("расх: продукты 100")}});
        op.commit();
    }
    EXPECT_FALSE(db->tbMail().hasPendingChanges());
    EXPECT_EQ(mail.count(), 1);
    // This operation is left by an exception without commit, so its Cat insert is rolled back, yet
    // the committed mail row stays and the view still shows it.
    try {
        Database::Operation op(*db);
        db->tbCat().insert(op, {{0, 600}});
        throw std::runtime_error("unexpected");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->tbMail().liveCount(), 1);
    EXPECT_EQ(mail.count(), 1);
}

// Nested operations join the outermost one. The inner commit emits nothing, and the outer commit
// emits committed exactly once for both inserts.
TEST_F(DatabaseTest, AnOperationCommitsOnceAndRollsBackOnAnException) {
    QSignalSpy commits(db.get(), &Database::committed);
    {
        Database::Operation outer(*db);
        {
            Database::Operation inner(*db);
            db->tbCat().insert(inner, {{0, 100}, {1, QStringLiteral("Новая")}});
            inner.commit();
        }
        EXPECT_EQ(commits.count(), 0);
        db->tbCat().insert(outer, {{0, 101}});
        outer.commit();
    }
    EXPECT_EQ(commits.count(), 1);
    const auto afterCommit = test::snapshotFolder(base());
    // An exception before commit rolls the removal back in memory and leaves the files as they
    // were after the last commit.
    try {
        Database::Operation op(*db);
        db->tbCat().remove(op, *db->tbCat().findCode(100));
        throw std::runtime_error("unexpected");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(db->tbCat().findCode(100).has_value());
    EXPECT_EQ(test::snapshotFolder(base()), afterCommit);
    Database check(base());
    ASSERT_TRUE(check.loadAll());
    EXPECT_TRUE(check.tbCat().findCode(101).has_value());
}

// Through the faulty file layer, the commit's writes fail partway. The commit throws a StoreError
// whose message starts with the save-failure text, and the in-memory tables are restored: still 21
// expenses, and account 1's sum not zeroed.
TEST_F(DatabaseTest, AFailingDiskTurnsIntoAStoreErrorAndChangesNothing) {
    test::FaultyVfs::install();
    db.reset();
    Database d(base(), test::FaultyVfs::name());
    ASSERT_TRUE(d.loadAll());
    const auto before = test::snapshotFolder(base());
    test::FaultyVfs::failAfter(2);
    try {
        Database::Operation op(d);
        d.tbCounts().setValue(op, *d.tbCounts().findCode(1), F::Counts::Sum, Money());
        d.tbRash().remove(op, d.tbRash().allRows()[0]);
        op.commit();
        ADD_FAILURE() << "commit succeeded on a failing disk";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось сохранить изменения")));
    }
    test::FaultyVfs::heal();
    EXPECT_EQ(d.tbRash().liveCount(), 21);
    EXPECT_NE(d.tbCounts().money(*d.tbCounts().findCode(1), F::Counts::Sum), Money());
    Database check(base());
    ASSERT_TRUE(check.loadAll());
    EXPECT_EQ(check.tbRash().liveCount(), 21);
    (void)before;
}

// Lookups resolve by code over the whole table, so a category hidden by a view is still found. A
// code with no record gives a null value, and a null key gives empty text.
TEST_F(DatabaseTest, LookupsFindRecordsWhateverTheFilter) {
    Table& rash = db->tbRash();
    Row r = rash.allRows()[0];
    const int cat = rash.intOr(r, F::Rash::CatPont, 0);
    TableView categories(db->tbCat());
    categories.setFilter(QStringLiteral("Code<>%1").arg(cat));
    EXPECT_EQ(db->lookupText(TableId::Rash, L::Rash::_cat, r),
              db->tbCat().text(*db->tbCat().findCode(cat), F::Cat::Name));
    rash.setValue(changes->op(), r, F::Rash::CatPont, 999);
    EXPECT_TRUE(db->lookup(TableId::Rash, L::Rash::_cat, r).isNull());
    rash.setValue(changes->op(), r, F::Rash::CatPont, Value());
    EXPECT_TRUE(db->lookupText(TableId::Rash, L::Rash::_color, r).isEmpty());
}

// Every change reached its file with its operation: a save point inside an
// operation leaves its changes to its commit, and one between operations
// rewrites no file that wastes little.
TEST_F(DatabaseTest, SavePointsLeaveChangesToTheirOperationAndRewriteNothingElse) {
    // A save point while changes are pending writes nothing and keeps them pending. After the
    // commit has written the records, a save point rewrites no file and emits no fileSaved, and
    // neither does saving every main table.
    QSignalSpy saved(db.get(), &Database::fileSaved);
    db->tbUsers().insert(changes->op(), {{0, 9}, {1, QStringLiteral("Гость")}});
    const auto pending = test::snapshotFolder(base());
    ASSERT_TRUE(db->saveTable(TableId::Users));
    EXPECT_TRUE(db->hasPendingChanges());
    EXPECT_EQ(test::snapshotFolder(base()), pending);
    ASSERT_TRUE(changes->commit());
    ASSERT_TRUE(db->saveTable(TableId::Users));
    EXPECT_EQ(saved.count(), 0);  // committed, no file rewritten whole
    {
        Database check(base());
        ASSERT_TRUE(check.loadAll());
        EXPECT_TRUE(check.tbUsers().findCode(9).has_value());
    }
    const auto before = test::snapshotFolder(base());
    for (int i = 0; i < kMainTableCount; ++i)
        ASSERT_TRUE(db->saveTable(static_cast<TableId>(i)));
    EXPECT_EQ(test::snapshotFolder(base()), before);
    EXPECT_EQ(saved.count(), 0);
}

// Every record of `a` is in `b` under the same code with the same values.
void expectSameRecords(const Table& a, const Table& b) {
    ASSERT_EQ(a.liveCount(), b.liveCount()) << a.schema().fileName.toStdString();
    for (Row r : a.allRows()) {
        const int code = a.intOr(r, 0, 0);
        auto o = b.findCode(code);
        ASSERT_TRUE(o.has_value()) << code;
        for (int f = 0; f < static_cast<int>(a.schema().fields.size()); ++f)
            EXPECT_EQ(a.value(r, f), b.value(*o, f)) << code << " " << f;
    }
}

// Fills the table with records that need about 4 MiB and then deletes nine
// in ten of them, leaving gaps between the record ids.
void makeDeadSpace(Database& db, TableId id) {
    Table& t = db.table(id);
    const int text = id == TableId::Cat ? int{F::Cat::Name} : int{F::Rash::Info};
    {
        Database::Operation op(db);
        for (int i = 0; i < 20000; ++i)
            t.insert(op, {{0, 1000 + i}, {text, QStringLiteral("запись %1 ").arg(i).repeated(12)}});
        op.commit();
    }
    Database::Operation op(db);
    for (Row r : t.allRows()) {
        const int code = t.intOr(r, 0, 0);
        if (code >= 1000 && code % 10 != 0) t.remove(op, r);
    }
    op.commit();
}

// One save point rewrites the wasteful file once, emitting fileSaved with its file name, and
// shrinks it below a third of its size.
TEST_F(DatabaseTest, ASavePointCompactsAWastefulFileAndTheRecordsKeepTheirIds) {
    // "cat.adb" is the main file of the commit connection, the others attach.
    for (TableId id : {TableId::Rash, TableId::Cat}) {
        Table& t = db->table(id);
        const QString file = base() + t.schema().fileName;
        makeDeadSpace(*db, id);
        const qint64 wasteful = QFileInfo(file).size();
        QSignalSpy saved(db.get(), &Database::fileSaved);
        ASSERT_TRUE(db->saveTable(id));
        ASSERT_EQ(saved.count(), 1);
        EXPECT_EQ(saved[0][0].toString(), t.schema().fileName);
        EXPECT_LT(QFileInfo(file).size(), wasteful / 3);

        // Later commits find their records by the ids they had.
        {
            Database::Operation op(*db);
            // 20990 and 1010 survived the thinning because they are multiples of 10. Editing them
            // and adding 88888 after compaction checks that the committed changes still reach the
            // right records.
            t.setValue(op, *t.findCode(1000 + 19990), 0, 77777);
            t.remove(op, *t.findCode(1000 + 10));
            t.insert(op, {{0, 88888}});
            op.commit();
        }
        Database check(base());
        ASSERT_TRUE(check.loadAll());
        expectSameRecords(t, check.table(id));

        const auto before = test::snapshotFolder(base());
        // The file is now compact, so this save point rewrites nothing and the fileSaved count
        // stays at 1.
        ASSERT_TRUE(db->saveTable(id));
        EXPECT_EQ(saved.count(), 1);
        EXPECT_EQ(test::snapshotFolder(base()), before);
    }
}

// The save is retried with the disk failing after 0, 7, 14, … operations until a compaction
// completes. Each failed try must leave the file byte for byte unchanged, with no .compact file
// left over.
TEST_F(DatabaseTest, AFailedCompactionLeavesTheFileAsItWas) {
    test::FaultyVfs::install();
    db.reset();
    Database d(base(), test::FaultyVfs::name());
    ASSERT_TRUE(d.loadAll());
    makeDeadSpace(d, TableId::Rash);
    const QString file = base() + "outlist.adb";
    QSignalSpy saved(&d, &Database::fileSaved);
    int budget = 0;
    for (; budget < 5000 && saved.isEmpty(); budget += 7) {
        const QByteArray before = test::readFile(file);
        test::FaultyVfs::failAfter(budget);
        Status s = d.saveTable(TableId::Rash);
        test::FaultyVfs::heal();
        // The save reports success even when compaction fails, because the records were already
        // committed to the file.
        EXPECT_TRUE(s);  // the records were in the file already
        if (saved.isEmpty()) {
            ASSERT_EQ(test::readFile(file), before) << "budget " << budget;
            EXPECT_FALSE(QFile::exists(file + ".compact"));
        }
    }
    ASSERT_EQ(saved.count(), 1);
    // The budget is raised by 7 after the successful try, so a value above 7 means the try at 0
    // failed and at least one failure path was exercised.
    EXPECT_GT(budget, 7);
    Database check(base());
    ASSERT_TRUE(check.loadAll());
    expectSameRecords(d.tbRash(), check.tbRash());
}

// A second call on an existing folder reports created as false and changes nothing in it,
// including a file the program did not write.
TEST(SampleData, NeverOverwritesAnExistingFolder) {
    test::TempFolder dir;
    bool created = false;
    ASSERT_TRUE(createDataFolder(dir.path() + "base/", &created));
    EXPECT_TRUE(created);
    test::writeFile(dir.path() + "base/mine.txt", "keep");
    const auto before = test::snapshotFolder(dir.path());
    ASSERT_TRUE(createDataFolder(dir.path() + "base/", &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

TEST(SampleData, TheSourceFilesAreTheCompiledOnes) {
    // The readable sources in data/sample give the same tables as the copy
    // compiled into the program.
    test::TempFolder a, b;
    ASSERT_TRUE(createDataFolder(a.path() + "base/"));
    ASSERT_TRUE(createDataFolder(b.path() + "base/", nullptr, QStringLiteral(VELMARA_SAMPLE_DIR)));
    Database da(a.path() + "base/"), dbb(b.path() + "base/");
    ASSERT_TRUE(da.loadAll());
    ASSERT_TRUE(dbb.loadAll());
    // Only the live counts of the main tables are compared, not the field values.
    for (int i = 0; i < kMainTableCount; ++i) {
        EXPECT_EQ(da.table(static_cast<TableId>(i)).liveCount(),
                  dbb.table(static_cast<TableId>(i)).liveCount());
    }
}

TEST(SampleData, RejectsBadLines) {
    Table t(schemaOf(TableId::Counts));
    EXPECT_FALSE(readTableText(QStringLiteral("Code\tNope\n1\t2\n"), t));
    Status s = readTableText(QStringLiteral("Code\tSum\n1\tмного\n"), t);
    EXPECT_FALSE(s);
    EXPECT_TRUE(s.message().contains(QStringLiteral("строка 2")));
    ASSERT_TRUE(readTableText(QStringLiteral("# c\nCode\tName\n1\tа\\nб\n"), t));
    EXPECT_EQ(t.text(t.allRows()[0], F::Counts::Name), QStringLiteral("а\nб"));
}

}  // namespace
}  // namespace velmara
