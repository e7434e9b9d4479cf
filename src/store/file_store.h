// SPDX-License-Identifier: GPL-3.0-or-later
// The table files of a data folder: reading a table whole, writing the
// pending changes of several tables as one atomic commit, compacting a file,
// and copying a file for a backup.
//
// Every ".adb" table file is an SQLite database that holds exactly one table,
// named like the program's table ("tbRash"), with the table's stored fields
// as columns in their order and the record id as SQLite's rowid. Kinds map as
// follows: integers and flags INTEGER, money INTEGER ten-thousandths (declared
// MONEY), dates TEXT "yyyy-MM-dd" (declared DATE), floating values REAL,
// texts TEXT. The file's application_id marks it as ours and user_version
// gives the format version. In the current format (kFormatVersion) every page
// carries a checksum in its last bytes, written and verified by the checksum
// layer (store/checksum_vfs.h); files of the first format
// (kFirstFormatVersion) have none. The program converts such files once
// (convertFile) and then reads only the current format; readers beside it
// (readFileReadOnly) take both. A file is refused, never loaded as other
// data, when it lacks them, has other columns, is shorter than its header
// says, has a page whose checksum does not match, is found damaged by
// SQLite, has record ids outside 1..kMaxRid or out of order, or holds a value
// the program would not have entered (store/field_rules.h); the message
// names the file, and for a value the record and the field.
//
// Commits are the only way records reach existing files. They go through one
// connection whose main database is "cat.adb", with the other files attached
// as needed, in rollback-journal mode. A transaction takes in only the files
// it writes. A commit that changes one file is that file's own transaction,
// with synchronous=EXTRA: the folder is synced after the journal is deleted,
// so the commit is durable when it returns (a power cut could otherwise
// bring the journal back, and with it the old content). SQLite commits
// several files of one transaction (synchronous=FULL) atomically through a
// super-journal whose synced deletion is the commit: after a crash at any
// instant, every file is readable and either all or none of the
// transaction's changes are there. SQLite attaches at most
// SQLITE_LIMIT_ATTACHED files (10 in Debian's build), so one commit may
// change "cat.adb" and at most that many other files; a wider commit is
// refused before anything is written.
//
// The class is written in three parts: reading and checking a file
// (file_read.cpp), the commit connection and whole new files
// (file_commit.cpp), and upkeep of the folder: compaction, crash leftovers
// and backup copies of a file (file_maintenance.cpp). What they share about
// the file layout is in file_format.h.
//
// Not thread-safe; the program uses it from its one thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "common/status.h"
#include "store/sqlite.h"

namespace velmara {

class Table;
struct TableSchema;

class FileStore {
  public:
    static constexpr int kApplicationId = 0x564C4D52;  // "VLMR"
    static constexpr int kFormatVersion = 2;           // pages carry checksums
    static constexpr int kFirstFormatVersion = 1;      // no checksums
    // The highest record id a file may hold. In memory ids are 32-bit and new
    // records count up from the highest one, so half the range stays free.
    static constexpr qint64 kMaxRid = INT32_MAX;
    // A file is compacted when its free pages hold more than this many bytes
    // and more than a quarter of the file.
    static constexpr qint64 kCompactFromWaste = 1024 * 1024;

    // `dataPath` ends in '/'. `vfs` names an SQLite VFS to use instead of the
    // default one (tests inject faults through one).
    explicit FileStore(QString dataPath, QByteArray vfs = {});
    ~FileStore();
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    const QString& dataPath() const { return dataPath_; }
    const QByteArray& vfs() const { return vfs_; }

    // Replaces the table's content by the file's. On failure the table is
    // left empty and the status names the file.
    Status read(Table& table);
    // Writes the pending changes of `tables` in one transaction. Does not
    // touch the tables; the caller accepts or rolls back their changes.
    Status commit(const std::vector<Table*>& tables);
    // When the table's file holds much dead space (see kCompactFromWaste),
    // rewrites it without: the same records under the same ids go into a new
    // file that replaces the old one by rename, so on any failure the old
    // file stays as it was. `compacted` tells whether the file was replaced.
    // The table's changes must all be committed.
    Status compactIfWasteful(const Table& table, bool* compacted);
    // Removes what crashes left in the data folder: unfinished compactions
    // and super-journals ("cat.adb-mj…"). A super-journal decides whether
    // each hot rollback journal that names it is played back (it is while the
    // super-journal exists), so one is kept while such a journal is left;
    // call this after every table file has been opened, which plays their hot
    // journals back.
    void removeCrashLeftovers();
    // Closes the commit connection (files stay as committed).
    void close();

    // Creates a new empty table file (used for new data folders).
    static Status createEmpty(const QString& path, const Table& table, const QByteArray& vfs = {});
    // Reads one table file into `table` (no data folder needed).
    static Status readFile(const QString& path, Table& table, const QByteArray& vfs = {});
    // Reads one table file without writing anything, for a reader beside the
    // running program: the file is opened read-only, so one that still holds
    // a crash's journal is refused (the program plays the journal back at its
    // next start) instead of being repaired here.
    static Status readFileReadOnly(const QString& path, Table& table, const QByteArray& vfs = {});
    // Writes `table` whole into a new file `path` (a new data folder, test
    // and benchmark data) through a temporary file and a rename; records get
    // ids 1..N. `formatVersion` kFirstFormatVersion writes the first format
    // (to test the conversion).
    static Status writeFile(const QString& path, Table& table, const QByteArray& vfs = {},
                            int formatVersion = kFormatVersion);
    // The format version of the table file `path` (0 when it is none of
    // ours). Opens it for writing, so that a crash's journal is played back
    // first.
    static Status formatVersionOf(const QString& path, int* version, const QByteArray& vfs = {});
    // Rewrites a table file of the first format in the current one, with
    // every record under its id: a new file, synced, renamed over the old
    // one, the folder synced; the old file stays as it was on any failure.
    static Status convertFile(const QString& path, const TableSchema& schema,
                              const QByteArray& vfs = {});
    // Rewrites the table file `path` without free pages, keeping every record
    // and its id; the old file stays as it was on any failure.
    static Status compactFile(const QString& path, const TableSchema& schema,
                              const QByteArray& vfs = {});
    // Copies the table file `from` into a new file `to` with SQLite's online
    // backup, which reads one consistent state of the file (never a half
    // written one), and syncs the copy to disk.
    static Status copyFile(const QString& from, const QString& to, const QByteArray& vfs = {});

  private:
    struct Attached {
        QString schema;
        sql::Statement upsert;
        sql::Statement remove;
        uint64_t lastUse = 0;
        bool syncedAlone = false;  // synchronous=EXTRA, for a commit of this file alone
    };
    Status ensureOpen();
    // How many files the open commit connection can attach besides "cat.adb".
    int attachLimit() const;
    Status ensureAttached(const std::vector<Table*>& tables);
    Status prepareStatements(Attached& a, const Table& table);
    void detach(const QString& fileName);

    QString dataPath_;
    QByteArray vfs_;
    sql::Connection conn_;
    std::map<QString, Attached> attached_;  // by file name; "cat.adb" is "main"
    uint64_t useCounter_ = 0;
    int nextSchema_ = 0;
};

}  // namespace velmara
