// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/folder_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <memory>

#include "common/files.h"
#include "common/text_file.h"
#include "store/checksum_vfs.h"
#include "store/file_store.h"
#include "store/schema.h"
#include "store/sqlite.h"
#include "store/table.h"

namespace velmara {

namespace {

// The program's own text files in the data folder.
const QStringList& textFiles() {
    // Each name here that exists in the data folder must read as text through readTextLines; a
    // missing one is skipped without a finding, unlike a missing main table.
    static const QStringList names = {QStringLiteral("nac.adb"), QStringLiteral("mem.lst"),
                                      QStringLiteral("memout.lst"), QStringLiteral("countout.txt")};
    return names;
}

// Collects findings, summing up those beyond kFindingsPerKind of one kind.
class Findings {
  public:
    // Findings of one file and kind share a counter. For example, 25 "structure" findings in
    // "x.db" list the first 20 as they come, and take() then adds one line saying five more were
    // found.
    void add(const QString& file, const QString& kind, const QString& text) {
        // The newline joins file and kind into one key, so take() can cut the file name back out
        // with section().
        const QString key = file + QLatin1Char('\n') + kind;
        // Every finding is counted, including those not listed, so take() can report how many were
        // dropped.
        const int n = ++counts_[key];
        if (n <= kFindingsPerKind) list_.push_back({file, text});
    }
    // Here the text is also the kind, so only findings with exactly the same text are grouped and
    // capped together.
    void add(const QString& file, const QString& text) { add(file, text, text); }
    std::vector<CheckFinding> take() {
        // Summary lines come after all listed findings, in QHash iteration order, which is
        // unspecified; take() moves the list out, so it is meant to be called once, at the end.
        for (auto it = counts_.constBegin(); it != counts_.constEnd(); ++it) {
            if (it.value() <= kFindingsPerKind) continue;
            const QString file = it.key().section(QLatin1Char('\n'), 0, 0);
            list_.push_back(
                {file,
                 QStringLiteral("и еще %1 таких же нарушений").arg(it.value() - kFindingsPerKind)});
        }
        return std::move(list_);
    }

  private:
    std::vector<CheckFinding> list_;
    QHash<QString, int> counts_;
};

// A rollback journal that SQLite would play back: a crash interrupted a
// write of the file.
bool hasHotJournal(const QString& path) {
    // A journal that cannot be opened, usually because it is absent, is not hot; neither is an
    // empty one or one whose first byte is zero.
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly)) return false;
    char first = 0;
    return journal.getChar(&first) && first != 0;
}

// SQLite's own verdict on the file's structure; every page it reads has its
// checksum verified on the way. False when it found anything.
bool checkStructure(const QString& path, const QString& name, const QByteArray& vfs,
                    Findings& out) {
    // The file is opened read-only and with query_only, and through the given VFS, so the check
    // writes nothing and every page read passes through the checksum layer.
    sql::Connection db;
    Status s = db.open(path, SQLITE_OPEN_READONLY, vfs);
    if (s) s = db.exec(QStringLiteral("PRAGMA query_only=1"));
    if (!s) {
        out.add(name, QStringLiteral("файл не открывается: %1").arg(s.message()));
        return false;
    }
    sql::Statement st;
    // The argument caps SQLite's error rows at kFindingsPerKind, which matches the limit Findings
    // applies anyway.
    s = st.prepare(db, QStringLiteral("PRAGMA integrity_check(%1)").arg(kFindingsPerKind));
    if (!s) {
        out.add(name, QStringLiteral("файл поврежден: %1").arg(s.message()));
        return false;
    }
    bool sound = true;
    int rc;
    // The checksum failure state is shared, so it is cleared first; afterwards a nonzero page can
    // only come from pages read by this check.
    clearChecksumFailure();
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const QString verdict =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        // A sound file yields a single row "ok".
        if (verdict == QLatin1String("ok")) continue;
        sound = false;
        if (lastChecksumFailure().page != 0) {
            // Every row after a damaged page follows from it.
            out.add(name, QStringLiteral("файл поврежден: %1")
                              .arg(sql::sqliteFailureText(db.handle(), SQLITE_IOERR_DATA)));
            return false;
        }
        // Rows share the kind "structure", so beyond the cap they are summed up into one line.
        out.add(name, QStringLiteral("structure"),
                QStringLiteral("нарушена структура файла (%1)").arg(verdict));
    }
    // A step that ends in an error rather than SQLITE_DONE means reading stopped partway, so the
    // file counts as damaged even if every row so far was "ok".
    if (rc != SQLITE_DONE) {
        out.add(name, QStringLiteral("файл поврежден: %1").arg(db.lastError()));
        return false;
    }
    return sound;
}

// Field 0 holds the Code. It names the record only when the table has codes and the value is
// present, for example "запись с кодом 17"; otherwise the record's rid is used, for example
// "запись номер 5".
QString recordName(const Table& t, Row r) {
    if (auto code = t.intValue(r, 0); code && t.schema().hasCode) {
        return QStringLiteral("запись с кодом %1").arg(*code);
    }
    return QStringLiteral("запись номер %1").arg(t.rid(r));
}

// A Code is reported once, when it is seen a second time: three records with code 4 give one
// finding. Records with no code are ignored.
void checkCodes(const Table& t, Findings& out) {
    if (!t.schema().hasCode) return;
    QHash<int32_t, int> seen;
    for (Row r : t.allRows()) {
        const auto code = t.intValue(r, 0);
        if (!code) continue;
        if (++seen[*code] == 2) {
            out.add(t.schema().fileName, QStringLiteral("codes"),
                    QStringLiteral("код %1 есть у нескольких записей").arg(*code));
        }
    }
}

// Only references kept whole are checked. For each one, the owner's codes are gathered from field
// 0, and every nonzero, present value of the referring field must be among them; 0 means no
// reference. The kind includes the field name, so each field is capped separately.
void checkReferences(const std::array<std::unique_ptr<Table>, kTableCount>& tables, Findings& out) {
    for (const Reference& ref : references()) {
        if (!referenceKeptWhole(ref)) continue;
        const Table& t = *tables[static_cast<size_t>(ref.table)];
        const Table& owner = *tables[static_cast<size_t>(ref.owner)];
        // Used as a set: only membership is ever asked.
        QHash<int32_t, bool> owners;
        for (Row r : owner.allRows()) {
            if (auto code = owner.intValue(r, 0)) owners.insert(*code, true);
        }
        const QString field = t.schema().fields[static_cast<size_t>(ref.field)].name;
        for (Row r : t.allRows()) {
            const auto v = t.intValue(r, ref.field);
            if (!v || *v == 0 || owners.contains(*v)) continue;
            out.add(t.schema().fileName, QStringLiteral("ref ") + field,
                    QStringLiteral("%1: поле %2 ссылается на запись с кодом %3, которой нет в "
                                   "файле \"%4\"")
                        .arg(recordName(t, r), field)
                        .arg(*v)
                        .arg(owner.schema().fileName));
        }
    }
}

}  // namespace

// A finding about the folder itself has an empty file and prints its text alone.
QString CheckFinding::line() const {
    return file.isEmpty() ? text : QStringLiteral("%1: %2").arg(file, text);
}

// When the folder is missing, that is the only finding. Otherwise each stored table goes through
// existence, regular-file, hot-journal, structure and read checks, and the first failure ends the
// checks for that table. References across tables and the text files come after.
std::vector<CheckFinding> checkDataFolder(const QString& dataPath, const QByteArray& vfs) {
    Findings out;
    const QString base = withTrailingSlash(dataPath);
    if (!QFileInfo(base).isDir()) {
        out.add(QString(), QStringLiteral("папка данных \"%1\" не найдена").arg(dataPath));
        return out.take();
    }
    // A Table is made for every id, even one that is not stored, so checkReferences can index any
    // id.
    std::array<std::unique_ptr<Table>, kTableCount> tables;
    bool allRead = true;
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        tables[i] = std::make_unique<Table>(sc);
        if (!sc.stored()) continue;
        const QString path = base + sc.fileName;
        // A table a later version added is made, empty, by the program's
        // next start in a folder of an earlier version: its absence is no damage.
        const bool required = i < kMainTableCount && !sc.addedLater;
        if (!FileExistsByFind(path)) {
            if (required) {
                out.add(sc.fileName, QStringLiteral("файл не найден"));
                allRead = false;
            }
            continue;
        }
        if (isNonRegularFile(path)) {
            out.add(sc.fileName, QStringLiteral("это не обычный файл"));
            allRead = false;
            continue;
        }
        // A file with a hot journal is reported once and not opened here, and it counts as not
        // read.
        if (hasHotJournal(path)) {
            out.add(sc.fileName,
                    QStringLiteral("запись в файл была прервана сбоем (остался журнал \"%1\"); "
                                   "программа восстановит файл при запуске")
                        .arg(sc.fileName + QStringLiteral("-journal")));
            allRead = false;
            continue;
        }
        // A file whose pages or structure are damaged is not read further:
        // its records would only repeat the finding.
        if (!checkStructure(path, sc.fileName, vfs, out)) {
            // checkStructure has already added its own findings.
            allRead = false;
            continue;
        }
        // The load uses the same VFS, so its checksums are verified as well.
        Status s = FileStore::readFileReadOnly(path, *tables[i], vfs);
        if (!s) {
            out.add(sc.fileName, s.message());
            allRead = false;
            continue;
        }
        // Codes are checked only in tables that loaded without error.
        checkCodes(*tables[i], out);
    }
    // References are only looked at when every table could be read whole:
    // otherwise every record of a lost table would be reported once more.
    if (allRead) checkReferences(tables, out);
    // Text files are checked even when tables failed, because they do not depend on the tables.
    for (const QString& name : textFiles()) {
        const QString path = base + name;
        if (!FileExistsByFind(path)) continue;
        QString why;
        // readTextLines leaves the reason in why when it fails.
        if (!readTextLines(path, &why))
            out.add(name, QStringLiteral("файл не читается: %1").arg(why));
    }
    return out.take();
}

}  // namespace velmara
