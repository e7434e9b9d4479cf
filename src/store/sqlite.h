// SPDX-License-Identifier: GPL-3.0-or-later
// A thin RAII layer over the sqlite3 C API: a connection and a prepared
// statement that finalize themselves, and errors as Status values whose
// messages give the reason in Russian (sqliteFailureText).
//
// Connections open their files through the checksum layer
// (store/checksum_vfs.h) unless another layer is named.
#pragma once

#include <QString>

#include <sqlite3.h>

#include "common/status.h"

namespace velmara::sql {

class Statement;

class Connection {
  public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // flags: SQLITE_OPEN_* ; vfs may be empty for the checksum layer.
    Status open(const QString& path, int flags, const QByteArray& vfs = {});
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    Status exec(const QString& sql);
    // The first column of the first row of a query as an integer; nullopt-like
    // fallback when there is no row.
    Status queryInt(const QString& sql, qint64* out);
    // Why the last call failed, in Russian (see sqliteFailureText).
    QString lastError() const;

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement() = default;
    ~Statement() { finalize(); }
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        if (this != &o) {
            finalize();
            stmt_ = o.stmt_;
            o.stmt_ = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Status prepare(Connection& db, const QString& sql);
    void finalize();
    sqlite3_stmt* get() const { return stmt_; }
    bool isPrepared() const { return stmt_ != nullptr; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The reason of a failed SQLite call in the person's words: a full disk, no
// permission, a damaged file (with the page whose checksum did not match)...
// `db` may be null (the failure of an open); `rc` is the result code.
QString sqliteFailureText(sqlite3* db, int rc);

}  // namespace velmara::sql
