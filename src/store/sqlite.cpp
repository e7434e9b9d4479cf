// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sqlite.h"

namespace velmara::sql {

Status Connection::open(const QString& path, int flags, const QByteArray& vfs) {
    close();
    const QByteArray p = path.toUtf8();
    // Each connection is used by one thread only: no per-call mutex (it
    // costs more than the reading itself when a million rows are loaded).
    flags |= SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(p.constData(), &db_, flags, vfs.isEmpty() ? nullptr : vfs.constData());
    if (rc != SQLITE_OK) {
        QString why =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        return Status::error(why);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    return Status::ok();
}

void Connection::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Status Connection::exec(const QString& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString why = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        return Status::error(why);
    }
    return Status::ok();
}

Status Connection::queryInt(const QString& sql, qint64* out) {
    Statement st;
    Status s = st.prepare(*this, sql);
    if (!s) return s;
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(st.get(), 0);
        return Status::ok();
    }
    if (rc == SQLITE_DONE) return Status::error(QStringLiteral("нет данных"));
    return Status::error(lastError());
}

QString Connection::lastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
}

Status Statement::prepare(Connection& db, const QString& sql) {
    finalize();
    const QByteArray s = sql.toUtf8();
    int rc =
        sqlite3_prepare_v2(db.handle(), s.constData(), static_cast<int>(s.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        finalize();
        return Status::error(db.lastError());
    }
    return Status::ok();
}

void Statement::finalize() {
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

}  // namespace velmara::sql
