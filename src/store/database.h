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
// Changes: a rule changes tables inside an Operation and calls commit() at
// its end. The outermost commit writes the pending changes of all tables in
// one atomic SQLite transaction before control returns to the person. If the
// write fails, or an exception leaves the operation, every table is put back
// in memory as it was at the last commit, so memory and files never disagree.
// This commit is the only way records reach the files; the save points of the
// pages merely commit what is pending and compact wasteful files. One commit
// can change "cat.adb" and ten other files at most (SQLite's attach limit);
// the program's widest operations (deleting a user, moving the sample records
// to today) change four. A wider commit is refused whole.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/status.h"
#include "store/schema.h"
#include "store/table.h"

namespace velmara {

// A store failure that ends an operation; the message is for the person.
class StoreError : public Error {
  public:
    using Error::Error;
};

// The accounts that lines of "nac.adb" mark not active: the text before the
// first "|" is the account's code, and only the one character after it is
// looked at ("1" marks it). Lines without "|" or without a number are skipped.
std::vector<int32_t> inactiveAccountCodes(const QStringList& naCountList);

class FileStore;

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

    // ---- Loading ---------------------------------------------------------
    // Loads the fourteen main tables in their order, then "nac.adb" into
    // NACountList(), then the transfer log lines still due (made empty when
    // the folder has no file for them yet). Stops at the first failure and
    // sets DBLoadError(); loadErrorText() then says which file failed and
    // why. On success, removes what crashes left behind
    // (FileStore::removeCrashLeftovers).
    Status loadAll();
    const QString& loadErrorText() const { return loadErrorText_; }
    // Loads the fourteen main tables for reading only, beside a program that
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

    // The lines of "nac.adb": account code, "|", not-active flag.
    QStringList& NACountList() { return naCountList_; }

    // The not-active marks of the accounts (the in-memory field _a of
    // tbCounts): 1 not active, 0 active; no entry means empty (an account
    // created since the start).
    std::optional<int> accountInactiveMark(int32_t accountCode) const;
    void setAccountInactiveMark(int32_t accountCode, std::optional<int> mark);
    bool accountInactive(int32_t accountCode) const {
        return accountInactiveMark(accountCode).value_or(0) == 1;
    }
    // SetNACount: every account gets 0, then each line of NACountList() whose
    // character after the first "|" is "1" marks the account with that code.
    void SetNACount();
    // PrepareNACount: NACountList() anew, one line per account in table
    // order (filter ignored), an empty mark written as 0.
    void PrepareNACount();

    // ---- Changes ---------------------------------------------------------
    // Brackets a change of tables. commit() of the outermost operation writes
    // everything; nested operations commit with it. An operation destroyed
    // without commit() (an exception left it) rolls every table back.
    class Operation {
      public:
        explicit Operation(Database& db);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        // Throws StoreError when the outermost commit fails (the tables are
        // then rolled back).
        void commit();

      private:
        Database& db_;
        bool done_ = false;
    };

    // Writes all pending changes now (outside any operation). On failure
    // the tables are rolled back and the status says why.
    Status commit();
    void rollback();
    bool hasPendingChanges() const;

    // ---- Save points -------------------------------------------------------
    // The save points of the pages (page changes, save-and-refresh buttons,
    // deletions of users, categories, income sources). Every change already
    // reached the files with its operation's commit, so this commits what
    // may still be pending and, when the table's file holds much dead space,
    // compacts it (FileStore::compactIfWasteful). Fails only when the commit
    // fails; nothing is written, and the result is ok, while DBLoadError() is
    // set.
    Status saveTable(TableId id);
    // Writes "nac.adb" from NACountList(). Nothing while DBLoadError().
    Status saveNACountList();
    // The close: merges every table's change history (a no-op here: nothing
    // is kept but the records), commits what is pending, rebuilds and writes
    // "nac.adb". Nothing is written while DBLoadError() is set.
    Status saveAtClose();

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
    // A table file was rewritten whole (compacted at a save point), or
    // "nac.adb" was written.
    void fileSaved(const QString& fileName);
    // Pending changes reached the files.
    void committed();
    // Not-active marks of accounts changed.
    void inactiveMarksChanged();

  private:
    Status commitNow();

    // The SQLite file layer stays out of this header: nothing above the
    // store sees sqlite3.
    std::unique_ptr<FileStore> files_;
    std::array<std::unique_ptr<Table>, kTableCount> tables_;
    QStringList naCountList_;
    QHash<int32_t, int> inactive_;
    bool loadError_ = false;
    QString loadErrorText_;
    bool readOnly_ = false;
    bool released_ = false;
    int opDepth_ = 0;
};

}  // namespace velmara
