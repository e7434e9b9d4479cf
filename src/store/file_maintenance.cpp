// SPDX-License-Identifier: GPL-3.0-or-later
// FileStore, upkeep of the data folder: compaction of wasteful files, what
// crashes left behind, and the copy of a file for a backup.
#include "common/failure_text.h"
#include "store/file_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text_file.h"
#include "store/file_format.h"
#include "store/table.h"

namespace velmara {

using namespace tablefile;

namespace {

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

// Writes every record of the table file `path`, under its id, into a new file
// of the current format that then replaces it; on failure the old file stays
// and the status gives the reason alone.
Status rewriteFile(const QString& path, const TableSchema& sc, const QByteArray& vfs) {
    // VACUUM would compact in place, but it gives the records of a table
    // without an INTEGER PRIMARY KEY new rowids, and the rowids are the ids
    // by which later commits find their records. The copy names them.
    const QString tmp = path + QStringLiteral(".compact");
    removeWithCompanions(tmp);
    auto failed = [&](const QString& why) {
        removeWithCompanions(tmp);
        return Status::error(why);
    };
    {
        sql::Connection db;
        Status s = db.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
        if (!s) return failed(s.message());
        // The file becomes visible only by the rename below; it is always
        // written in the current format.
        s = initNewFile(db, sc, FileStore::kFormatVersion, true);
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
        return failed(osErrorText(errno));
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return Status::ok();
}

}  // namespace

Status FileStore::compactFile(const QString& path, const TableSchema& sc, const QByteArray& vfs) {
    Status s = rewriteFile(path, sc, vfs);
    if (s) return s;
    return Status::error(
        QStringLiteral("Не удалось сжать файл \"%1\": %2").arg(fileLabel(path), s.message()));
}

Status FileStore::formatVersionOf(const QString& path, int* version, const QByteArray& vfs) {
    *version = 0;
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READWRITE, vfs);
    qint64 appId = 0, v = 0;
    if (s) s = db.queryInt(QStringLiteral("PRAGMA application_id"), &appId);
    if (s) s = db.queryInt(QStringLiteral("PRAGMA user_version"), &v);
    if (!s) return damaged(path, s.message());
    if (appId == kApplicationId) *version = static_cast<int>(v);
    return Status::ok();
}

Status FileStore::convertFile(const QString& path, const TableSchema& schema,
                              const QByteArray& vfs) {
    Status s = rewriteFile(path, schema, vfs);
    if (s) return s;
    return Status::error(QStringLiteral("Не удалось перевести файл \"%1\" в новый формат: %2")
                             .arg(fileLabel(path), s.message()));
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
        if (rc != SQLITE_DONE) return failed(sql::sqliteFailureText(target.handle(), rc));
    }
    if (!fsyncPath(to)) return failed(QStringLiteral("не удалось сбросить данные на диск"));
    return Status::ok();
}

}  // namespace velmara
