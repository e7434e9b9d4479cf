// SPDX-License-Identifier: GPL-3.0-or-later
// The last code a table can give: a record at the largest Code leaves no
// next one, and a new record is refused instead of getting an empty Code.
#include <gtest/gtest.h>

#include <limits>

#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/changes.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

constexpr int32_t kLastCode = std::numeric_limits<int32_t>::max();

class CodeLimitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(createDataFolder(dir.path() + "base/"));
        db = std::make_unique<Database>(dir.path() + "base/");
        ASSERT_TRUE(db->loadAll());
    }
    test::TempFolder dir;
    std::unique_ptr<Database> db;
};

TEST_F(CodeLimitTest, TheLastCodeIsGivenOnceAndThenRefused) {
    struct Case {
        TableId id;
        const char* file;
    };
    // Whatever the table, a record after the last code is refused.
    const Case cases[] = {
        {TableId::Rash, "outlist.adb"},
        {TableId::InList, "inlist.adb"},
        {TableId::Cat, "cat.adb"},
        {TableId::Counts, "counts.adb"},
    };
    test::Changes change(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Table& t = db->table(c.id);
        t.insert(change.op(), {{0, kLastCode - 1}});
        ASSERT_TRUE(change.commit());
        Database::Operation first(*db);
        const Row made = createRecord(first, c.id);
        const int32_t lastCode = t.intOr(made, 0, 0);
        first.commit();
        EXPECT_EQ(lastCode, kLastCode);

        TableView v(t);
        v.setFilter(QStringLiteral("Code<>%1").arg(kLastCode), true);
        v.setSortName(QStringLiteral("Code_DESC"));
        const int count = t.liveCount();
        const auto folder = test::snapshotFolder(dir.path() + "base/");
        try {
            Database::Operation op(*db);
            createRecord(op, c.id);
            op.commit();
            ADD_FAILURE() << "a record after the last code";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Достигнут предел кодов записей таблицы \"%1\": новая запись "
                                     "не создана.")
                          .arg(QString::fromLatin1(c.file)));
        }
        EXPECT_EQ(t.liveCount(), count);
        EXPECT_EQ(v.filterText(), QStringLiteral("Code<>%1").arg(kLastCode));
        EXPECT_TRUE(v.filterOn());
        EXPECT_EQ(v.sortName(), QStringLiteral("Code_DESC"));
        EXPECT_EQ(test::snapshotFolder(dir.path() + "base/"), folder);
        // Freeing the last code makes it the next one again.
        t.remove(change.op(), *t.findCode(kLastCode));
        ASSERT_TRUE(change.commit());
        EXPECT_EQ(db->nextCode(c.id), kLastCode);
    }
}

}  // namespace
}  // namespace velmara
