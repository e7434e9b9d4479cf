// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_lookups.h"

#include "store/radix_sort.h"
#include "store/schema.h"
#include "store/table.h"

namespace velmara {

UserNames::UserNames(const Table& users) {
    for (Row r : users.allRows()) {
        const auto code = users.intValue(r, F::Users::Code);
        // Rows without a code are skipped, and when several rows share a code the first row met
        // keeps its name.
        if (code && !names_.contains(*code)) names_.insert(*code, users.text(r, F::Users::Name));
    }
}

std::optional<QString> UserNames::nameOf(std::optional<int32_t> user) const {
    if (!user) return std::nullopt;
    auto it = names_.constFind(*user);
    if (it == names_.constEnd()) return std::nullopt;
    return *it;
}

void orderRowsBy(const Table& t, std::vector<Row>& rows, int field) {
    std::vector<uint64_t> keys;
    keys.reserve(rows.size());
    for (Row r : rows) {
        // Signed values in unsigned order, an empty value below them all.
        const auto v = t.intValue(r, field);
        // Flipping the sign bit puts negative values below positive ones in unsigned order, and
        // the +1 frees key 0 for the empty value: -1 becomes 0x80000000, 0 becomes 0x80000001,
        // empty stays 0.
        keys.push_back(v ? (static_cast<uint64_t>(static_cast<uint32_t>(*v) ^ 0x80000000u) + 1)
                         : 0);
    }
    radixSort(rows, keys);
}

std::vector<Row> rowsOrderedBy(const Table& t, int field) {
    std::vector<Row> rows = t.allRows();
    orderRowsBy(t, rows, field);
    return rows;
}

}  // namespace velmara
