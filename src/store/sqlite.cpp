// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sqlite.h"

#include <QFileInfo>

#include "common/failure_text.h"
#include "store/checksum_vfs.h"

namespace velmara::sql {

Status Connection::open(const QString& path, int flags, const QByteArray& vfs) {
    // Any handle held before is closed first, so a Connection holds at most one open database at a
    // time.
    close();
    const QByteArray p = path.toUtf8();
    // Each connection is used by one thread only: no per-call mutex (it
    // costs more than the reading itself when a million rows are loaded).
    flags |= SQLITE_OPEN_NOMUTEX;
    // An empty vfs selects the checksum layer; any other name goes to sqlite3_open_v2 unchanged.
    int rc = sqlite3_open_v2(p.constData(), &db_, flags,
                             vfs.isEmpty() ? checksumVfsName() : vfs.constData());
    // sqlite3_open_v2 can leave a handle behind even when it fails; that handle is used to read
    // the extended code and the system errno before close() frees it.
    if (rc != SQLITE_OK) {
        // Extended codes are switched on so that sqliteFailureText can tell SQLITE_IOERR_DATA and
        // SQLITE_IOERR_SHORT_READ apart from a plain I/O error.
        if (db_) sqlite3_extended_result_codes(db_, 1);
        // Without a handle, the code returned by the open itself is the only reason there is.
        const QString why = sqliteFailureText(db_, db_ ? sqlite3_extended_errcode(db_) : rc);
        close();
        return Status::error(why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A lock held by another connection is waited on for up to 2000 ms before a call fails with
    // SQLITE_BUSY.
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
    // The engine's message in err is freed unread, because the reason is built from the connection
    // by sqliteFailureText; sqlite3_free accepts a null pointer.
    int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        return Status::error(sqliteFailureText(db_, sqlite3_extended_errcode(db_)));
    return Status::ok();
}

// Only the first row is stepped; st finalizes the statement in its destructor on every return
// path.
Status Connection::queryInt(const QString& sql, qint64* out) {
    Statement st;
    Status s = st.prepare(*this, sql);
    if (!s) return s;
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(st.get(), 0);
        return Status::ok();
    }
    // A query that yields no row counts as a failure, and *out is left as it was here and on every
    // other failure.
    if (rc == SQLITE_DONE) return Status::error(QStringLiteral("нет данных"));
    return Status::error(lastError());
}

QString Connection::lastError() const {
    return db_ ? sqliteFailureText(db_, sqlite3_extended_errcode(db_)) : QString();
}

// Any statement held before is finalized first, so one Statement holds at most one prepared
// statement.
Status Statement::prepare(Connection& db, const QString& sql) {
    finalize();
    const QByteArray s = sql.toUtf8();
    // The byte length is passed so that SQLite need not look for the terminator; only the first
    // statement in sql is compiled, because the tail pointer is discarded.
    int rc =
        sqlite3_prepare_v2(db.handle(), s.constData(), static_cast<int>(s.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // This keeps stmt_ null after a failed prepare, so isPrepared() reports false.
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

QString sqliteFailureText(sqlite3* db, int rc) {
    // The OS errno is read only from a live handle; a failed open without a handle gets no system
    // reason appended.
    const int systemErrno = db ? sqlite3_system_errno(db) : 0;
    auto withSystemReason = [&](const QString& what) {
        return systemErrno ? QStringLiteral("%1: %2").arg(what, osErrorText(systemErrno)) : what;
    };
    // Extended codes are matched before the low byte is masked, because masking folds every
    // SQLITE_IOERR_* into SQLITE_IOERR and that loses the checksum and short-read cases.
    switch (rc) {
        case SQLITE_IOERR_DATA: {
            const ChecksumFailure f = lastChecksumFailure();
            // A page of 0 is treated as no page recorded, and the message then names no page.
            if (f.page == 0) return QStringLiteral("контрольная сумма страницы не совпадает");
            return QStringLiteral(
                       "контрольная сумма страницы %1 не совпадает: данные изменены "
                       "или повреждены")
                .arg(f.page);
        }
        case SQLITE_IOERR_SHORT_READ:
            return QStringLiteral("файл короче, чем должен быть");
        default:
            break;
    }
    // The low 8 bits hold the primary code, so the I/O errors not matched above fall under
    // SQLITE_IOERR and get the system reason appended.
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return QStringLiteral("на диске нет места");
        case SQLITE_IOERR:
            return withSystemReason(QStringLiteral("ошибка чтения или записи файла"));
        case SQLITE_CORRUPT:
            return QStringLiteral("файл поврежден");
        case SQLITE_NOTADB:
            return QStringLiteral("это не файл базы данных");
        case SQLITE_CANTOPEN:
            return withSystemReason(QStringLiteral("файл не удается открыть"));
        case SQLITE_READONLY:
            return QStringLiteral("файл доступен только для чтения");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("нет прав доступа");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("файл занят другой программой");
        case SQLITE_NOMEM:
            return QStringLiteral("не хватает памяти");
        case SQLITE_TOOBIG:
            return QStringLiteral("слишком большая запись");
        case SQLITE_INTERRUPT:
            return QStringLiteral("действие прервано");
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
            return QStringLiteral("запись не подходит к таблице файла");
        default: {
            // Errors of the statements themselves: a table or column that the
            // file lacks. The engine's own words stay in brackets for whoever
            // looks into the file.
            const QString detail =
                db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            return QStringLiteral("неверное содержимое файла (%1)").arg(detail);
        }
    }
}

}  // namespace velmara::sql
