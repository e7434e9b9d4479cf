// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <QFileInfo>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "common/files.h"
#include "store/file_store.h"
#include "store/history.h"
#include "store/internal/table_loader.h"

namespace velmara {

Database::Database(QString dataPath, QByteArray vfs, QObject* parent)
    : QObject(parent), files_(std::make_unique<FileStore>(std::move(dataPath), std::move(vfs))) {
    for (int i = 0; i < kTableCount; ++i) {
        tables_[i] = std::make_unique<Table>(schemaOf(static_cast<TableId>(i)), this);
        tables_[i]->db_ = this;
    }
    history_ = std::make_unique<OperationHistory>(*this);
}

Database::~Database() = default;

const QString& Database::dataPath() const {
    return files_->dataPath();
}

const QByteArray& Database::vfs() const {
    return files_->vfs();
}

Status Database::copyTableFile(const QString& from, const QString& to) const {
    return FileStore::copyFile(from, to, files_->vfs());
}

Status Database::loadAll() {
    loadError_ = false;
    loadErrorText_.clear();
    auto failed = [this](const Status& why) {
        loadError_ = true;
        loadErrorText_ = why.message();
        return why;
    };
    restrictToOwner(dataPath());
    std::vector<Table*> missing;
    for (int i = 0; i < kMainTableCount; ++i) {
        Table& t = *tables_[i];
        if (t.schema().addedLater && !QFileInfo::exists(filePath(t.schema().fileName))) {
            TableLoader(t).abandon();
            missing.push_back(&t);
            continue;
        }
        Status s = files_->read(t);
        if (!s) return failed(s);
    }
    // A folder of an earlier version: the tables added since get their
    // (empty) files now that everything else has loaded.
    for (Table* t : missing) {
        Status s = FileStore::writeFile(filePath(t->schema().fileName), *t, files_->vfs());
        if (!s) {
            return failed(Status::error(QStringLiteral("Не удалось создать файл \"%1\": %2")
                                            .arg(t->schema().fileName, s.message())));
        }
    }
    // Every table file has been opened, so SQLite has played back their hot
    // journals; what crashes left besides is of no more use.
    files_->removeCrashLeftovers();
#ifdef __GLIBC__
    // Loading big tables leaves freed buffers in the heap; give them back.
    malloc_trim(0);
#endif
    return Status::ok();
}

Status Database::loadAllReadOnly() {
    readOnly_ = true;
    loadError_ = false;
    loadErrorText_.clear();
    for (int i = 0; i < kMainTableCount; ++i) {
        const QString path = files_->dataPath() + tables_[i]->schema().fileName;
        if (tables_[i]->schema().addedLater && !QFileInfo::exists(path)) {
            // A folder of an earlier version; the program adds the file.
            tables_[i]->loadBegin(0);
            tables_[i]->loadEnd();
            continue;
        }
        Status s = FileStore::readFileReadOnly(path, *tables_[i], files_->vfs());
        if (!s) {
            loadError_ = true;
            loadErrorText_ = s.message();
            return s;
        }
    }
    return Status::ok();
}

QStringList Database::filesInFirstFormat() const {
    QStringList names;
    for (const auto& t : tables_) {
        const TableSchema& sc = t->schema();
        if (!sc.stored() || !QFileInfo(filePath(sc.fileName)).isFile()) continue;
        int version = 0;
        // A file that cannot even be opened is reported by the load.
        if (FileStore::formatVersionOf(filePath(sc.fileName), &version, files_->vfs()) &&
            version == FileStore::kFirstFormatVersion) {
            names << sc.fileName;
        }
    }
    return names;
}

Status Database::convertToCurrentFormat() {
    if (readOnly_ || released_) {
        return Status::error(QStringLiteral("Папка данных открыта только для чтения."));
    }
    files_->close();
    for (const QString& name : filesInFirstFormat()) {
        const TableSchema* sc = nullptr;
        for (const auto& t : tables_) {
            if (t->schema().fileName == name) sc = &t->schema();
        }
        if (Status s = FileStore::convertFile(filePath(name), *sc, files_->vfs()); !s) return s;
    }
    return Status::ok();
}

void Database::releaseFolder() {
    rollback();
    files_->close();
    released_ = true;
}

Status Database::loadTips() {
    Status s = files_->read(tbS());
    if (s && !loadError_) files_->removeCrashLeftovers();
    return s;
}

void Database::setCurrentUserCode(int code) {
    Table& us = tbUs();
    const std::vector<Row> rows = us.allRows();
    if (rows.empty()) {
        us.post({{F::Us::Code, code}});
    } else {
        us.post(rows.front(), {{F::Us::Code, code}});
    }
    // Never stored: the change is the table's own at once, and its views
    // hear of it.
    us.acceptChanges();
}

// ---- Operations --------------------------------------------------------------

Status Database::commitNow() {
    // Tables that are never stored (the current user, the mail list) take
    // their changes with the others; only stored ones go to the files.
    const bool toFiles = hasPendingChanges();
    if (toFiles) {
        if (released_) {
            rollback();
            return Status::error(QStringLiteral(
                "Папка данных заменяется резервной копией, изменения не сохранены."));
        }
        if (readOnly_) {
            rollback();
            return Status::error(
                QStringLiteral("База данных открыта только для чтения, изменения не сохранены."));
        }
        if (loadError_) {
            rollback();
            return Status::error(
                QStringLiteral("База данных не загружена, изменения не могут быть сохранены."));
        }
        std::vector<Table*> all;
        for (auto& t : tables_)
            all.push_back(t.get());
        Status s = files_->commit(all);
        if (!s) {
            rollback();
            return s;
        }
    }
    // Every table takes its changes before any view tells its listeners, so
    // that a listener reading another table sees the whole operation.
    for (auto& t : tables_)
        t->acceptChanges(false);
    for (auto& t : tables_)
        t->notifyViews();
    if (toFiles) emit committed();
    return Status::ok();
}

void Database::rollback() {
    history_->forgetLabel();
    for (auto& t : tables_)
        t->rollbackChanges();
}

bool Database::hasPendingChanges() const {
    for (const auto& t : tables_) {
        if (t->schema().stored() && t->hasPendingChanges()) return true;
    }
    return false;
}

// ---- Save points -------------------------------------------------------------

Status Database::saveTable(TableId id) {
    if (readOnly_ || released_ || loadError_) return Status::ok();
    Table& t = table(id);
    // Inside an operation the table's changes are not in the file yet; the
    // next save point compacts.
    if (!t.schema().stored() || t.hasPendingChanges()) return Status::ok();
    bool compacted = false;
    const Status s = files_->compactIfWasteful(t, &compacted);
    // The records are in the file already; a file that could not be
    // compacted is only bigger than it need be, and the next save point
    // tries again.
    if (!s) qWarning("%s", qUtf8Printable(s.message()));
    if (compacted) emit fileSaved(t.schema().fileName);
    return Status::ok();
}

// ---- Lookups ---------------------------------------------------------------

Value Database::lookup(TableId id, int lookupIndex, Row r) const {
    const Table& t = table(id);
    const LookupDef& def = t.schema().lookups[static_cast<size_t>(lookupIndex)];
    auto key = t.intValue(r, def.keyField);
    if (!key) return Value();
    const Table& target = table(def.target);
    auto tr = target.findCode(*key);
    if (!tr) return Value();
    return target.value(*tr, def.targetField);
}

QString Database::lookupText(TableId id, int lookupIndex, Row r) const {
    const Value v = lookup(id, lookupIndex, r);
    return v.isInt() ? QString::number(v.toInt()) : v.toText();
}

}  // namespace velmara
