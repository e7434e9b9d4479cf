// SPDX-License-Identifier: GPL-3.0-or-later
// Changes a test makes to the tables itself, step by step, as a rule makes
// them inside one operation: the first change opens the operation, and it
// stays open until commit(), which writes it (the store rolls it back when
// the files refuse, and commit() says why). What is still open when the
// object goes is rolled back, as an operation left by an exception is.
#pragma once

#include <optional>

#include "common/status.h"
#include "store/database.h"
#include "store/operation.h"

namespace velmara::test {

class Changes {
  public:
    explicit Changes(Database& db) : db_(&db) {}
    // A table of no database (a test's own table).
    explicit Changes(Table& looseTable) : table_(&looseTable) {}
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    // The open operation, opened now when there is none.
    Operation& op() {
        if (!op_) {
            if (db_) {
                op_.emplace(*db_);
            } else {
                op_.emplace(*table_);
            }
        }
        return *op_;
    }
    // Ends the open operation with its commit; nothing open is nothing to
    // write.
    Status commit() {
        if (!op_) return Status::ok();
        try {
            op_->commit();
        } catch (const StoreError& e) {
            op_.reset();
            return e.status();
        }
        op_.reset();
        return Status::ok();
    }
    // Ends the open operation without its commit: every change goes.
    void rollback() { op_.reset(); }

  private:
    Database* db_ = nullptr;
    Table* table_ = nullptr;
    std::optional<Operation> op_;
};

}  // namespace velmara::test
