// SPDX-License-Identifier: GPL-3.0-or-later
// The program's data: every table, their files in the data folder, and the
// one way changes reach those files.
//
// main() creates one Database for the data folder and hands it to the main
// window and everything else that reads or changes tables. It owns one
// instance of every table for the whole run.
//
// Loading follows the program's fixed order; when a file is missing or
// damaged, loading stops, the remaining tables stay empty and DBLoadError()
// is set. From then on nothing is ever written to the data folder, so a
// damaged folder is never overwritten by partial tables.
//
// Changes: a rule changes tables inside an Operation (store/operation.h)
// and calls commit() at its end; the tables' mutators take the operation, so
// no change happens outside one. The outermost commit writes the pending
// changes of all tables in one atomic SQLite transaction before control
// returns to the person. If the write fails, or an exception leaves the
// operation, every table is put back in memory as it was at the last
// commit, so memory and files never disagree, and no change is left pending
// between operations. This commit is the only way records reach the files;
// the save points of the pages merely compact wasteful files. One commit can
// change "cat.adb" and ten other files at most (SQLite's attach limit); the
// program's widest operations (deleting a user, moving the sample records to
// today, importing a statement) change six, the history file counted. A
// wider commit is refused whole.
//
// Every commit that changes records also adds its entry to the history of
// operations (history(), store/history.h) in the same transaction.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/status.h"
#include "store/operation.h"
#include "store/schema.h"
#include "store/table.h"

namespace velmara {

// A store failure that ends an operation; the message is for the person.
class StoreError : public Error {
  public:
    using Error::Error;
};

class FileStore;
class OperationHistory;

class Database : public QObject {
    Q_OBJECT

  public:
    // `dataPath`: the data folder, ending in '/'. `vfs`: see FileStore.
    explicit Database(QString dataPath, QByteArray vfs = {}, QObject* parent = nullptr);
    ~Database() override;

    const QString& dataPath() const;
    // The SQLite VFS the files are used through (empty: the default one).
    const QByteArray& vfs() const;
    // Copies a table file whole, read through that VFS (a backup copy).
    Status copyTableFile(const QString& from, const QString& to) const;
    QString filePath(const QString& fileName) const { return dataPath() + fileName; }

    Table& table(TableId id) { return *tables_[static_cast<size_t>(id)]; }
    const Table& table(TableId id) const { return *tables_[static_cast<size_t>(id)]; }
    Table& tbCat() { return table(TableId::Cat); }
    Table& tbUnCat() { return table(TableId::UnCat); }
    Table& tbInData() { return table(TableId::InData); }
    Table& tbUsers() { return table(TableId::Users); }
    Table& tbCounts() { return table(TableId::Counts); }
    Table& tbInList() { return table(TableId::InList); }
    Table& tbRash() { return table(TableId::Rash); }
    Table& tbCredit() { return table(TableId::Credit); }
    Table& tbCrList() { return table(TableId::CrList); }
    Table& tbIC() { return table(TableId::IC); }
    Table& tbShow() { return table(TableId::Show); }
    Table& tbSets() { return table(TableId::Sets); }
    Table& tbRashPlan() { return table(TableId::RashPlan); }
    Table& tbDohodPlan() { return table(TableId::DohodPlan); }
    Table& tbS() { return table(TableId::S); }
    Table& tbCountOutDue() { return table(TableId::CountOutDue); }
    Table& tbUs() { return table(TableId::Us); }
    Table& tbMail() { return table(TableId::Mail); }
    Table& tbHistory() { return table(TableId::History); }

    // The history of operations: undo and redo (store/history.h).
    OperationHistory& history() { return *history_; }
    const OperationHistory& history() const { return *history_; }

    // ---- Loading ---------------------------------------------------------
    // Loads the main tables in their order. Stops at the first failure and
    // sets DBLoadError(); loadErrorText() then says which file failed and
    // why. A table added by a later version (TableSchema::addedLater) whose
    // file is missing loads empty, and its file is made once everything else
    // has loaded. The data folder is made its owner's alone first. On
    // success, removes what crashes left behind
    // (FileStore::removeCrashLeftovers).
    Status loadAll();
    const QString& loadErrorText() const { return loadErrorText_; }
    // Loads the main tables for reading only, beside a program that
    // may have the folder open: nothing in the folder is written, repaired or
    // removed, and every later commit or save point is refused.
    Status loadAllReadOnly();
    bool readOnly() const { return readOnly_; }
    bool DBLoadError() const { return loadError_; }
    void setDBLoadError() { loadError_ = true; }
    void setDBLoadError(const QString& why) {
        loadError_ = true;
        loadErrorText_ = why;
    }
    // Loads the tips table from "sovet.adb" (done by the tips dialog).
    Status loadTips();

    // The current user's code in the one record of tbUs, which is never
    // stored: a selection of this run, not a change of the data.
    void setCurrentUserCode(int code);

    // ---- The format of the files -------------------------------------------
    // The table files of the folder still in the first format, without page
    // checksums (FileStore::kFirstFormatVersion), by file name.
    QStringList filesInFirstFormat() const;
    // Rewrites each of them in the current format, one file at a time, each
    // atomically (FileStore::convertFile): a crash leaves every file whole,
    // some converted and some not, and the next call goes on. Call before
    // loading; stops at the first failure.
    Status convertToCurrentFormat();

    // Lets go of the folder for good (before it is replaced by a backup
    // copy): the files are closed, and from now on nothing is written to
    // the folder: every commit and save point is refused.
    void releaseFolder();
    bool folderReleased() const { return released_; }

    // ---- Changes ---------------------------------------------------------
    // The operations that change the tables (store/operation.h).
    using Operation = velmara::Operation;
    // Pending changes; none between operations.
    bool hasPendingChanges() const;
    // An operation is open: a change made now would commit with it (or roll
    // back with it), not on its own.
    bool inOperation() const { return opDepth_ > 0; }

    // ---- Save points -------------------------------------------------------
    // The save points of the pages (page changes, save-and-refresh buttons,
    // deletions of users, categories, income sources). Every change reached
    // the files with its operation's commit, so this only compacts the
    // table's file when it holds much dead space
    // (FileStore::compactIfWasteful). Always ok: a file that cannot be
    // compacted is only bigger than it need be.
    Status saveTable(TableId id);

    // ---- Lookups and codes -------------------------------------------------
    // The value a lookup field shows for a record: the target table's field
    // of the record whose Code equals the key (whatever the target's filter);
    // empty when the key is empty or matches nothing.
    Value lookup(TableId id, int lookupIndex, Row r) const;
    QString lookupText(TableId id, int lookupIndex, Row r) const;
    // The code a new record of the table gets: the highest Code plus 1.
    // Throws StoreError when the highest Code is already the largest a code
    // can hold: a next one would wrap into the mark of an empty field.
    int32_t nextCode(TableId id) const {
        const int32_t highest = table(id).maxCode();
        if (highest == std::numeric_limits<int32_t>::max()) {
            const TableSchema& schema = table(id).schema();
            throw StoreError(
                QStringLiteral("Достигнут предел кодов записей таблицы \"%1\": новая запись не "
                               "создана.")
                    .arg(schema.stored() ? schema.fileName : schema.name));
        }
        return highest + 1;
    }

  signals:
    // A table file was rewritten whole (compacted at a save point).
    void fileSaved(const QString& fileName);
    // Pending changes reached the files.
    void committed();

  private:
    friend class velmara::Operation;
    // Writes what is pending (the outermost operation's commit).
    Status commitNow();
    void rollback();

    // The SQLite file layer stays out of this header: nothing above the
    // store sees sqlite3.
    std::unique_ptr<FileStore> files_;
    std::array<std::unique_ptr<Table>, kTableCount> tables_;
    std::unique_ptr<OperationHistory> history_;
    bool loadError_ = false;
    QString loadErrorText_;
    bool readOnly_ = false;
    bool released_ = false;
    int opDepth_ = 0;
};

}  // namespace velmara
