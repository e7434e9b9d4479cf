// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/update_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "network/network_settings.h"

namespace velmara {

namespace {

// For a path that does not exist, canonicalFilePath is empty, so the cleaned absolute path is used
// instead. Comparisons then still work before the folder is made.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// Compares whole path parts because '/' is appended before startsWith. With folder /a/b, both /a/b
// and /a/b/c match, but /a/bc does not.
bool isInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

}  // namespace

QString updateDownloadFolder(const NetworkSettings& settings, const QString& programPath,
                             QString* error) {
    QString folder = settings.downloadFolder;
    if (folder.isEmpty()) {
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty()) {
            if (error)
                *error = QStringLiteral("Не найдена папка для временных файлов пользователя.");
            return QString();
        }
        folder = cache + QStringLiteral("/velmara/updates");
    }
    if (!QDir().mkpath(folder)) {
        if (error) {
            *error = QStringLiteral("Не удалось создать папку \"%1\".")
                         .arg(QDir::toNativeSeparators(folder));
        }
        return QString();
    }
    // Limits the folder to its owner. The result is not checked, so a failure here does not stop
    // the download.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString real = canonical(folder);
    const QString program = canonical(programPath);
    // Both sides are canonical, so a download folder reached through a symlink is judged by where
    // it really lies. The data folder is programPath with "base" appended directly.
    if (real == program || isInside(real, canonical(programPath + QStringLiteral("base")))) {
        if (error) {
            *error = QStringLiteral(
                         "Папка загрузки \"%1\" совпадает с папкой программы или ее "
                         "данных; обновление туда не загружается.")
                         .arg(QDir::toNativeSeparators(real));
        }
        return QString();
    }
    // The trailing '/' lets callers append a file name directly.
    return real + u'/';
}

QString keepDownload(QFile& part, const QString& folder, const QString& name, QString* error) {
    // Flushing QFile's buffer and then calling fsync puts the bytes on disk before any lasting
    // name can point at them.
    if (!part.flush() || ::fsync(part.handle()) != 0) {
        if (error) *error = QStringLiteral("Не удалось записать файл на диск (нет места?).");
        return QString();
    }
    // Tries velmara-update-<name>, then velmara-update-2-<name> and so on, up to 1000. For
    // example, with name setup.exe and the first two names taken, the third try gives
    // velmara-update-3-setup.exe.
    for (int n = 1; n <= 1000; ++n) {
        const QString target =
            folder + (n == 1 ? QStringLiteral("velmara-update-%1").arg(name)
                             : QStringLiteral("velmara-update-%1-%2").arg(n).arg(name));
        // A hard link takes the name only when no file has it.
        if (::link(QFile::encodeName(part.fileName()).constData(),
                   QFile::encodeName(target).constData()) == 0) {
            // Syncing the folder makes the new directory entry durable too. If the folder cannot
            // be opened, this step is skipped, since the file's own data is already synced.
            const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
            return target;
        }
        // Only EEXIST moves on to the next number; any other link error ends the search at once.
        if (errno != EEXIST) {
            if (error) {
                *error = QStringLiteral("Не удалось сохранить файл \"%1\".")
                             .arg(QDir::toNativeSeparators(target));
            }
            return QString();
        }
    }
    if (error) *error = QStringLiteral("В папке загрузки слишком много файлов обновления.");
    return QString();
}

// fromHex skips characters that are not hex, so the 32-byte size test rejects any text that does
// not decode to a full SHA-256 digest.
bool digestMatches(const QByteArray& digest, const QString& hex) {
    const QByteArray want = QByteArray::fromHex(hex.trimmed().toLatin1());
    return want.size() == 32 && digest == want;
}

}  // namespace velmara
