// The last code a table can give: a record at the largest Code leaves no
// next one, and a new record is refused instead of getting an empty Code.
#include <gtest/gtest.h>

#include <limits>

#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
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
    // The lists choose codes without reordering; the others switch their
    // filter off while they choose: both roads are refused.
    const Case cases[] = {
        {TableId::Rash, "outlist.adb"},
        {TableId::InList, "inlist.adb"},
        {TableId::Cat, "cat.adb"},
        {TableId::Counts, "counts.adb"},
    };
    db->tbUsers().locate(F::Users::Code, 1);  // accounts need a current user
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Table& t = db->table(c.id);
        t.insert({{0, kLastCode - 1}});
        ASSERT_TRUE(db->commit());
        Database::Operation first(*db);
        auto last = createRecord(*db, c.id, NewRecordContext{QDate(2013, 3, 5)});
        first.commit();
        ASSERT_TRUE(last);
        EXPECT_EQ(t.intOr(*last, 0, 0), kLastCode);

        t.setFilter(QStringLiteral("Code<>%1").arg(kLastCode), true);
        const Table::FilterState filter = t.filterState();
        const QString order = t.sortName();
        const int count = t.liveCount();
        const auto folder = test::snapshotFolder(dir.path() + "base/");
        try {
            Database::Operation op(*db);
            createRecord(*db, c.id, NewRecordContext{QDate(2013, 3, 5)});
            op.commit();
            ADD_FAILURE() << "a record after the last code";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Достигнут предел кодов записей таблицы \"%1\": новая запись "
                                     "не создана.")
                          .arg(QString::fromLatin1(c.file)));
        }
        EXPECT_EQ(t.liveCount(), count);
        EXPECT_EQ(t.filterState().text, filter.text);
        EXPECT_EQ(t.filterState().on, filter.on);
        EXPECT_EQ(t.sortName(), order);
        EXPECT_EQ(test::snapshotFolder(dir.path() + "base/"), folder);
        // Freeing the last code makes it the next one again.
        t.remove(*last);
        ASSERT_TRUE(db->commit());
        EXPECT_EQ(db->nextCode(c.id), kLastCode);
    }
}

}  // namespace
}  // namespace velmara
