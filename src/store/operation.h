// SPDX-License-Identifier: GPL-3.0-or-later
// One change of the program's data: the only way a table is changed.
//
// Every mutator of a Table takes the Operation it belongs to, so a change
// outside an operation does not compile. A rule opens an Operation over the
// Database, makes its changes and calls commit() at its end; the outermost
// commit writes the pending changes of every table in one atomic
// transaction, and only then do the views over the tables hear of them.
// An operation that ends without commit() (an exception left it) puts
// every table back as it was. Operations nest: an inner one commits with
// the outer one, and an exception through either rolls the whole back.
// Between operations no table holds a pending change.
//
// A table that belongs to no database (one written whole into a new file,
// the data of a test or a benchmark) is changed through an operation over
// that table alone: its commit makes the changes the table's own, with no
// file involved.
//
// The outermost commit also records what the operation did in the history
// of operations (store/history.h), in the same transaction; describe()
// names the operation there.
#pragma once

#include <QString>

#include <optional>

#include "common/money.h"

namespace velmara {

class Database;
class Table;

class Operation {
  public:
    explicit Operation(Database& db);
    explicit Operation(Table& looseTable);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Ends the operation. For the outermost operation over a database the
    // changes are written; throws StoreError when that fails (the tables
    // are then rolled back).
    void commit();

    // The database the operation changes; throws std::logic_error for an
    // operation over a loose table.
    Database& db() const;
    // Whether `t` may be changed in this operation: the operation is still
    // open and `t` is one of its tables.
    bool covers(const Table& t) const;

    // Names the operation in the history ("расход 350,50 «Такси»,
    // 13.12.2026") with the sum it moved. The outermost operation's name
    // wins over those of the operations inside it; an operation left
    // unnamed is named by the records it changed. Nothing for a loose table.
    void describe(const QString& what, std::optional<Money> sum = std::nullopt);

    // The operation is the program's own bookkeeping (a reminder marked as
    // shown), not a change the person would undo: it adds no entry.
    void keepOutOfHistory();

  private:
    Database* db_ = nullptr;
    int depth_ = 0;  // 1 for the outermost operation over a database
    Table* loose_ = nullptr;
    bool done_ = false;
};

}  // namespace velmara
