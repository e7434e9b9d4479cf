// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/backup.h"
#include "common/failure_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/files.h"
#include "common/interaction.h"
#include "common/text_file.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/folder_check.h"

namespace velmara {

namespace {

// Calls the system rename directly on the encoded names, so a folder is moved in one step and a
// failure leaves errno set for the caller to report.
bool renamePath(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts the complete copy `ready` in the place of `target`. An earlier copy
// of the same name is swapped out in one step where the file system can
// (then removed), otherwise moved aside first and put back if the new copy
// cannot take its place.
Status putInPlace(const QString& ready, const QString& target) {
    // Reads errno only when called, so each caller must call it right after the failed rename,
    // before any other call can change errno.
    auto failed = [&]() {
        return Status::error(QStringLiteral("Не удалось переименовать папку \"%1\": %2")
                                 .arg(ready, osErrorText(errno)));
    };
    // With no earlier copy of that name there is nothing to swap, and a plain rename is enough.
    if (!QFileInfo::exists(target)) {
        if (!renamePath(ready, target)) return failed();
        return Status::ok();
    }
    // RENAME_EXCHANGE swaps the two folders in one step, so `target` never goes missing; where the
    // file system lacks it, the call fails and the two-rename path below runs.
    if (::renameat2(AT_FDCWD, QFile::encodeName(ready).constData(), AT_FDCWD,
                    QFile::encodeName(target).constData(), RENAME_EXCHANGE) == 0) {
        QDir(ready).removeRecursively();  // now the earlier copy
        return Status::ok();
    }
    // The earlier copy is moved aside under a name beside `ready`, e.g. ".2012-03-05.partial.old";
    // any leftover of that name goes first so the rename can succeed.
    const QString old = ready + QStringLiteral(".old");
    QDir(old).removeRecursively();
    if (!renamePath(target, old)) return failed();
    if (!renamePath(ready, target)) {
        // The status is built before the rename back, because that rename can change errno.
        const Status why = failed();
        renamePath(old, target);
        return why;
    }
    QDir(old).removeRecursively();
    return Status::ok();
}

}  // namespace

QString backupFolder(const QString& programPath, QDate day) {
    return withTrailingSlash(programPath) + QStringLiteral("RCopy/") +
           day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString purposeBackupFolder(const QString& programPath, QDate day, const QString& purpose) {
    // The first choice has no number; "2012-03-05-before-restore" taken gives
    // "2012-03-05-before-restore-2", then "-3", and so on until a name is free.
    const QString first = backupFolder(programPath, day) + QLatin1Char('-') + purpose;
    QString name = first;
    for (int n = 2; FileExistsByFind(name); ++n)
        name = first + QStringLiteral("-%1").arg(n);
    return name;
}

namespace {

QString purposeText(const QString& suffix) {
    // Prefix matches, so a numbered name such as "before-restore-2" gets the same text; any other
    // suffix, or none, gives an empty purpose.
    if (suffix.startsWith(QLatin1String("before-restore"))) {
        return QStringLiteral("данные перед восстановлением из копии");
    }
    if (suffix.startsWith(QLatin1String("before-upgrade"))) {
        return QStringLiteral("данные перед переходом на новый формат файлов");
    }
    return QString();
}

qint64 folderBytes(const QString& path) {
    qint64 bytes = 0;
    // Counts only the files directly in the folder, hidden ones included; subfolders are not
    // added.
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files)
        bytes += f.size();
    return bytes;
}

}  // namespace

std::vector<BackupCopy> listBackupCopies(const QString& programPath) {
    // A day folder, optionally followed by a dash and any suffix, which becomes capture 4. Hidden
    // folders such as ".2012-03-05.partial" start with a dot and never match.
    static const QRegularExpression name(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:-(.+))?$"));
    const QDir root(withTrailingSlash(programPath) + QStringLiteral("RCopy"));
    std::vector<BackupCopy> copies;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = name.match(entry);
        if (!m.hasMatch()) continue;
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // A name that fits the pattern but is no real day, such as "2012-02-30", is skipped.
        if (!day.isValid()) continue;
        BackupCopy c;
        c.path = root.filePath(entry);
        c.name = entry;
        c.date = day;
        c.purpose = purposeText(m.captured(4));
        c.bytes = folderBytes(c.path);
        copies.push_back(c);
    }
    std::sort(copies.begin(), copies.end(), [](const BackupCopy& a, const BackupCopy& b) {
        // Within one day, names sort descending, so "2012-03-05-before-restore" comes before
        // "2012-03-05".
        return a.date != b.date ? a.date > b.date : a.name > b.name;
    });
    return copies;
}

std::vector<BackupCopy> copiesToThin(const std::vector<BackupCopy>& copies, const QString& keep) {
    std::vector<BackupCopy> gone;
    QSet<int> monthsKept;
    for (size_t i = 0; i < copies.size(); ++i) {
        const BackupCopy& c = copies[i];
        // One number per calendar month, e.g. March 2012 gives 2012*12+3 = 24147.
        const int month = c.date.year() * 12 + c.date.month();
        // Because `copies` is newest first, the first copy seen for a month is its newest; later
        // ones of that month see it already in the set.
        const bool newestOfMonth = !monthsKept.contains(month);
        monthsKept.insert(month);
        // The first kKeepNewestCopies entries are kept whatever their month, yet they still mark
        // their months as kept, so an older copy of such a month can be thinned.
        if (static_cast<int>(i) < kKeepNewestCopies || newestOfMonth) continue;
        // Paths are compared in cleaned absolute form, so "RCopy/x/" and "RCopy/x" count as the
        // same copy.
        if (QDir::cleanPath(QFileInfo(c.path).absoluteFilePath()) ==
            QDir::cleanPath(QFileInfo(keep).absoluteFilePath())) {
            continue;
        }
        gone.push_back(c);
    }
    return gone;
}

QStringList thinBackupCopies(const QString& programPath, const QString& soundCopy) {
    QStringList removed;
    const std::vector<BackupCopy> copies = listBackupCopies(programPath);
    const std::vector<BackupCopy> gone = copiesToThin(copies, soundCopy);
    if (gone.empty()) return removed;
    // Only a copy that is itself whole may stand in for the others.
    if (!checkDataFolder(withTrailingSlash(soundCopy)).empty()) return removed;
    for (const BackupCopy& c : gone) {
        // Renamed out of the list first, so that a half-removed copy is
        // never offered for a restore.
        const QString doomed = QFileInfo(c.path).absolutePath() + QStringLiteral("/.") + c.name +
                               QStringLiteral(".removing");
        // A copy that cannot be renamed is left in place and missing from the returned names.
        if (!renamePath(c.path, doomed)) continue;
        QDir(doomed).removeRecursively();
        removed << c.name;
    }
    return removed;
}

const QStringList& backupTextFiles() {
    static const QStringList names = {QStringLiteral("nac.adb"), QStringLiteral("mem.lst"),
                                      QStringLiteral("memout.lst"), QStringLiteral("countout.txt")};
    return names;
}

Status makeBackupCopy(const Database& db, const QString& dataPath, const QString& target) {
    const QString base = withTrailingSlash(dataPath);
    const QFileInfo where(target);
    const QString parent = where.absolutePath();
    if (!QDir().mkpath(parent)) {
        return Status::error(QStringLiteral("Не удалось создать папку \"%1\"").arg(parent));
    }
    // The copies hold what the data folder holds: their owner's alone.
    restrictToOwner(parent);
    if (where.exists() && !where.isDir()) {
        return Status::error(
            QStringLiteral("На месте папки копии \"%1\" находится файл").arg(target));
    }
    // Hidden, so that an unfinished copy is never taken for one. Those that
    // a crash left behind go now.
    QDir folder(parent);
    // Leftovers from a crashed copy, a crashed swap or a crashed thinning; all of them are hidden
    // and none matches listBackupCopies' names.
    for (const QString& name :
         folder.entryList({QStringLiteral(".*.partial"), QStringLiteral(".*.partial.old"),
                           QStringLiteral(".*.removing")},
                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDir(folder.filePath(name)).removeRecursively();
    }
    // E.g. target "RCopy/2012-03-05" builds in "RCopy/.2012-03-05.partial".
    const QString partial =
        parent + QStringLiteral("/.") + where.fileName() + QStringLiteral(".partial");
    if (!QDir().mkpath(partial)) {
        return Status::error(QStringLiteral("Не удалось создать папку \"%1\"").arg(partial));
    }
    auto failed = [&](const Status& why) {
        QDir(partial).removeRecursively();
        return why;
    };
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& sc = schemaOf(static_cast<TableId>(i));
        // Tables that are not stored have no file to copy.
        if (!sc.stored()) continue;
        const QString from = base + sc.fileName;
        // The tips file is optional; the main tables were all loaded.
        if (i >= kMainTableCount && !QFileInfo::exists(from)) continue;
        Status st = db.copyTableFile(from, partial + QLatin1Char('/') + sc.fileName);
        if (!st) return failed(st);
    }
    for (const QString& name : backupTextFiles()) {
        if (!QFileInfo::exists(base + name)) continue;
        QString error;
        if (!CopyFileStream(base + name, partial + QLatin1Char('/') + name, &error)) {
            return failed(Status::error(error));
        }
    }
    // The files are synced before the rename so the copy is never put in place with their contents
    // still unwritten; syncing the parent afterwards makes the rename itself last.
    syncDirectory(partial);
    Status st = putInPlace(partial, target);
    if (!st) return failed(st);
    syncDirectory(parent);
    return Status::ok();
}

bool RunRCopy(Database& db, UserInteraction& ui, Options& options, QDate today,
              const QString& programPath, bool manual) {
    if (db.DBLoadError()) return false;
    if (!manual) {
        if (!options.cbRCopy) return false;
        // With no valid last date, the first automatic copy is made at once. With seRCopy 7 and
        // the last copy on the 1st, the 7th gives 6 days and is skipped, the 8th gives 7 and
        // copies.
        if (options.lastRCopyDate.isValid() &&
            options.lastRCopyDate.daysTo(today) < options.seRCopy) {
            return false;
        }
    }
    options.lastRCopyDate = today;
    const QString target = backupFolder(programPath, today);
    Status st = makeBackupCopy(db, DataPath(programPath), target);
    if (!st) {
        // The detailed cause goes only to the log; the person sees the short message.
        qWarning("%s", qUtf8Printable(st.message()));
        ui.message(QStringLiteral("Не удалось создать резервную копию базы!"),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    ui.message(
        QStringLiteral("Создана резервная копия базы.\r\nКопия находится в папке: ") + target,
        QStringLiteral("Информация"), MessageKind::Information);
    // The copy just made is passed as the sound one; the names it removes are not reported.
    thinBackupCopies(programPath, target);
    return true;
}

}  // namespace velmara
