// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/operation.h"

#include <stdexcept>

#include "store/database.h"
#include "store/history.h"
#include "store/table.h"

namespace velmara {

// Each operation over a database raises the database's shared depth counter and keeps the depth it
// got. The first operation opened gets 1, and commit() and describe() use that to tell the
// outermost operation from the ones inside it.
Operation::Operation(Database& db) : db_(&db) {
    depth_ = ++db.opDepth_;
}

// A loose table allows one open operation at a time. The flag set here is cleared by whichever
// ends the operation first, commit() or the destructor.
Operation::Operation(Table& looseTable) : loose_(&looseTable) {
    if (looseTable.database()) {
        throw std::logic_error("a table of a database is changed in an operation over it");
    }
    if (looseTable.looseOpen_) throw std::logic_error("one open operation per loose table");
    looseTable.looseOpen_ = true;
}

Operation::~Operation() {
    // After commit() has run, done_ is set, so the destructor neither lowers the depth again nor
    // rolls anything back.
    if (done_) return;
    if (loose_) {
        loose_->looseOpen_ = false;
        // An operation over a loose table ended without commit() throws away every change to that
        // table since the operation opened.
        loose_->rollbackChanges();
        return;
    }
    // An inner operation ended without commit() only lowers the depth. The tables are put back
    // only when the count reaches 0, so the outermost operation's end decides.
    if (--db_->opDepth_ == 0) db_->rollback();
}

void Operation::commit() {
    if (done_) return;
    done_ = true;
    if (loose_) {
        loose_->looseOpen_ = false;
        loose_->acceptChanges();
        return;
    }
    if (db_->opDepth_ == 1) {
        // While the operation is still open: the history's entry is one of
        // its changes. A failure here leaves the operation to its destructor,
        // which rolls everything back.
        done_ = false;
        db_->history_->record(*this);
        done_ = true;
    }
    // An inner commit only lowers the depth: with 2 open, the inner commit leaves 1 and returns,
    // and the outer commit then writes both.
    if (--db_->opDepth_ > 0) return;
    Status s = db_->commitNow();
    if (!s) throw StoreError(s.message());
}

void Operation::describe(const QString& what, std::optional<Money> sum) {
    // The depth is passed on so that the history can let the outermost operation's name win. Loose
    // tables and ended operations are ignored.
    if (db_ && !done_) db_->history_->label(depth_, what, sum);
}

void Operation::keepOutOfHistory() {
    // Keeping out is passed as an empty label with the keepOut flag, at this operation's depth.
    if (db_ && !done_) db_->history_->label(depth_, QString(), std::nullopt, true);
}

Database& Operation::db() const {
    if (!db_) throw std::logic_error("an operation over a loose table has no database");
    return *db_;
}

bool Operation::covers(const Table& t) const {
    // An ended operation covers no table, so a mutator given it is refused.
    if (done_) return false;
    return loose_ ? loose_ == &t : t.database() == db_;
}

}  // namespace velmara
