// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "backup/backup.h"
#include "common/failure_text.h"
#include "common/files.h"
#include "common/interaction.h"
#include "common/text_file.h"
#include "store/database.h"
#include "store/folder_check.h"

namespace velmara {

namespace {

// Beside the data folder: the copy being prepared, the prepared copy, and
// the replaced data between the two renames of a file system that cannot
// swap two folders in one.
const QString kStaging = QStringLiteral(".base.restoring.partial");
const QString kStaged = QStringLiteral(".base.restoring");
const QString kReplaced = QStringLiteral(".base.replaced");
// In the prepared copy until it has become the data folder and the
// replaced data are safe under RCopy/.
const QString kMarker = QStringLiteral(".restored-from-copy");

QString beside(const QString& programPath, const QString& name) {
    return withTrailingSlash(programPath) + name;
}

QString dataFolder(const QString& programPath) {
    QString base = DataPath(programPath);
    base.chop(1);
    return base;
}

bool renamePath(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool exchangePaths(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                       QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
}

// Puts replaced data, whole, under RCopy/ as a copy of its own; where they
// are when that is not possible.
QString keepReplaced(const QString& programPath, const QString& from, QDate today) {
    const QString root = beside(programPath, QStringLiteral("RCopy"));
    QDir().mkpath(root);
    const QString target =
        purposeBackupFolder(programPath, today, QStringLiteral("before-restore"));
    if (!renamePath(from, target)) return from;
    syncDirectory(root);
    syncDirectory(programPath);
    return target;
}

Status prepareCopy(const QString& copyPath, const QString& staging) {
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        return Status::error(
            QStringLiteral("Не удалось создать папку \"%1\": %2").arg(staging, lastOsErrorText()));
    }
    const QFileInfoList files = QDir(copyPath).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : files) {
        QString error;
        if (!CopyFileStream(f.absoluteFilePath(), staging + QLatin1Char('/') + f.fileName(),
                            &error)) {
            return Status::error(error);
        }
    }
    QString error;
    if (!writeFileAtomically(staging + QLatin1Char('/') + kMarker, QByteArray(), &error)) {
        return Status::error(error);
    }
    syncDirectory(staging);
    return Status::ok();
}

}  // namespace

Status restoreBackupCopy(Database& db, const QString& programPath, const QString& copyPath,
                         QDate today, QString* savedAs, const RestoreStep& reached) {
    auto step = [&](const char* name) {
        if (reached) reached(name);
    };
    const QString name = QFileInfo(copyPath).fileName();
    const std::vector<CheckFinding> findings = checkDataFolder(withTrailingSlash(copyPath));
    if (!findings.empty()) {
        QString text =
            QStringLiteral("Копия \"%1\" повреждена, данные из нее не восстановлены:").arg(name);
        const size_t shown = std::min<size_t>(findings.size(), 10);
        for (size_t i = 0; i < shown; ++i)
            text += QStringLiteral("\n") + findings[i].line();
        if (findings.size() > shown) {
            text += QStringLiteral("\n(и еще %1)").arg(findings.size() - shown);
        }
        return Status::error(text);
    }
    const QString base = dataFolder(programPath);
    const QString staging = beside(programPath, kStaging);
    const QString staged = beside(programPath, kStaged);
    // Whatever an earlier attempt left is settled first.
    finishInterruptedRestore(programPath, today);
    auto failed = [&](const QString& why) {
        QDir(staging).removeRecursively();
        return Status::error(
            QStringLiteral("Не удалось восстановить данные из копии \"%1\": %2").arg(name, why));
    };
    if (Status s = prepareCopy(copyPath, staging); !s) return failed(s.message());
    step("copied");
    if (!renamePath(staging, staged)) return failed(lastOsErrorText());
    syncDirectory(programPath);
    step("staged");

    // From here on the data folder is the copy's, or is about to be.
    db.releaseFolder();
    QString replaced;
    if (exchangePaths(staged, base)) {
        syncDirectory(programPath);
        step("swapped");
        replaced = staged;
    } else {
        const QString aside = beside(programPath, kReplaced);
        if (!renamePath(base, aside)) {
            const QString why = lastOsErrorText();
            QDir(staged).removeRecursively();
            return failed(why);
        }
        step("set aside");
        if (!renamePath(staged, base)) {
            const QString why = lastOsErrorText();
            renamePath(aside, base);
            QDir(staged).removeRecursively();
            return failed(why);
        }
        syncDirectory(programPath);
        step("moved in");
        replaced = aside;
    }
    const QString kept = keepReplaced(programPath, replaced, today);
    step("kept");
    QFile::remove(base + QLatin1Char('/') + kMarker);
    syncDirectory(base);
    if (savedAs) *savedAs = kept;
    return Status::ok();
}

bool restoreFromCopy(Database& db, UserInteraction& ui, const QString& programPath,
                     const QString& copyPath, QDate today) {
    const QString name = QFileInfo(copyPath).fileName();
    const QString caption = QStringLiteral("Восстановление из резервной копии");
    if (!ui.question(QStringLiteral("Данные программы будут заменены данными копии \"%1\".\r\n"
                                    "Текущие данные сохранятся отдельной копией.\r\nПродолжить?")
                         .arg(name),
                     caption)) {
        return false;
    }
    // Every change reached the files with its operation: nothing is pending
    // that the data put aside would lack.
    QString savedAs;
    const Status st = restoreBackupCopy(db, programPath, copyPath, today, &savedAs);
    if (!st) {
        ui.message(st.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    ui.message(QStringLiteral("Данные восстановлены из копии \"%1\".\r\nПрежние данные сохранены "
                              "в папке: %2\r\nПрограмма будет перезапущена.")
                   .arg(name, QDir::toNativeSeparators(savedAs)),
               caption, MessageKind::Information);
    return true;
}

void finishInterruptedRestore(const QString& programPath, QDate today) {
    const QString base = dataFolder(programPath);
    const QString staged = beside(programPath, kStaged);
    const QString aside = beside(programPath, kReplaced);
    QDir(beside(programPath, kStaging)).removeRecursively();
    if (!FileExistsByFind(base)) {
        // Cut between the two renames: the prepared copy goes into place;
        // with none, the replaced data go back.
        if (QFileInfo(staged).isDir()) {
            renamePath(staged, base);
        } else if (QFileInfo(aside).isDir()) {
            renamePath(aside, base);
        }
        syncDirectory(programPath);
    }
    if (QFileInfo::exists(base + QLatin1Char('/') + kMarker)) {
        // The copy is in place; the replaced data wait beside it.
        if (QFileInfo(staged).isDir()) keepReplaced(programPath, staged, today);
        if (QFileInfo(aside).isDir()) keepReplaced(programPath, aside, today);
        QFile::remove(base + QLatin1Char('/') + kMarker);
        syncDirectory(base);
    } else if (QFileInfo(staged).isDir()) {
        // Prepared but never put in place: a copy of a copy that still exists.
        QDir(staged).removeRecursively();
    }
}

}  // namespace velmara
