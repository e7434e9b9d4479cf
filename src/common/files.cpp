// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/files.h"
#include "common/failure_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace velmara {

// Strips every trailing '/' but keeps a lone "/", then appends one: "a///" gives "a/", "/" stays
// "/", and an empty path gives "/".
QString withTrailingSlash(QString path) {
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString ProgramPath() {
    const QByteArray home = qgetenv("VELMARA_HOME");
    if (!home.isEmpty()) return withTrailingSlash(QDir(QFile::decodeName(home)).absolutePath());
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString DataPath(const QString& programPath) {
    return withTrailingSlash(programPath) + QStringLiteral("base/");
}

bool FileExistsByFind(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st;
    QByteArray p = QFile::encodeName(path);
    // A search for "dir/" names the folder itself.
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    // lstat() does not follow a symbolic link, so a link counts as found even when its target is
    // gone.
    return ::lstat(p.constData(), &st) == 0;
}

bool CopyFileStream(const QString& source, const QString& target, QString* error,
                    CopyStats* stats) {
    // Reads errno when it is called, so each call must come straight after the failing system
    // call, before anything else can change errno.
    auto fail = [&](const QString& what, const QString& path) {
        if (error) {
            *error = QStringLiteral("%1 \"%2\": %3").arg(what, path, osErrorText(errno));
        }
        return false;
    };
    // Without waiting on a named pipe; only a regular file is copied.
    int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return fail(QStringLiteral("Не удалось открыть файл"), source);
    struct stat st;
    // The check runs on the opened descriptor, so the file examined is the one that will be read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        if (error) {
            *error =
                QStringLiteral("Не удалось открыть файл \"%1\": это не обычный файл").arg(source);
        }
        return false;
    }
    int out = ::open(QFile::encodeName(target).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // close() may change errno; saving and restoring it keeps the reason open() failed for the
        // message.
        int saved = errno;
        ::close(in);
        errno = saved;
        return fail(QStringLiteral("Не удалось создать файл"), target);
    }
    constexpr size_t kChunk = 65535;
    std::vector<char> buf(kChunk);
    bool ok = true;
    for (;;) {
        // reads counts every call, including those retried after EINTR and the last one, which
        // returns 0.
        ssize_t got = ::read(in, buf.data(), kChunk);
        if (stats) ++stats->reads;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = fail(QStringLiteral("Ошибка чтения файла"), source);
            break;
        }
        if (got == 0) break;
        ssize_t done = 0;
        // write() may take less than asked, so the rest of the chunk is written in turn; a return
        // of 0 or an error other than EINTR leaves done below got, which ends the copy as a write
        // failure.
        while (done < got) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(got - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        if (stats) stats->bytes += done;
        if (done < got) {
            ok = fail(QStringLiteral("Ошибка записи файла"), target);
            break;
        }
    }
    // Runs only when the copy has succeeded so far, so a true result also means the data was
    // flushed to the disk.
    if (ok && ::fsync(out) != 0) ok = fail(QStringLiteral("Ошибка записи файла"), target);
    ::close(in);
    // A close error is reported only when nothing failed before, so the first error's text is the
    // one kept.
    if (::close(out) != 0 && ok) ok = fail(QStringLiteral("Ошибка записи файла"), target);
    return ok;
}

void restrictToOwner(const QString& path) {
    const QByteArray folder = QFile::encodeName(path);
    struct stat st {};
    // lstat(), not stat(): a link to a folder is not a folder here and is left alone, as is a
    // folder owned by another user.
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return;
    // Keeps the owner's bits and drops group and other: 0755 becomes 0700.
    if ((st.st_mode & 077) != 0) ::chmod(folder.constData(), st.st_mode & 0700);
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) {
            continue;
        }
        ::chmod(file.constData(), st.st_mode & 0700);
    }
}

}  // namespace velmara
