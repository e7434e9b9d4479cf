// SPDX-License-Identifier: GPL-3.0-or-later
// FileStore, writing: the commit connection with its attached files, the
// commit of pending changes, and whole new files.
#include "common/failure_text.h"
#include "store/file_store.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text_file.h"
#include "store/file_format.h"
#include "store/table.h"

namespace velmara {

using namespace tablefile;

namespace {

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

Status FileStore::createEmpty(const QString& path, const Table& table, const QByteArray& vfs) {
    removeWithCompanions(path);
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (!s) return s;
    s = initNewFile(db, table.schema(), kFormatVersion, false);
    db.close();
    if (s && !fsyncPath(path)) {
        s = Status::error(QStringLiteral("не удалось сбросить данные на диск"));
    }
    return s;
}

Status FileStore::writeFile(const QString& path, Table& t, const QByteArray& vfs,
                            int formatVersion) {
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
        // The file is new and becomes visible only by the rename below.
        s = initNewFile(db, t.schema(), formatVersion, true);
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
        return failed(osErrorText(errno));
    }
    syncDirectory(QFileInfo(path).absolutePath());
    t.renumberRids();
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
    // A file committed on its own has its journal's deletion synced with the
    // folder (EXTRA), or a power cut could bring the journal back and with it
    // the old content. Several files commit when their super-journal's
    // deletion is synced, which SQLite always does; their own journals then
    // need no such sync (FULL).
    const bool alone = changed.size() == 1;
    for (Table* t : changed) {
        Attached& a = attached_.at(t->schema().fileName);
        if (a.syncedAlone == alone) continue;
        s = conn_.exec(
            QStringLiteral("PRAGMA %1.synchronous=%2")
                .arg(a.schema, alone ? QStringLiteral("EXTRA") : QStringLiteral("FULL")));
        if (!s) return failed(s.message());
        a.syncedAlone = alone;
    }
    // A deferred transaction: each file joins it with its first write, so a
    // commit that changes one file is that file's own transaction, with no
    // super-journal and none of the other attached files locked or synced.
    // Files changed together still commit atomically through the
    // super-journal SQLite makes when more than one of them was written.
    if (!(s = conn_.exec(QStringLiteral("BEGIN")))) return failed(s.message());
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
