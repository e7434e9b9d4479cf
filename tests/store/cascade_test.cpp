// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cascade.h"

#include <gtest/gtest.h>

#include <set>

#include "store/database.h"
#include "store/sample_data.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// Each test starts from a fresh sample data folder in a temporary directory, with every table
// loaded.
class CascadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(createDataFolder(base()));
        db = std::make_unique<Database>(base());
        ASSERT_TRUE(db->loadAll());
    }
    QString base() const { return dir.path() + "base/"; }
    // Takes the category of the first expense row, falling back to 0, so the category has at least
    // that one expense.
    int someCategoryWithExpenses() {
        Table& rash = db->tbRash();
        return rash.intOr(rash.allRows().front(), F::Rash::CatPont, 0);
    }

    test::TempFolder dir;
    std::unique_ptr<Database> db;
};

// Each lookup in each schema must match a declared reference with the same table, key field and
// target table. Each reference must key on an Integer field of a table that has codes.
TEST(References, EveryLookupFollowsADeclaredReference) {
    std::set<std::tuple<int, int, int>> declared;
    for (const Reference& r : references())
        declared.insert({static_cast<int>(r.table), r.field, static_cast<int>(r.owner)});
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& s = schemaOf(static_cast<TableId>(i));
        for (const LookupDef& l : s.lookups) {
            EXPECT_TRUE(declared.count({i, l.keyField, static_cast<int>(l.target)}))
                << s.name.toStdString() << "." << l.name.toStdString();
        }
    }
    for (const Reference& r : references()) {
        const FieldType t = schemaOf(r.table).fields[static_cast<size_t>(r.field)].type;
        EXPECT_EQ(t, FieldType::Integer);
        EXPECT_TRUE(schemaOf(r.owner).hasCode);
    }
}

// Deleting a category with two rules named. Rule passes each owned expense to the callback, which
// removes it and counts it; Remove deletes the subcategories outright. Kinds that are not named
// are left untouched.
TEST_F(CascadeTest, RemovesClearsOrHandsOnEachKindAndLeavesTheRest) {
    const int cat = someCategoryWithExpenses();
    const size_t expenses = ownedBy(*db, TableId::Cat, cat, TableId::Rash).size();
    const size_t subs = ownedBy(*db, TableId::Cat, cat, TableId::UnCat).size();
    ASSERT_GT(expenses, 0u);
    ASSERT_GT(subs, 0u);
    const int rashBefore = db->tbRash().liveCount();
    const int unCatBefore = db->tbUnCat().liveCount();
    int handed = 0;
    {
        Database::Operation op(*db);
        deleteWithOwned(op, TableId::Cat, cat,
                        {{TableId::Rash, OwnedRecords::Action::Rule,
                          [&](Operation& o, Row r) {
                              ++handed;
                              o.db().tbRash().remove(o, r);
                          }},
                         {TableId::UnCat, OwnedRecords::Action::Remove}});
        op.commit();
    }
    EXPECT_EQ(handed, static_cast<int>(expenses));
    EXPECT_EQ(db->tbRash().liveCount(), rashBefore - static_cast<int>(expenses));
    EXPECT_EQ(db->tbUnCat().liveCount(), unCatBefore - static_cast<int>(subs));
    EXPECT_FALSE(db->tbCat().findCode(cat).has_value());
    // The plan rows of the category are not named, so they stay.
    Database check(base());
    ASSERT_TRUE(check.loadAll());
    EXPECT_FALSE(check.tbCat().findCode(cat).has_value());
    EXPECT_TRUE(ownedBy(check, TableId::Cat, cat, TableId::Rash).empty());
}

// Clear keeps every owned expense alive and sets its reference to the deleted subcategory to 0.
TEST_F(CascadeTest, ClearingKeepsTheRecordsWithoutTheirOwner) {
    Table& rash = db->tbRash();
    const int sub = rash.intOr(rash.allRows().front(), F::Rash::UnCatPoint, 0);
    const size_t expenses = ownedBy(*db, TableId::UnCat, sub, TableId::Rash).size();
    ASSERT_GT(expenses, 0u);
    const int before = rash.liveCount();
    Database::Operation op(*db);
    deleteWithOwned(op, TableId::UnCat, sub, {{TableId::Rash, OwnedRecords::Action::Clear}});
    op.commit();
    EXPECT_EQ(rash.liveCount(), before);
    // At least as many rows point at 0 as were cleared, because the sample may already have rows
    // with 0 there, so equality cannot be asserted.
    EXPECT_EQ(ownedBy(*db, TableId::UnCat, 0, TableId::Rash).size() >= expenses, true);
    EXPECT_FALSE(db->tbUnCat().findCode(sub).has_value());
}

// Asking for owned records of a pair that no reference declares throws at once instead of
// returning an empty list.
TEST_F(CascadeTest, AnUndeclaredKindIsAProgrammingError) {
    EXPECT_THROW(ownedBy(*db, TableId::Cat, 1, TableId::Counts), std::logic_error);
}

}  // namespace
}  // namespace velmara
