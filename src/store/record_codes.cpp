// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/record_codes.h"

#include "store/database.h"

namespace velmara {

int currentUserCode(Database& db) {
    Table& us = db.tbUs();
    // The code comes from the first live row of tbUs. A table with no live rows, or a first row
    // with an empty Code, gives 1.
    if (us.liveCount() == 0) return 1;
    return us.intOr(us.allRows().front(), F::Us::Code, 1);
}

Row createRecord(Operation& op, TableId id, const FieldValues& values) {
    Database& db = op.db();
    FieldValues all;
    all.reserve(values.size() + 1);
    // The Code is always field 0, and any value the caller gave for field 0 is dropped below, so a
    // caller cannot choose a record's Code.
    all.push_back({0, db.nextCode(id)});  // throws when the codes are used up
    for (const auto& v : values) {
        if (v.first != 0) all.push_back(v);
    }
    return db.table(id).insert(op, all);
}

}  // namespace velmara
