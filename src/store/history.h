// SPDX-License-Identifier: GPL-3.0-or-later
// The history of operations: what every committed operation did, so that it
// can be undone and redone, also in a later run.
//
// When the outermost Operation over the database commits, the history takes
// the images of every record the operation inserted, changed or deleted (as
// it was before and as it is after, with its record id), and adds them as
// one record of tbHistory ("history.adb") to the same operation: the
// history entry and the changes it describes reach the files in one SQLite
// transaction, so neither is ever found without the other. The entry also
// holds what the operation was ("расход 350,50 «Такси», 13.12.2026"), when,
// and the sum it moved; a rule names its operation with
// Operation::describe(), and an unnamed one is named by what it changed.
//
// The history is linear. Undo takes the newest entry not undone, checks that
// every record it touched is still as the operation left it, and puts the
// before-images back (same values, same Codes, same record ids) in one
// operation of its own that also marks the entry undone; redo puts the
// after-images back the same way. A record found otherwise (the files were
// changed by another program) refuses the whole undo, and nothing changes.
// A new operation after undos drops the undone entries; only the newest
// kKept entries are kept, older ones go in the commit that adds a new one.
//
// The settings (tbSets) and the tips read (tbS) are not data the person
// undoes: their changes are neither recorded nor rolled back, nor are the
// transfer log lines still due (tbCountOutDue), which only wait for the log
// file. Text files the rules append to are no records either; a rule that
// must tell its log of an undo adds its note to the undo's operation (see
// addReplayListener and the transfers).
//
// Owned by the Database; used from the program's one thread.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/money.h"

namespace velmara {

class Clock;
class Database;
class Operation;
class Table;

struct HistoryEntry {
    int32_t code = 0;
    QDateTime when;
    QString what;
    std::optional<Money> sum;
    bool undone = false;
    // The record images ("tbRash" ...) as stored; read by replay and by
    // those who tell what an undo takes back.
    QString images;
};

class OperationHistory {
  public:
    static constexpr int kKept = 200;

    explicit OperationHistory(Database& db);

    // Where the time of an entry comes from (the system clock unless set);
    // the clock must outlive the database.
    void setClock(const Clock* clock) { clock_ = clock; }
    // Recording on (the default) or off: off, commits add no entry. Only
    // for measuring what the history costs a commit.
    void setRecording(bool on) { recording_ = on; }

    // Every entry, newest first.
    std::vector<HistoryEntry> entries() const;
    // The entry undo would take back: the newest not undone.
    std::optional<HistoryEntry> nextUndo() const;
    // The entry redo would put back: the oldest undone.
    std::optional<HistoryEntry> nextRedo() const;

    // Undoes the newest operation not undone (redo: puts the oldest undone
    // one back), in one committed operation. Returns the entry, nullopt when
    // there is none. Throws StoreError with a message for the person when a
    // record is not as the entry expects, the entry is damaged, or the commit
    // fails; nothing has changed then.
    std::optional<HistoryEntry> undo();
    std::optional<HistoryEntry> redo();
    // Undoes every operation from the newest down to and including the entry
    // `code`, as one operation. Throws as undo().
    void undoTo(int32_t code);

    // A part that keeps a log beside the records (the transfers) notes an
    // undo or redo there: `step` runs inside the undo's operation, for every
    // entry it takes back or puts back, so that its note commits with it;
    // `done` runs once after the commit, with every entry the operation took
    // back or put back.
    using ReplayStep = std::function<void(Operation& op, const HistoryEntry& entry, bool undone)>;
    using ReplayDone = std::function<void(const std::vector<HistoryEntry>& entries, bool undone)>;
    void addReplayListener(ReplayStep step, ReplayDone done) {
        listeners_.push_back({std::move(step), std::move(done)});
    }

  private:
    friend class Database;
    friend class Operation;
    // From the operations: the label of the depth that set it, and the
    // outermost commit (the operation still open).
    void label(int depth, const QString& what, std::optional<Money> sum, bool keepOut = false);
    void record(Operation& op);
    void forgetLabel();

    void replay(Operation& op, const HistoryEntry& entry, bool undo);
    void notifyReplayed(const std::vector<HistoryEntry>& entries, bool undone);

    Database& db_;
    const Clock* clock_ = nullptr;
    bool replaying_ = false;
    bool recording_ = true;
    int labelDepth_ = 0;  // 0: no label
    QString what_;
    std::optional<Money> sum_;
    bool keepOut_ = false;
    struct Listener {
        ReplayStep step;
        ReplayDone done;
    };
    std::vector<Listener> listeners_;
};

// A sum as the history writes it: two decimals and a comma ("350,50").
QString historySum(Money m);

}  // namespace velmara
