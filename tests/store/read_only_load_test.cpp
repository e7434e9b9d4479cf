// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a data folder for reading only: the tables are there, and nothing
// ever reaches the folder.
#include <gtest/gtest.h>

#include "accounts/inactive_accounts.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/changes.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// A writable load of the same folder runs first, and the snapshot is taken only after it, so
// whatever a normal load leaves in the folder belongs to the baseline; the final comparison then
// measures only what the read-only database did.
TEST(ReadOnlyLoad, ReadsTheTablesAndRefusesEveryWrite) {
    test::TempFolder dir;
    const QString base = dir.path() + QStringLiteral("base/");
    ASSERT_TRUE(createDataFolder(base).isOk());
    Database full(base);
    ASSERT_TRUE(full.loadAll().isOk());
    const auto before = test::snapshotFolder(dir.path());

    Database db(base);
    ASSERT_TRUE(db.loadAllReadOnly().isOk());
    EXPECT_TRUE(db.readOnly());
    EXPECT_EQ(db.tbRash().liveCount(), full.tbRash().liveCount());
    EXPECT_GT(db.tbRash().liveCount(), 0);

    // A commit through the read-only database must fail with a message saying the data are for
    // reading only, and it must leave no pending changes behind that a later save could write.
    test::Changes change(db);
    createRecord(change.op(), TableId::Cat, {{F::Cat::Name, QStringLiteral("Новая")}});
    const Status s = change.commit();
    EXPECT_FALSE(s.isOk());
    EXPECT_TRUE(s.message().contains(QStringLiteral("только для чтения")));
    EXPECT_FALSE(db.hasPendingChanges());
    EXPECT_FALSE(InactiveAccounts(db).save().isOk());
    // With nothing pending, saving a table succeeds without writing anything, so the snapshot
    // check below still holds.
    EXPECT_TRUE(db.saveTable(TableId::Rash).isOk());  // nothing pending, nothing written
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

TEST(ReadOnlyLoad, ADamagedFileIsALoadError) {
    test::TempFolder dir;
    const QString base = dir.path() + QStringLiteral("base/");
    ASSERT_TRUE(createDataFolder(base).isOk());
    // 4096 bytes of 'x' replace the table file so it cannot be read; the snapshot is taken
    // afterwards, so only the loader's own writes would show.
    test::writeFile(base + QStringLiteral("inlist.adb"), QByteArray(4096, 'x'));
    const auto before = test::snapshotFolder(dir.path());
    Database db(base);
    const Status s = db.loadAllReadOnly();
    EXPECT_FALSE(s.isOk());
    EXPECT_TRUE(db.DBLoadError());
    // The load error names the damaged file, so the message can point to it.
    EXPECT_TRUE(s.message().contains(QStringLiteral("inlist.adb"))) << s.message().toStdString();
    EXPECT_EQ(test::snapshotFolder(dir.path()), before);
}

}  // namespace
}  // namespace velmara
