// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/record_codes.h"

#include "store/database.h"

namespace velmara {

int currentUserCode(Database& db) {
    Table& us = db.tbUs();
    if (us.liveCount() == 0) return 1;
    return us.intOr(us.allRows().front(), F::Us::Code, 1);
}

Row createRecord(Database& db, TableId id, const FieldValues& values) {
    FieldValues all;
    all.reserve(values.size() + 1);
    all.push_back({0, db.nextCode(id)});  // throws when the codes are used up
    for (const auto& v : values) {
        if (v.first != 0) all.push_back(v);
    }
    return db.table(id).insert(all);
}

}  // namespace velmara
