// The table files of a data folder: reading a table whole, writing it whole,
// and writing the pending changes of several tables as one atomic commit.
//
// Every ".adb" table file is an SQLite database that holds exactly one table,
// named like the program's table ("tbRash"), with the table's stored fields
// as columns in their order and the record id as SQLite's rowid. Kinds map as
// follows: integers and flags INTEGER, money INTEGER ten-thousandths (declared
// MONEY), dates TEXT "yyyy-MM-dd" (declared DATE), floating values REAL,
// texts TEXT. The file's application_id marks it as ours and user_version
// gives the format version; a file without them, with other columns, or that
// SQLite finds damaged is refused.
//
// Commits go through one connection whose main database is "cat.adb", with
// the other files attached as needed (at most ten at a time, SQLite's limit),
// in rollback-journal mode with synchronous=FULL. SQLite then commits all
// files of one transaction atomically through a super-journal: after a crash
// at any instant, every file is readable and either all or none of the
// transaction's changes are there. A whole-table write goes to a new file
// that replaces the old one by rename.
//
// Not thread-safe; the program uses it from its one thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

#include "store/sqlite.h"
#include "store/status.h"

namespace velmara {

class Table;

class FileStore {
  public:
    static constexpr int kApplicationId = 0x564C4D52;  // "VLMR"
    static constexpr int kFormatVersion = 1;

    // `dataPath` ends in '/'. `vfs` names an SQLite VFS to use instead of the
    // default one (tests inject faults through one).
    explicit FileStore(QString dataPath, QByteArray vfs = {});
    ~FileStore();
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    const QString& dataPath() const { return dataPath_; }

    // Replaces the table's content by the file's. On failure the table is
    // left empty and the status names the file.
    Status read(Table& table);
    // Writes the table's whole content to its file (records get ids 1..N).
    // The table must have no pending changes.
    Status writeWhole(Table& table);
    // Writes the pending changes of `tables` in one transaction. Does not
    // touch the tables; the caller accepts or rolls back their changes.
    Status commit(const std::vector<Table*>& tables);
    // Closes the commit connection (files stay as committed).
    void close();

    // Creates a new empty table file (used for new data folders).
    static Status createEmpty(const QString& path, const Table& table, const QByteArray& vfs = {});
    // Reads one table file into `table` (no data folder needed).
    static Status readFile(const QString& path, Table& table, const QByteArray& vfs = {});
    // Writes `table` whole into `path` through a temporary file and a rename.
    static Status writeFile(const QString& path, Table& table, const QByteArray& vfs = {});

  private:
    struct Attached {
        QString schema;
        sql::Statement upsert;
        sql::Statement remove;
        uint64_t lastUse = 0;
    };
    Status ensureOpen();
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
