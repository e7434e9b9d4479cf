// SPDX-License-Identifier: GPL-3.0-or-later
// FileStore, reading: a table file checked and read whole into a table.
#include "store/file_store.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>

#include "store/file_format.h"
#include "store/table.h"

namespace velmara {

using namespace tablefile;

namespace {

Status checkHeader(sql::Connection& db, const QString& path, const TableSchema& s) {
    qint64 appId = 0, version = 0;
    if (!db.queryInt(QStringLiteral("PRAGMA application_id"), &appId)) {
        return damaged(path, db.lastError());
    }
    if (appId != FileStore::kApplicationId) {
        return damaged(path, QStringLiteral("это не файл программы"));
    }
    if (!db.queryInt(QStringLiteral("PRAGMA user_version"), &version)) {
        return damaged(path, db.lastError());
    }
    if (version != FileStore::kFormatVersion) {
        return damaged(path, QStringLiteral("неизвестная версия формата %1").arg(version));
    }
    sql::Statement st;
    Status ps = st.prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(s.name)));
    if (!ps) return damaged(path, ps.message());
    size_t i = 0;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2)));
        if (i >= s.fields.size() || name != s.fields[i].name ||
            type.compare(declaredType(s.fields[i].type), Qt::CaseInsensitive) != 0) {
            return damaged(path, QStringLiteral("поля таблицы не совпадают (%1)").arg(name));
        }
        ++i;
    }
    if (rc != SQLITE_DONE) return damaged(path, db.lastError());
    if (i != s.fields.size()) {
        return damaged(path, i == 0 ? QStringLiteral("нет таблицы %1").arg(s.name)
                                    : QStringLiteral("не хватает полей таблицы"));
    }
    return Status::ok();
}

// Where a scan of record ids ended: the first and last id read, and the first
// id met beyond the scan's range (0 when the table ended first).
struct ScanEnd {
    qint64 first = 0;
    qint64 last = 0;
    qint64 beyond = 0;
};

// Reads the records with rowid above `after` into `t` in id order, up to and
// without the first one above `upTo` (between loadBegin and loadEnd, which
// the caller does). The ids must rise strictly: a file whose b-tree gives
// them out of order is damaged, and a range read over it could silently skip
// records.
Status scanRange(sql::Connection& db, const QString& path, Table& t, qint64 after, qint64 upTo,
                 ScanEnd* end) {
    const TableSchema& s = t.schema();
    sql::Statement st;
    Status ps =
        st.prepare(db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                           .arg(columnList(s), quoted(s.name)));
    if (!ps) return damaged(path, ps.message());
    sqlite3_bind_int64(st.get(), 1, after);
    const int nf = static_cast<int>(s.fields.size());
    sqlite3_stmt* q = st.get();
    int rc;
    auto bad = [&](int f, const char* what) {
        return damaged(
            path, QStringLiteral("поле %1: %2").arg(s.fields[f].name, QString::fromUtf8(what)));
    };
    qint64 previous = after;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const sqlite3_int64 rid = sqlite3_column_int64(q, 0);
        if (rid <= previous) {
            return damaged(path, QStringLiteral("записи не по порядку номеров (%1)").arg(rid));
        }
        if (rid > FileStore::kMaxRid) {
            return damaged(path, QStringLiteral("номер записи %1 вне диапазона").arg(rid));
        }
        if (rid > upTo) {
            end->beyond = rid;
            return Status::ok();
        }
        if (end->first == 0) end->first = rid;
        end->last = previous = rid;
        const Row r = t.loadAppend(static_cast<uint32_t>(rid));
        for (int f = 0; f < nf; ++f) {
            const int col = f + 1;
            const int type = sqlite3_column_type(q, col);
            if (type == SQLITE_NULL) continue;
            switch (s.fields[f].type) {
                case FieldType::Integer: {
                    if (type != SQLITE_INTEGER) return bad(f, "ожидается целое число");
                    sqlite3_int64 v = sqlite3_column_int64(q, col);
                    // INT32_MIN marks an empty field in memory.
                    if (v < INT32_MIN + 1LL || v > INT32_MAX) return bad(f, "число вне диапазона");
                    t.loadInt(r, f, static_cast<int32_t>(v));
                    break;
                }
                case FieldType::Money: {
                    if (type != SQLITE_INTEGER) return bad(f, "ожидается сумма");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    // INT64_MIN marks an empty sum in memory.
                    if (v == INT64_MIN) return bad(f, "сумма вне диапазона");
                    t.loadMoney(r, f, v);
                    break;
                }
                case FieldType::Boolean: {
                    if (type != SQLITE_INTEGER) return bad(f, "ожидается логическое значение");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    if (v != 0 && v != 1) return bad(f, "логическое значение не 0 и не 1");
                    t.loadBool(r, f, v != 0);
                    break;
                }
                case FieldType::Float:
                    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                        return bad(f, "ожидается число");
                    }
                    t.loadReal(r, f, sqlite3_column_double(q, col));
                    break;
                case FieldType::Date: {
                    if (type != SQLITE_TEXT) return bad(f, "ожидается дата");
                    int32_t day;
                    if (!parseDay(sqlite3_column_text(q, col), sqlite3_column_bytes(q, col),
                                  &day)) {
                        return bad(f, "неверная дата");
                    }
                    t.loadDay(r, f, day);
                    break;
                }
                case FieldType::Text:
                case FieldType::Memo: {
                    if (type != SQLITE_TEXT) return bad(f, "ожидается текст");
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
                    t.loadText(r, f, p, static_cast<uint32_t>(sqlite3_column_bytes(q, col)));
                    break;
                }
            }
        }
    }
    if (rc != SQLITE_DONE) return damaged(path, db.lastError());
    return Status::ok();
}

// A file cut short still opens: SQLite reads the missing bytes of its last
// page as zeros, which quick_check and a full read need not notice. The
// header's page count (or, in files from old writers, the size rounded up
// to whole pages) tells how long it must be.
Status checkLength(sql::Connection& db, const QString& path) {
    qint64 pageSize = 0, pageCount = 0;
    if (!db.queryInt(QStringLiteral("PRAGMA page_size"), &pageSize) ||
        !db.queryInt(QStringLiteral("PRAGMA page_count"), &pageCount)) {
        return damaged(path, db.lastError());
    }
    // Asked after SQLite has played back any hot journal, which may have
    // changed the length.
    const qint64 size = QFileInfo(path).size();
    if (size < pageSize * pageCount) {
        return damaged(
            path,
            QStringLiteral("файл обрезан (%1 байт из %2)").arg(size).arg(pageSize * pageCount));
    }
    return Status::ok();
}

// Big tables are read in two halves at once, one on each core.
constexpr qint64 kQuickCheckUpTo = 16 * 1024 * 1024;
constexpr qint64 kParallelFrom = 200'000;

Status readInto(sql::Connection& db, const QString& path, Table& t, const QByteArray& vfs) {
    const TableSchema& s = t.schema();
    Status hs = checkHeader(db, path, s);
    if (!hs) return hs;
    hs = checkLength(db, path);
    if (!hs) return hs;
    // Two queries: SQLite finds min() and max() from the ends of the b-tree
    // only when each stands alone.
    qint64 minRid = 0, maxRid = 0;
    if (!db.queryInt(QStringLiteral("SELECT ifnull(min(rowid), 1) FROM %1").arg(quoted(s.name)),
                     &minRid) ||
        !db.queryInt(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(quoted(s.name)),
                     &maxRid)) {
        return damaged(path, db.lastError());
    }
    if (minRid < 1) {
        return damaged(path, QStringLiteral("номер записи %1 вне диапазона").arg(minRid));
    }
    if (maxRid > FileStore::kMaxRid) {
        return damaged(path, QStringLiteral("номер записи %1 вне диапазона").arg(maxRid));
    }
    // SQLite checks every page it reads, so the full read below finds damage
    // in the records. quick_check also checks the pages no record uses (free
    // lists); it costs about a sixth of a read, so big files skip it.
    const qint64 fileSize = QFileInfo(path).size();
    if (fileSize <= kQuickCheckUpTo) {
        sql::Statement qc;
        Status ps = qc.prepare(db, QStringLiteral("PRAGMA quick_check"));
        if (!ps) return damaged(path, ps.message());
        if (sqlite3_step(qc.get()) != SQLITE_ROW) return damaged(path, db.lastError());
        const QString verdict =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(qc.get(), 0)));
        if (verdict != QLatin1String("ok")) return damaged(path, verdict);
    }
    // Room for the records: ids may have gaps, and every record takes a few
    // bytes of the file at least, so the smaller bound is taken.
    const qint64 span = maxRid >= minRid ? maxRid - minRid + 1 : 0;
    const size_t expected =
        static_cast<size_t>(std::min({span, fileSize / 4 + 1, qint64{50'000'000}}));
    t.loadBegin(expected);
    // Both ends of the id range as the b-tree's edges give them must be the
    // ends of what the scans read.
    auto ends = [&](qint64 first, qint64 last) {
        if (span > 0 && (first != minRid || last != maxRid)) {
            return damaged(path, QStringLiteral("записи не по порядку номеров"));
        }
        return Status::ok();
    };
    if (maxRid < kParallelFrom) {
        ScanEnd all;
        Status st = scanRange(db, path, t, 0, FileStore::kMaxRid, &all);
        return st ? ends(all.first, all.last) : st;
    }

    const qint64 half = minRid + (maxRid - minRid) / 2;
    const size_t lowerExpected = std::min(expected, static_cast<size_t>(half - minRid + 1));
    Table upper(s);
    upper.loadBegin(expected - lowerExpected);
    ScanEnd lowerEnd, upperEnd;
    Status upperStatus;
    std::thread worker([&] {
        sql::Connection second;
        upperStatus = second.open(path, SQLITE_OPEN_READONLY, vfs);
        if (upperStatus) upperStatus = second.exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
        if (upperStatus)
            upperStatus = scanRange(second, path, upper, half, FileStore::kMaxRid, &upperEnd);
        else
            upperStatus = damaged(path, upperStatus.message());
    });
    Status lowerStatus = scanRange(db, path, t, 0, half, &lowerEnd);
    worker.join();
    if (!lowerStatus) return lowerStatus;
    if (!upperStatus) return upperStatus;
    // The lower scan read on until the first id above the middle; the upper
    // scan, which found its start by a search of the b-tree, must start
    // exactly there, or records between them were skipped.
    if (upperEnd.first != lowerEnd.beyond) {
        return damaged(path, QStringLiteral("записи не по порядку номеров"));
    }
    t.loadAppendPart(upper);
    return ends(lowerEnd.first, upperEnd.last);
}

}  // namespace

Status FileStore::readFile(const QString& path, Table& t, const QByteArray& vfs) {
    if (!QFileInfo(path).isFile()) {
        t.loadBegin(0);
        t.loadEnd();
        return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(fileLabel(path)));
    }
    sql::Connection db;
    // Read-write, never create: a hot journal left by a crash must be rolled
    // back before the file is read.
    Status s = db.open(path, SQLITE_OPEN_READWRITE, vfs);
    // Mapping the file spares a copy of every page on the way in.
    if (s) s = db.exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
    if (s) {
        s = readInto(db, path, t, vfs);
    } else {
        s = damaged(path, s.message());
    }
    if (!s) t.loadBegin(0);
    t.loadEnd();
    return s;
}

Status FileStore::readFileReadOnly(const QString& path, Table& t, const QByteArray& vfs) {
    if (!QFileInfo(path).isFile()) {
        t.loadBegin(0);
        t.loadEnd();
        return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(fileLabel(path)));
    }
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READONLY, vfs);
    if (s) s = db.exec(QStringLiteral("PRAGMA query_only=1; PRAGMA mmap_size=2147418112"));
    if (s) {
        s = readInto(db, path, t, vfs);
    } else {
        s = damaged(path, s.message());
    }
    if (!s) t.loadBegin(0);
    t.loadEnd();
    return s;
}

Status FileStore::read(Table& t) {
    // The commit connection may hold the file; reading it fresh is fine, but
    // its cached statements would not see a replaced file.
    detach(t.schema().fileName);
    return readFile(dataPath_ + t.schema().fileName, t, vfs_);
}

}  // namespace velmara
