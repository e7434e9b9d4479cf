// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <QFileInfo>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "common/files.h"
#include "common/text_file.h"
#include "store/file_store.h"

namespace velmara {

std::vector<int32_t> inactiveAccountCodes(const QStringList& naCountList) {
    std::vector<int32_t> codes;
    for (const QString& line : naCountList) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0 || bar + 1 >= line.size() || line[bar + 1] != QLatin1Char('1')) continue;
        bool ok = false;
        const int code = line.left(bar).trimmed().toInt(&ok);
        if (ok) codes.push_back(code);
    }
    return codes;
}

Database::Database(QString dataPath, QByteArray vfs, QObject* parent)
    : QObject(parent), files_(std::make_unique<FileStore>(std::move(dataPath), std::move(vfs))) {
    for (int i = 0; i < kTableCount; ++i) {
        tables_[i] = std::make_unique<Table>(schemaOf(static_cast<TableId>(i)), this);
    }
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
    naCountList_.clear();
    auto failed = [this](const Status& why) {
        loadError_ = true;
        loadErrorText_ = why.message();
        return why;
    };
    for (int i = 0; i < kMainTableCount; ++i) {
        Status s = files_->read(*tables_[i]);
        if (!s) return failed(s);
    }
    const QString nac = filePath(QStringLiteral("nac.adb"));
    if (FileExistsByFind(nac)) {
        QString why;
        auto lines = readTextLines(nac, &why);
        if (!lines) {
            return failed(Status::error(
                QStringLiteral("Не удалось прочитать файл \"nac.adb\": %1").arg(why)));
        }
        naCountList_ = *lines;
    }
    // The file of the transfer log lines came with this version of the
    // program; an older folder gets an empty one.
    Table& due = tbCountOutDue();
    const QString duePath = filePath(due.schema().fileName);
    if (!FileExistsByFind(duePath)) {
        if (Status s = FileStore::createEmpty(duePath, due, files_->vfs()); !s) {
            return failed(Status::error(QStringLiteral("Не удалось создать файл \"%1\": %2")
                                            .arg(due.schema().fileName, s.message())));
        }
    }
    if (Status s = files_->read(due); !s) return failed(s);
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
    naCountList_.clear();
    for (int i = 0; i < kMainTableCount; ++i) {
        Status s = FileStore::readFileReadOnly(files_->dataPath() + tables_[i]->schema().fileName,
                                               *tables_[i], files_->vfs());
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

std::optional<int> Database::accountInactiveMark(int32_t accountCode) const {
    auto it = inactive_.constFind(accountCode);
    if (it == inactive_.constEnd()) return std::nullopt;
    return *it;
}

void Database::setAccountInactiveMark(int32_t accountCode, std::optional<int> mark) {
    if (mark) {
        inactive_.insert(accountCode, *mark);
    } else {
        inactive_.remove(accountCode);
    }
    emit inactiveMarksChanged();
}

void Database::SetNACount() {
    Table& counts = tbCounts();
    inactive_.clear();
    for (Row r : counts.allRows()) {
        if (auto code = counts.intValue(r, F::Counts::Code)) inactive_.insert(*code, 0);
    }
    for (const int32_t code : inactiveAccountCodes(naCountList_)) {
        if (counts.findCode(code)) inactive_.insert(code, 1);
    }
    emit inactiveMarksChanged();
}

void Database::PrepareNACount() {
    Table& counts = tbCounts();
    naCountList_.clear();
    for (Row r : counts.allRows()) {
        auto code = counts.intValue(r, F::Counts::Code);
        if (!code) continue;
        naCountList_ << QStringLiteral("%1|%2").arg(*code).arg(
            accountInactiveMark(*code).value_or(0));
    }
}

// ---- Operations --------------------------------------------------------------

Database::Operation::Operation(Database& db) : db_(db) {
    ++db_.opDepth_;
}

Database::Operation::~Operation() {
    if (done_) return;
    if (--db_.opDepth_ == 0) db_.rollback();
}

void Database::Operation::commit() {
    if (done_) return;
    done_ = true;
    if (--db_.opDepth_ > 0) return;
    Status s = db_.commitNow();
    if (!s) throw StoreError(s.message());
}

Status Database::commit() {
    if (opDepth_ > 0) return Status::ok();  // the enclosing operation commits
    return commitNow();
}

Status Database::commitNow() {
    if (!hasPendingChanges()) return Status::ok();
    if (released_) {
        rollback();
        return Status::error(
            QStringLiteral("Папка данных заменяется резервной копией, изменения не сохранены."));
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
    // Every table takes its changes before any view tells its listeners, so
    // that a listener reading another table sees the whole operation.
    for (auto& t : tables_)
        t->acceptChanges(false);
    for (auto& t : tables_)
        t->notifyViews();
    emit committed();
    return s;
}

void Database::rollback() {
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
    if (readOnly_ || released_) return commit();
    if (loadError_) return Status::ok();
    Status s = commit();
    if (!s) return s;
    Table& t = table(id);
    if (!t.schema().stored() || t.hasPendingChanges()) return Status::ok();
    bool compacted = false;
    s = files_->compactIfWasteful(t, &compacted);
    // The records are in the file already; a file that could not be
    // compacted is only bigger than it need be, and the next save point
    // tries again.
    if (!s) qWarning("%s", qUtf8Printable(s.message()));
    if (compacted) emit fileSaved(t.schema().fileName);
    return Status::ok();
}

Status Database::saveNACountList() {
    if (readOnly_) {
        return Status::error(
            QStringLiteral("База данных открыта только для чтения, изменения не сохранены."));
    }
    if (loadError_ || released_) return Status::ok();
    QString error;
    if (!writeTextLines(filePath(QStringLiteral("nac.adb")), naCountList_, &error)) {
        return Status::error(QStringLiteral("Не удалось записать файл \"nac.adb\": %1").arg(error));
    }
    emit fileSaved(QStringLiteral("nac.adb"));
    return Status::ok();
}

Status Database::saveAtClose() {
    if (readOnly_ || released_) return commit();
    if (loadError_) return Status::ok();
    Status s = commit();
    if (!s) return s;
    PrepareNACount();
    return saveNACountList();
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
