// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_store.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/text_file.h"
#include "store/internal/table_loader.h"
#include "store/table.h"

namespace velmara {

namespace {

const QString kMainFile = QStringLiteral("cat.adb");

QString declaredType(FieldType t) {
    switch (t) {
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::Text:
        case FieldType::Memo:
            return QStringLiteral("TEXT");
        case FieldType::Money:
            return QStringLiteral("MONEY");
        case FieldType::Date:
            return QStringLiteral("DATE");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::Float:
            return QStringLiteral("REAL");
    }
    return QString();
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString createSql(const TableSchema& s, const QString& schemaPrefix = QString()) {
    QString sql = QStringLiteral("CREATE TABLE %1%2(").arg(schemaPrefix, quoted(s.name));
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += quoted(s.fields[i].name) + QLatin1Char(' ') + declaredType(s.fields[i].type);
    }
    return sql + QLatin1Char(')');
}

QString columnList(const TableSchema& s) {
    QString cols;
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (i) cols += QStringLiteral(", ");
        cols += quoted(s.fields[i].name);
    }
    return cols;
}

QString fileLabel(const QString& path) {
    return QFileInfo(path).fileName();
}

Status damaged(const QString& path, const QString& detail) {
    return Status::error(
        QStringLiteral("Файл \"%1\" повреждён или не является таблицей программы: %2")
            .arg(fileLabel(path), detail));
}

// "yyyy-MM-dd" of a Julian day, without QString on the way.
int formatDay(int32_t julian, char* out) {
    int y, m, d;
    QDate::fromJulianDay(julian).getDate(&y, &m, &d);
    if (y < 0 || y > 9999) return std::snprintf(out, 16, "%d-%02d-%02d", y, m, d);
    out[0] = static_cast<char>('0' + y / 1000);
    out[1] = static_cast<char>('0' + y / 100 % 10);
    out[2] = static_cast<char>('0' + y / 10 % 10);
    out[3] = static_cast<char>('0' + y % 10);
    out[4] = '-';
    out[5] = static_cast<char>('0' + m / 10);
    out[6] = static_cast<char>('0' + m % 10);
    out[7] = '-';
    out[8] = static_cast<char>('0' + d / 10);
    out[9] = static_cast<char>('0' + d % 10);
    return 10;
}

// Days since the Julian epoch of a Gregorian date (the day numbers QDate uses).
int64_t julianDay(int y, int m, int d) {
    const int a = (14 - m) / 12;
    const int64_t yy = int64_t{y} + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool parseDay(const unsigned char* s, int n, int32_t* julian) {
    if (n != 10 || s[4] != '-' || s[7] != '-') return false;
    auto digit = [&](int i) { return s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1000; };
    const int y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const int m = digit(5) * 10 + digit(6);
    const int d = digit(8) * 10 + digit(9);
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    *julian = static_cast<int32_t>(julianDay(y, m, d));
    return true;
}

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
        const Row r = TableLoader(t).loadAppend(static_cast<uint32_t>(rid));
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
                    TableLoader(t).loadInt(r, f, static_cast<int32_t>(v));
                    break;
                }
                case FieldType::Money: {
                    if (type != SQLITE_INTEGER) return bad(f, "ожидается сумма");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    // INT64_MIN marks an empty sum in memory.
                    if (v == INT64_MIN) return bad(f, "сумма вне диапазона");
                    TableLoader(t).loadMoney(r, f, v);
                    break;
                }
                case FieldType::Boolean: {
                    if (type != SQLITE_INTEGER) return bad(f, "ожидается логическое значение");
                    const sqlite3_int64 v = sqlite3_column_int64(q, col);
                    if (v != 0 && v != 1) return bad(f, "логическое значение не 0 и не 1");
                    TableLoader(t).loadBool(r, f, v != 0);
                    break;
                }
                case FieldType::Float:
                    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                        return bad(f, "ожидается число");
                    }
                    TableLoader(t).loadReal(r, f, sqlite3_column_double(q, col));
                    break;
                case FieldType::Date: {
                    if (type != SQLITE_TEXT) return bad(f, "ожидается дата");
                    int32_t day;
                    if (!parseDay(sqlite3_column_text(q, col), sqlite3_column_bytes(q, col),
                                  &day)) {
                        return bad(f, "неверная дата");
                    }
                    TableLoader(t).loadDay(r, f, day);
                    break;
                }
                case FieldType::Text:
                case FieldType::Memo: {
                    if (type != SQLITE_TEXT) return bad(f, "ожидается текст");
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
                    TableLoader(t).loadText(r, f, p,
                                            static_cast<uint32_t>(sqlite3_column_bytes(q, col)));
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
    TableLoader(t).loadBegin(expected);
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
    TableLoader(upper).loadBegin(expected - lowerExpected);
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
    TableLoader(t).loadAppendPart(upper);
    return ends(lowerEnd.first, upperEnd.last);
}

void bindRow(sqlite3_stmt* st, const Table& t, Row r, sqlite3_int64 rid) {
    const TableSchema& s = t.schema();
    sqlite3_bind_int64(st, 1, rid);
    char day[16];
    for (int f = 0; f < static_cast<int>(s.fields.size()); ++f) {
        const int p = f + 2;
        if (t.isNull(r, f)) {
            sqlite3_bind_null(st, p);
            continue;
        }
        switch (s.fields[f].type) {
            case FieldType::Integer:
                sqlite3_bind_int64(st, p, *t.intValue(r, f));
                break;
            case FieldType::Money:
                sqlite3_bind_int64(st, p, t.money(r, f).raw());
                break;
            case FieldType::Boolean:
                sqlite3_bind_int(st, p, t.boolean(r, f) ? 1 : 0);
                break;
            case FieldType::Float:
                sqlite3_bind_double(st, p, t.real(r, f));
                break;
            case FieldType::Date: {
                int n = formatDay(static_cast<int32_t>(t.date(r, f).toJulianDay()), day);
                sqlite3_bind_text(st, p, day, n, SQLITE_TRANSIENT);
                break;
            }
            case FieldType::Text:
            case FieldType::Memo: {
                auto [ptr, len] = t.textBytes(r, f);
                sqlite3_bind_text(st, p, ptr, static_cast<int>(len), SQLITE_STATIC);
                break;
            }
        }
    }
}

bool fsyncPath(const QString& path) {
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// The file name of the super-journal that a hot rollback journal names, or
// nothing. SQLite treats a journal whose first byte is zero as no journal;
// otherwise it looks at the journal's end for the name of the super-journal
// (the name, its length and checksum as 32-bit big-endian numbers, 8 magic
// bytes) and plays the journal back only while that super-journal exists.
QString superJournalNamedBy(const QString& journalPath) {
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const qint64 size = f.size();
    char first = 0;
    if (size < 17 || !f.getChar(&first) || first == 0 || !f.seek(size - 16)) return QString();
    const QByteArray tail = f.read(16);
    static const char kMagic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, kMagic, 8) != 0) return QString();
    auto be32 = [&](int at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(tail[at + i]);
        return v;
    };
    const quint32 length = be32(0);
    if (length == 0 || length > size - 16 || !f.seek(size - 16 - length)) return QString();
    QByteArray name = f.read(length);
    if (const qsizetype nul = name.indexOf('\0'); nul >= 0) name.truncate(nul);
    return QFileInfo(QFile::decodeName(name)).fileName();
}

}  // namespace

FileStore::FileStore(QString dataPath, QByteArray vfs)
    : dataPath_(std::move(dataPath)), vfs_(std::move(vfs)) {}

FileStore::~FileStore() {
    close();
}

void FileStore::close() {
    attached_.clear();  // finalizes the statements before the connection closes
    conn_.close();
    nextSchema_ = 0;
}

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
    // Mapping the file spares a copy of every page on the way in.
    if (s) s = db.exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
    if (s) {
        s = readInto(db, path, t, vfs);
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
        s = readInto(db, path, t, vfs);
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

Status FileStore::createEmpty(const QString& path, const Table& table, const QByteArray& vfs) {
    removeWithCompanions(path);
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (!s) return s;
    s = db.exec(QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2; %3")
                    .arg(kApplicationId)
                    .arg(kFormatVersion)
                    .arg(createSql(table.schema())));
    db.close();
    if (s && !fsyncPath(path)) s = Status::error(QStringLiteral("fsync"));
    return s;
}

Status FileStore::writeFile(const QString& path, Table& t, const QByteArray& vfs) {
    const QString tmp = path + QStringLiteral(".new");
    removeWithCompanions(tmp);
    auto failed = [&](const QString& why) {
        removeWithCompanions(tmp);
        return Status::error(
            QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileLabel(path), why));
    };
    {
        sql::Connection db;
        Status s = db.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        if (!s) return failed(s.message());
        // The file is new and becomes visible only by the rename below, so it
        // needs no journal; it is synced once at the end.
        s = db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                   "PRAGMA application_id=%1; PRAGMA user_version=%2; %3")
                        .arg(kApplicationId)
                        .arg(kFormatVersion)
                        .arg(createSql(t.schema())));
        if (!s) return failed(s.message());
        const TableSchema& sc = t.schema();
        QString params = QStringLiteral("?");
        for (size_t i = 0; i < sc.fields.size(); ++i)
            params += QStringLiteral(",?");
        sql::Statement ins;
        s = ins.prepare(db, QStringLiteral("INSERT INTO %1(rowid, %2) VALUES(%3)")
                                .arg(quoted(sc.name), columnList(sc), params));
        if (!s) return failed(s.message());
        if (!(s = db.exec(QStringLiteral("BEGIN")))) return failed(s.message());
        sqlite3_int64 rid = 0;
        for (Row r : t.allRows()) {
            bindRow(ins.get(), t, r, ++rid);
            if (sqlite3_step(ins.get()) != SQLITE_DONE) return failed(db.lastError());
            sqlite3_reset(ins.get());
        }
        if (!(s = db.exec(QStringLiteral("COMMIT")))) return failed(s.message());
        ins.finalize();
        db.close();
    }
    if (!fsyncPath(tmp)) return failed(QStringLiteral("не удалось сбросить данные на диск"));
    QFile::remove(path + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        return failed(QString::fromLocal8Bit(strerror(errno)));
    }
    syncDirectory(QFileInfo(path).absolutePath());
    t.renumberRids();
    return Status::ok();
}

Status FileStore::compactFile(const QString& path, const TableSchema& sc, const QByteArray& vfs) {
    // VACUUM would compact in place, but it gives the records of a table
    // without an INTEGER PRIMARY KEY new rowids, and the rowids are the ids
    // by which later commits find their records. The copy names them.
    const QString tmp = path + QStringLiteral(".compact");
    removeWithCompanions(tmp);
    auto failed = [&](const QString& why) {
        removeWithCompanions(tmp);
        return Status::error(
            QStringLiteral("Не удалось сжать файл \"%1\": %2").arg(fileLabel(path), why));
    };
    {
        sql::Connection db;
        Status s = db.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        if (!s) return failed(s.message());
        // The file becomes visible only by the rename below: no journal, one
        // sync at the end.
        s = db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                   "PRAGMA application_id=%1; PRAGMA user_version=%2; %3")
                        .arg(kApplicationId)
                        .arg(kFormatVersion)
                        .arg(createSql(sc)));
        if (!s) return failed(s.message());
        sql::Statement att;
        s = att.prepare(db, QStringLiteral("ATTACH DATABASE ? AS src"));
        if (!s) return failed(s.message());
        const QByteArray p = path.toUtf8();
        sqlite3_bind_text(att.get(), 1, p.constData(), static_cast<int>(p.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(att.get()) != SQLITE_DONE) return failed(db.lastError());
        att.finalize();
        s = db.exec(QStringLiteral("BEGIN; INSERT INTO main.%1(rowid, %2) SELECT rowid, %2 FROM "
                                   "src.%1 ORDER BY rowid; COMMIT")
                        .arg(quoted(sc.name), columnList(sc)));
        if (!s) return failed(s.message());
        if (!(s = db.exec(QStringLiteral("DETACH DATABASE src")))) return failed(s.message());
    }
    if (!fsyncPath(tmp)) return failed(QStringLiteral("не удалось сбросить данные на диск"));
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        return failed(QString::fromLocal8Bit(strerror(errno)));
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return Status::ok();
}

Status FileStore::compactIfWasteful(const Table& t, bool* compacted) {
    *compacted = false;
    const QString& name = t.schema().fileName;
    const QString path = dataPath_ + name;
    // Most files are small: no need to open them.
    if (QFileInfo(path).size() <= kCompactFromWaste) return Status::ok();
    qint64 pageSize = 0, pageCount = 0, freePages = 0;
    {
        sql::Connection db;
        Status s = db.open(path, SQLITE_OPEN_READONLY, vfs_);
        if (s) s = db.queryInt(QStringLiteral("PRAGMA page_size"), &pageSize);
        if (s) s = db.queryInt(QStringLiteral("PRAGMA page_count"), &pageCount);
        if (s) s = db.queryInt(QStringLiteral("PRAGMA freelist_count"), &freePages);
        if (!s) return damaged(path, s.message());
    }
    if (freePages * pageSize <= kCompactFromWaste || freePages * 4 <= pageCount) {
        return Status::ok();
    }
    // The commit connection must let go of the file that is about to be
    // replaced; it attaches the new one at the next commit.
    if (name == kMainFile) {
        close();
    } else {
        detach(name);
    }
    Status s = compactFile(path, t.schema(), vfs_);
    *compacted = s.isOk();
    return s;
}

void FileStore::removeCrashLeftovers() {
    QDir dir(dataPath_);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    // A compaction that did not finish left the old file as it was.
    for (const QString& name : dir.entryList({QStringLiteral("*.adb.compact")}, files))
        dir.remove(name);
    // SQLite names them after the main file: "-mj", six hex digits, "9", two
    // hex digits.
    const QString hex = QStringLiteral("[0-9A-Fa-f]");
    const QString pattern =
        QStringLiteral("*-mj") + hex.repeated(6) + QLatin1Char('9') + hex.repeated(2);
    const QStringList superJournals = dir.entryList({pattern}, files);
    if (superJournals.isEmpty()) return;
    QStringList named;
    for (const QString& journal : dir.entryList({QStringLiteral("*-journal")}, files)) {
        const QString name = superJournalNamedBy(dir.filePath(journal));
        if (!name.isEmpty()) named << name;
    }
    for (const QString& name : superJournals) {
        if (!named.contains(name)) dir.remove(name);
    }
}

Status FileStore::copyFile(const QString& from, const QString& to, const QByteArray& vfs) {
    auto failed = [&](const QString& why) {
        removeWithCompanions(to);
        return Status::error(
            QStringLiteral("Не удалось скопировать файл \"%1\": %2").arg(fileLabel(from), why));
    };
    if (!QFileInfo(from).isFile()) return failed(QStringLiteral("файл не найден"));
    removeWithCompanions(to);
    {
        sql::Connection source, target;
        Status s = source.open(from, SQLITE_OPEN_READONLY, vfs);
        if (!s) return failed(s.message());
        s = target.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        // A new file that nobody reads before it is complete: no journal.
        if (s) s = target.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
        if (!s) return failed(s.message());
        sqlite3_backup* b = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!b) return failed(target.lastError());
        // All pages in one step: the source stays locked for reading
        // throughout, so the copy is one committed state of the file.
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) return failed(QString::fromUtf8(sqlite3_errstr(rc)));
    }
    if (!fsyncPath(to)) return failed(QStringLiteral("не удалось сбросить данные на диск"));
    return Status::ok();
}

int FileStore::attachLimit() const {
    return conn_.isOpen() ? sqlite3_limit(conn_.handle(), SQLITE_LIMIT_ATTACHED, -1) : 0;
}

Status FileStore::ensureOpen() {
    if (conn_.isOpen()) return Status::ok();
    const QString path = dataPath_ + kMainFile;
    if (!QFileInfo(path).isFile()) {
        return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(kMainFile));
    }
    Status s = conn_.open(path, SQLITE_OPEN_READWRITE, vfs_);
    if (!s) return s;
    s = conn_.exec(QStringLiteral("PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL"));
    if (!s) conn_.close();
    return s;
}

void FileStore::detach(const QString& fileName) {
    auto it = attached_.find(fileName);
    if (it == attached_.end()) return;
    const QString schema = it->second.schema;
    attached_.erase(it);
    if (schema != QLatin1String("main") && conn_.isOpen()) {
        // Best effort: the file is let go in any case.
        static_cast<void>(conn_.exec(QStringLiteral("DETACH DATABASE %1").arg(schema)));
    }
}

Status FileStore::prepareStatements(Attached& a, const Table& t) {
    const TableSchema& sc = t.schema();
    QString params = QStringLiteral("?");
    for (size_t i = 0; i < sc.fields.size(); ++i)
        params += QStringLiteral(",?");
    Status s =
        a.upsert.prepare(conn_, QStringLiteral("INSERT OR REPLACE INTO %1.%2(rowid, %3) VALUES(%4)")
                                    .arg(a.schema, quoted(sc.name), columnList(sc), params));
    if (!s) return s;
    return a.remove.prepare(
        conn_, QStringLiteral("DELETE FROM %1.%2 WHERE rowid=?").arg(a.schema, quoted(sc.name)));
}

Status FileStore::ensureAttached(const std::vector<Table*>& tables) {
    const int maxAttached = attachLimit();
    std::vector<QString> needed;
    for (Table* t : tables)
        needed.push_back(t->schema().fileName);
    for (Table* t : tables) {
        const QString& name = t->schema().fileName;
        auto it = attached_.find(name);
        if (it != attached_.end()) {
            it->second.lastUse = ++useCounter_;
            continue;
        }
        const QString path = dataPath_ + name;
        if (!QFileInfo(path).isFile()) {
            return Status::error(QStringLiteral("Файл \"%1\" не найден").arg(name));
        }
        Attached a;
        if (name == kMainFile) {
            a.schema = QStringLiteral("main");
        } else {
            int count = 0;
            for (const auto& [n, at] : attached_) {
                if (at.schema != QLatin1String("main")) ++count;
            }
            while (count >= maxAttached) {
                // Let go of the least recently used file this commit does not need.
                QString victim;
                uint64_t oldest = UINT64_MAX;
                for (const auto& [n, at] : attached_) {
                    bool need = std::find(needed.begin(), needed.end(), n) != needed.end();
                    if (!need && at.schema != QLatin1String("main") && at.lastUse < oldest) {
                        oldest = at.lastUse;
                        victim = n;
                    }
                }
                if (victim.isEmpty()) {
                    return Status::error(QStringLiteral("слишком много файлов в одной операции"));
                }
                detach(victim);
                --count;
            }
            a.schema = QStringLiteral("f%1").arg(nextSchema_++);
            sql::Statement att;
            Status s = att.prepare(conn_, QStringLiteral("ATTACH DATABASE ? AS %1").arg(a.schema));
            if (!s) return s;
            const QByteArray p = path.toUtf8();
            sqlite3_bind_text(att.get(), 1, p.constData(), static_cast<int>(p.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(att.get()) != SQLITE_DONE) {
                return Status::error(conn_.lastError());
            }
            att.finalize();
            s = conn_.exec(
                QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.synchronous=FULL")
                    .arg(a.schema));
            if (!s) {
                // Already failing: the first error is the one reported.
                static_cast<void>(conn_.exec(QStringLiteral("DETACH DATABASE %1").arg(a.schema)));
                return s;
            }
        }
        Status s = prepareStatements(a, *t);
        if (!s) {
            if (a.schema != QLatin1String("main")) {
                // Already failing: the first error is the one reported.
                static_cast<void>(conn_.exec(QStringLiteral("DETACH DATABASE %1").arg(a.schema)));
            }
            return damaged(path, s.message());
        }
        a.lastUse = ++useCounter_;
        attached_.emplace(name, std::move(a));
    }
    return Status::ok();
}

Status FileStore::commit(const std::vector<Table*>& tables) {
    std::vector<Table*> changed;
    for (Table* t : tables) {
        if (t->hasPendingChanges() && t->schema().stored()) changed.push_back(t);
    }
    if (changed.empty()) return Status::ok();
    auto failed = [](const QString& why) {
        return Status::error(QStringLiteral("Не удалось сохранить изменения: %1").arg(why));
    };
    Status s = ensureOpen();
    if (!s) return failed(s.message());
    // Checked before anything is attached or written: more files than SQLite
    // can attach cannot be committed atomically, and two transactions would
    // not be atomic together.
    const auto others = std::count_if(changed.begin(), changed.end(), [](const Table* t) {
        return t->schema().fileName != kMainFile;
    });
    if (others > attachLimit()) {
        return failed(QStringLiteral("операция меняет слишком много файлов сразу (%1), а "
                                     "можно не более %2 кроме \"%3\"")
                          .arg(changed.size())
                          .arg(attachLimit())
                          .arg(kMainFile));
    }
    s = ensureAttached(changed);
    if (!s) return failed(s.message());
    if (!(s = conn_.exec(QStringLiteral("BEGIN IMMEDIATE")))) return failed(s.message());
    for (Table* t : changed) {
        Attached& a = attached_.at(t->schema().fileName);
        for (const Table::Change& c : t->pendingChanges()) {
            sqlite3_stmt* st;
            if (c.kind == Table::ChangeKind::Delete) {
                st = a.remove.get();
                sqlite3_bind_int64(st, 1, c.rid);
            } else {
                st = a.upsert.get();
                bindRow(st, *t, c.row, c.rid);
            }
            int rc = sqlite3_step(st);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (rc != SQLITE_DONE) {
                const QString why = conn_.lastError();
                // Already failing: the first error is the one reported.
                static_cast<void>(conn_.exec(QStringLiteral("ROLLBACK")));
                return failed(why);
            }
        }
    }
    s = conn_.exec(QStringLiteral("COMMIT"));
    if (!s) {
        // Already failing: the first error is the one reported.
        static_cast<void>(conn_.exec(QStringLiteral("ROLLBACK")));
        // After a failed commit the connection may be in any state; start over.
        close();
        return failed(s.message());
    }
    return Status::ok();
}

}  // namespace velmara
