// SPDX-License-Identifier: GPL-3.0-or-later
// FileStore, reading: a table file checked and read whole into a table.
#include "store/file_store.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <thread>

#include "store/checksum_vfs.h"
#include "store/field_rules.h"
#include "store/file_format.h"
#include "store/internal/table_loader.h"
#include "store/table.h"

namespace velmara {

using namespace tablefile;

namespace {

// The file must be one of ours, of a format version this reader takes, and
// carry the page checksums its version promises.
Status checkHeader(sql::Connection& db, const QString& path, const TableSchema& s,
                   bool firstFormatToo) {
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
    if (version == FileStore::kFirstFormatVersion && !firstFormatToo) {
        return damaged(path,
                       QStringLiteral("файл в прежнем формате, без контрольных сумм страниц"));
    }
    if (version != FileStore::kFormatVersion && version != FileStore::kFirstFormatVersion) {
        return damaged(path, QStringLiteral("неизвестная версия формата %1").arg(version));
    }
    // A header whose reserved bytes were changed would turn the checks off.
    if (version == FileStore::kFormatVersion && reservedBytes(db) != kPageChecksumBytes) {
        return damaged(path, QStringLiteral("нет контрольных сумм страниц"));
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
// records. Every value must be one the program could have entered
// (store/field_rules.h); a refusal names the record and the field.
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
    const DateParts parts = s.dateParts;
    sqlite3_stmt* q = st.get();
    int rc;
    sqlite3_int64 rid = 0;
    std::optional<int64_t> code;  // of the record being read, once known
    auto bad = [&](int f, const QString& why) {
        const QString record = code ? QStringLiteral("запись с кодом %1").arg(*code)
                                    : QStringLiteral("запись номер %1").arg(rid);
        return damaged(path, QStringLiteral("%1, поле %2: %3").arg(record, s.fields[f].name, why));
    };
    auto bad8 = [&](int f, const char* why) { return bad(f, QString::fromUtf8(why)); };
    qint64 previous = after;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        rid = sqlite3_column_int64(q, 0);
        code.reset();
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
        const Row r = TableLoader(t).loadAppend(static_cast<uint32_t>(rid));
        int dateYear = 0, dateMonth = 0;
        bool dated = false;
        for (int f = 0; f < nf; ++f) {
            const int col = f + 1;
            const int type = sqlite3_column_type(q, col);
            if (type == SQLITE_NULL) continue;
            const FieldDef& def = s.fields[f];
            switch (def.type) {
                case FieldType::Integer: {
                    if (type != SQLITE_INTEGER) return bad8(f, "ожидается целое число");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    // Within the field's range, which never takes in the empty mark.
                    if (v < def.min || v > def.max) return bad(f, integerProblem(def, v));
                    if (f == 0 && s.hasCode) code = v;
                    TableLoader(t).loadInt(r, f, static_cast<int32_t>(v));
                    break;
                }
                case FieldType::Money: {
                    if (type != SQLITE_INTEGER) return bad8(f, "ожидается сумма");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    if (v < -Money::kMaxRaw || v > Money::kMaxRaw) return bad(f, moneyProblem(v));
                    TableLoader(t).loadMoney(r, f, v);
                    break;
                }
                case FieldType::Boolean: {
                    if (type != SQLITE_INTEGER) return bad8(f, "ожидается логическое значение");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    if (v != 0 && v != 1) return bad8(f, "логическое значение не 0 и не 1");
                    TableLoader(t).loadBool(r, f, v != 0);
                    break;
                }
                case FieldType::Float:
                    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                        return bad8(f, "ожидается число");
                    }
                    TableLoader(t).loadReal(r, f, sqlite3_column_double(q, col));
                    break;
                case FieldType::Date: {
                    if (type != SQLITE_TEXT) return bad8(f, "ожидается дата");
                    int32_t day;
                    int y = 0, m = 0;
                    if (!parseDay(sqlite3_column_text(q, col), sqlite3_column_bytes(q, col), &day,
                                  &y, &m)) {
                        return bad8(f, "неверная дата");
                    }
                    if (f == parts.date) {
                        dated = true;
                        dateYear = y;
                        dateMonth = m;
                    }
                    TableLoader(t).loadDay(r, f, day);
                    break;
                }
                case FieldType::Text:
                case FieldType::Memo: {
                    if (type != SQLITE_TEXT) return bad8(f, "ожидается текст");
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
                    const auto n = static_cast<uint32_t>(sqlite3_column_bytes(q, col));
                    if (const QString why = utf8TextProblem(def, p, n); !why.isEmpty()) {
                        return bad(f, why);
                    }
                    TableLoader(t).loadText(r, f, p, n);
                    break;
                }
            }
        }
        if (dated) {
            const auto month = t.intValue(r, parts.month).value_or(0);
            const auto year = t.intValue(r, parts.year).value_or(0);
            if (month != dateMonth || year != dateYear) {
                return bad(parts.month, datePartsProblem(dateMonth, dateYear, month, year));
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

constexpr qint64 kQuickCheckUpTo = 16 * 1024 * 1024;
// Big files are read in two halves at once, one on each core.
constexpr qint64 kParallelFromBytes = 4 * 1024 * 1024;

Status readInto(sql::Connection& db, const QString& path, Table& t, const QByteArray& vfs,
                bool firstFormatToo) {
    const TableSchema& s = t.schema();
    Status hs = checkHeader(db, path, s, firstFormatToo);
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
        clearChecksumFailure();
        sql::Statement qc;
        Status ps = qc.prepare(db, QStringLiteral("PRAGMA quick_check"));
        if (!ps) return damaged(path, ps.message());
        if (sqlite3_step(qc.get()) != SQLITE_ROW) return damaged(path, db.lastError());
        const QString verdict =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(qc.get(), 0)));
        if (verdict != QLatin1String("ok")) {
            // A page whose checksum did not match is said as such.
            if (lastChecksumFailure().page != 0) {
                return damaged(path, sql::sqliteFailureText(db.handle(), SQLITE_IOERR_DATA));
            }
            return damaged(path, QStringLiteral("нарушена структура файла (%1)").arg(verdict));
        }
    }
    // Room for the records: ids may have gaps, and every record takes a few
    // bytes of the file at least, so the smaller bound is taken.
    const qint64 span = maxRid >= minRid ? maxRid - minRid + 1 : 0;
    const size_t expected =
        static_cast<size_t>(std::min({span, fileSize / 4 + 1, qint64{50'000'000}}));
    TableLoader(t).loadBegin(expected);
    // The text of the records is never longer than the file.
    TableLoader(t).reserveText(static_cast<size_t>(fileSize));
    // Both ends of the id range as the b-tree's edges give them must be the
    // ends of what the scans read.
    auto ends = [&](qint64 first, qint64 last) {
        if (span > 0 && (first != minRid || last != maxRid)) {
            return damaged(path, QStringLiteral("записи не по порядку номеров"));
        }
        return Status::ok();
    };
    if (fileSize < kParallelFromBytes || span < 2) {
        ScanEnd all;
        Status st = scanRange(db, path, t, 0, FileStore::kMaxRid, &all);
        return st ? ends(all.first, all.last) : st;
    }

    const qint64 half = minRid + (maxRid - minRid) / 2;
    const size_t lowerExpected = std::min(expected, static_cast<size_t>(half - minRid + 1));
    Table upper(s);
    TableLoader(upper).loadBegin(expected - lowerExpected);
    TableLoader(upper).reserveText(static_cast<size_t>(fileSize));
    ScanEnd lowerEnd, upperEnd;
    Status upperStatus;
    std::thread worker([&] {
        sql::Connection second;
        upperStatus = second.open(path, SQLITE_OPEN_READONLY, vfs);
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
    TableLoader(t).loadAppendPart(upper);
    // The upper half may hold no record at all (ids far apart).
    return ends(lowerEnd.first, upperEnd.last != 0 ? upperEnd.last : lowerEnd.last);
}

}  // namespace

Status FileStore::readFile(const QString& path, Table& t, const QByteArray& vfs) {
    if (!QFileInfo(path).isFile()) {
        TableLoader(t).loadBegin(0);
        TableLoader(t).loadEnd();
        return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(fileLabel(path)));
    }
    sql::Connection db;
    // Read-write, never create: a hot journal left by a crash must be rolled
    // back before the file is read.
    Status s = db.open(path, SQLITE_OPEN_READWRITE, vfs);
    // No memory map: its pages would add to the load's peak of memory,
    // while SQLite's small page cache reads the file through once.
    if (s) {
        s = readInto(db, path, t, vfs, false);
    } else {
        s = damaged(path, s.message());
    }
    if (!s) TableLoader(t).loadBegin(0);
    TableLoader(t).loadEnd();
    return s;
}

Status FileStore::readFileReadOnly(const QString& path, Table& t, const QByteArray& vfs) {
    if (!QFileInfo(path).isFile()) {
        TableLoader(t).loadBegin(0);
        TableLoader(t).loadEnd();
        return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(fileLabel(path)));
    }
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READONLY, vfs);
    if (s) s = db.exec(QStringLiteral("PRAGMA query_only=1; PRAGMA mmap_size=2147418112"));
    if (s) {
        s = readInto(db, path, t, vfs, true);
    } else {
        s = damaged(path, s.message());
    }
    if (!s) TableLoader(t).loadBegin(0);
    TableLoader(t).loadEnd();
    return s;
}

Status FileStore::read(Table& t) {
    // The commit connection may hold the file; reading it fresh is fine, but
    // its cached statements would not see a replaced file.
    detach(t.schema().fileName);
    return readFile(dataPath_ + t.schema().fileName, t, vfs_);
}

}  // namespace velmara
