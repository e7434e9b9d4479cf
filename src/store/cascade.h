// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting a record together with the records it owns.
//
// Who owns whom is declared once, in the schema (references()): an expense
// belongs to its account, its category, its subcategory and its user. A
// delete rule names, for each kind of owned record it deals with, what
// happens to it; the helper finds those records through the declared
// reference and never through anybody's view. Kinds the rule does not name
// are left as they are (a user's credits stay when the user goes).
//
// The caller brackets the call in its Database::Operation: everything below
// is posted to the tables and reaches the files with the caller's commit.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "store/schema.h"
#include "store/table.h"

namespace velmara {

class Database;

struct OwnedRecords {
    enum class Action {
        Remove,  // the record goes, nothing else happens
        Clear,   // the record stays; its reference becomes 0
        Rule,    // the record goes through `rule` (e.g. a balance moves back)
    };
    TableId table;
    Action action = Action::Remove;
    std::function<void(Operation&, Row)> rule = {};
};

// The live records of `table` that refer to the owner with `code`, in
// storage order. Throws std::logic_error when the schema declares no
// reference from `table` to `owner`.
std::vector<Row> ownedBy(const Database& db, TableId owner, int32_t code, TableId table);

// Treats the owned records of each kind in the order given, then deletes the
// owner itself (when `deleteOwner`; the owner is found by its Code).
void deleteWithOwned(Operation& op, TableId owner, int32_t code,
                     const std::vector<OwnedRecords>& owned, bool deleteOwner = true);

}  // namespace velmara
