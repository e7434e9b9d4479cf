// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/account_side.h"

#include <algorithm>

#include "store/database.h"

namespace velmara {

// Rows without a Code are skipped, and the stable sort keeps table order between rows that share a
// Code.
std::vector<std::pair<int, QString>> usersByCode(const Database& db) {
    const Table& users = db.table(TableId::Users);
    std::vector<std::pair<int, QString>> out;
    for (Row r : users.allRows()) {
        const auto code = users.intValue(r, F::Users::Code);
        if (code) out.emplace_back(*code, users.text(r, F::Users::Name));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

AccountSide::AccountSide(Database& db, std::vector<int32_t> hidden)
    : view_(db.tbCounts()), hidden_(std::move(hidden)) {}

void AccountSide::setUser(int user) {
    user_ = user;
    const TableSchema& schema = view_.table().schema();
    // The user condition is always first; each hidden Code then adds a condition that keeps that
    // account out of the view.
    std::vector<FilterCondition> conditions{fieldIs(schema, F::Counts::User, Value(user))};
    for (const int32_t code : hidden_)
        conditions.push_back(fieldIs(schema, F::Counts::Code, Value(code), false));
    view_.setFilter(allOf(std::move(conditions)));
    const Table& t = view_.table();
    // The first account with Main set, in the view's order, becomes current; when none has Main,
    // the view's first row does.
    for (Row r : view_.rows()) {
        if (t.boolean(r, F::Counts::Main)) {
            view_.setCurrentRow(r);
            return;
        }
    }
    view_.first();
}

std::optional<int> AccountSide::currentCode() const {
    return view_.currentCode();
}

void AccountSide::sortByColumn(int column) {
    // The indices of these names match the grid columns 0..2; any other column changes nothing.
    static const char* const orders[] = {"Name", "Long", "Sum_DESC"};
    if (column < 0 || column > 2) return;
    // The Code is taken before the new order and set again after it, because the re-sort can move
    // the current row.
    const auto keep = view_.currentCode();
    view_.setSortName(QString::fromLatin1(orders[column]));
    if (keep) view_.setCurrentCode(*keep);
}

}  // namespace velmara
