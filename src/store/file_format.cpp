// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_format.h"

#include "store/checksum_vfs.h"
#include "store/file_store.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace velmara::tablefile {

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
    // Reached only when `t` holds none of the listed enumerators; the empty result leaves that
    // column without a declared type in createSql.
    return QString();
}

QString quoted(const QString& name) {
    // The double quotes make the name an SQL identifier, so names that are keywords or contain
    // spaces or Cyrillic letters still work as column and table names.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString createSql(const TableSchema& s, const QString& schemaPrefix) {
    // schemaPrefix goes directly before the quoted name, so it must bring its own dot: "src."
    // gives `CREATE TABLE src."T"(...`, and the default empty prefix creates the table in main.
    QString sql = QStringLiteral("CREATE TABLE %1%2(").arg(schemaPrefix, quoted(s.name));
    for (size_t i = 0; i < s.fields.size(); ++i) {
        // The separator comes before every field but the first; a schema with no fields yields an
        // empty pair of parentheses.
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
    // Years outside 0..9999 don't fit four digits, so snprintf writes them with their sign and
    // natural width; the 16-byte buffer holds those too.
    if (y < 0 || y > 9999) return std::snprintf(out, 16, "%d-%02d-%02d", y, m, d);
    // The fast path writes exactly ten bytes and no terminator: 2024-03-07 becomes
    // '2','0','2','4','-','0','3','-','0','7' and the caller uses the returned length.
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

namespace {

// Days since the Julian epoch of a Gregorian date (the day numbers QDate uses).
int64_t julianDay(int y, int m, int d) {
    // a is 1 for January and February, which counts them as months 10 and 11 of the previous year
    // so the leap day ends the year: 2000-01-01 gives a=1, yy=6799, mm=10 and
    // 1+306+2481635+1699-67+16-32045 = 2451545.
    const int a = (14 - m) / 12;
    const int64_t yy = int64_t{y} + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

}  // namespace

bool parseDay(const unsigned char* s, int n, int32_t* julian, int* year, int* month) {
    // Exactly ten bytes with dashes at offsets 4 and 7; signs, spaces and shorter fields are
    // refused.
    if (n != 10 || s[4] != '-' || s[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    auto digit = [&](int i) { return s[i] - '0'; };
    const int y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const int m = digit(5) * 10 + digit(6);
    const int d = digit(8) * 10 + digit(9);
    // Year 0000 and a zero month or day are refused; four digits already cap the year at 9999.
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 1900-02-29 is refused because 1900 is divisible by 100 but not by 400, while 2000-02-29
    // passes.
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    *julian = static_cast<int32_t>(julianDay(y, m, d));
    if (year) *year = y;
    if (month) *month = m;
    return true;
}

bool fsyncPath(const QString& path) {
    // fsync needs an open descriptor, so the file must already exist and be openable for writing;
    // O_CLOEXEC keeps it from child processes.
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithCompanions(const QString& path) {
    // Results are ignored: a missing file or journal counts as already removed.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

Status initNewFile(sql::Connection& db, const TableSchema& s, int version, bool unjournaled) {
    // Only the current format reserves page room; files of older versions are created without it.
    if (version == FileStore::kFormatVersion) {
        int reserve = kPageChecksumBytes;
        const int rc =
            sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        if (rc != SQLITE_OK) return Status::error(sql::sqliteFailureText(db.handle(), rc));
    }
    // With journal_mode and synchronous off, the writes that follow go straight to the file with
    // no journal and no sync.
    QString sql = unjournaled ? QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; ")
                              : QString();
    sql += QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2; %3")
               .arg(FileStore::kApplicationId)
               .arg(version)
               .arg(createSql(s));
    Status st = db.exec(sql);
    if (!st) return st;
    // Reads the reserve back once the table exists, since a file control that was not applied
    // would leave pages without checksum room.
    if (version == FileStore::kFormatVersion && reservedBytes(db) != kPageChecksumBytes) {
        return Status::error(QStringLiteral("не удалось отвести место для контрольных сумм"));
    }
    return Status::ok();
}

int reservedBytes(sql::Connection& db, const char* schema) {
    int ask = -1;  // a negative value only asks
    if (sqlite3_file_control(db.handle(), schema, SQLITE_FCNTL_RESERVE_BYTES, &ask) != SQLITE_OK) {
        // -1 is never a real count, so a caller comparing it with kPageChecksumBytes sees a
        // mismatch.
        return -1;
    }
    return ask;
}

}  // namespace velmara::tablefile
