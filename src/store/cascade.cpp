// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cascade.h"

#include <stdexcept>

#include "store/database.h"

namespace velmara {

namespace {

// Searches the schema's references linearly and returns the field of the first pair that matches.
// A missing pair is a schema error, so it throws instead of returning a sentinel.
int referenceField(TableId owner, TableId table) {
    for (const Reference& r : references()) {
        if (r.owner == owner && r.table == table) return r.field;
    }
    throw std::logic_error("no reference between these tables");
}

}  // namespace

std::vector<Row> ownedBy(const Database& db, TableId owner, int32_t code, TableId table) {
    // The code is widened to int for the Value that the field is compared against.
    return db.table(table).rowsWhere(referenceField(owner, table), Value(static_cast<int>(code)));
}

void deleteWithOwned(Operation& op, TableId owner, int32_t code,
                     const std::vector<OwnedRecords>& owned, bool deleteOwner) {
    Database& db = op.db();
    for (const OwnedRecords& kind : owned) {
        const int field = referenceField(owner, kind.table);
        Table& t = db.table(kind.table);
        // The matching rows are collected into a vector before the loop, so removing or clearing
        // rows does not disturb the iteration.
        for (Row r : t.rowsWhere(field, Value(static_cast<int>(code)))) {
            switch (kind.action) {
                case OwnedRecords::Action::Remove:
                    t.remove(op, r);
                    break;
                case OwnedRecords::Action::Clear:
                    // A cleared record stays in the table with its reference set to 0, so it no
                    // longer matches this owner.
                    t.setValue(op, r, field, 0);
                    break;
                case OwnedRecords::Action::Rule:
                    kind.rule(op, r);
                    break;
            }
        }
    }
    // The owner goes last, after all owned kinds are handled. If no record has this code, nothing
    // is removed.
    if (deleteOwner) {
        Table& t = db.table(owner);
        if (auto r = t.findCode(code)) t.remove(op, *r);
    }
}

}  // namespace velmara
