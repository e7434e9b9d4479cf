// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "common/failure_text.h"
#include "common/text_codec.h"

namespace velmara {

namespace {

const QString kNotRegular =
    QStringLiteral("это не обычный файл (на его месте канал, устройство, папка или ссылка)");

// Opens `path` with `flags` without waiting on a named pipe and makes sure it
// is a regular file (a symbolic link to one will do); -1 (and `error`
// filled) otherwise.
int openRegular(const QString& path, int flags, QString* error, bool* created = nullptr) {
    const QByteArray p = QFile::encodeName(path);
    const bool existed = ::access(p.constData(), F_OK) == 0;
    const int fd = ::open(p.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ENXIO: a pipe that nobody reads, opened for writing.
        if (error) *error = errno == ENXIO ? kNotRegular : lastOsErrorText();
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = kNotRegular;
        ::close(fd);
        return -1;
    }
    if (created) *created = !existed;
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t w =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
    }
    return true;
}

}  // namespace

bool isNonRegularFile(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // A link that leads nowhere is not a file either.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    return !S_ISREG(st.st_mode);
}

QString writeTarget(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

std::optional<QByteArray> readRegularFile(const QString& path, QString* error) {
    const int fd = openRegular(path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (error) *error = lastOsErrorText();
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buf, got);
    }
    ::close(fd);
    return bytes;
}

std::optional<QStringList> readTextLines(const QString& path, QString* error) {
    const auto bytes = readRegularFile(path, error);
    if (!bytes) return std::nullopt;
    return textLines(*bytes);
}

QStringList textLines(const QByteArray& bytes) {
    QString text = decodeText(bytes);
    QStringList lines;
    if (text.isEmpty()) return lines;
    // Lines end in CR LF (or a lone LF). A CR that is not followed by LF is
    // part of its line, so that writing the lines back gives them unchanged.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

namespace {
QByteArray joinCrLf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}
}  // namespace

void syncDirectory(const QString& dirPath) {
    int fd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {
// The permissions a file written anew gets: those of the file it replaces,
// or, for a new file in a folder that only its owner may enter (the data
// folder), its owner's alone.
void keepPrivacy(int fd, const QString& path, bool isNew) {
    struct stat st {};
    if (!isNew && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
        return;
    }
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0 &&
        (st.st_mode & 077) == 0) {
        ::fchmod(fd, 0600);
    }
}
}  // namespace

bool writeFileAtomically(const QString& name, const QByteArray& bytes, QString* error) {
    // The rename below would replace whatever the name stands for: only a
    // regular file is replaced, and a link's file rather than the link.
    if (isNonRegularFile(name)) {
        if (error) *error = kNotRegular;
        return false;
    }
    const QString path = writeTarget(name);
    const QString tmp = path + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmp);
    ::unlink(tmpName.constData());
    const int fd =
        ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = lastOsErrorText();
        return false;
    }
    keepPrivacy(fd, path, false);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        if (error) *error = lastOsErrorText();
        ::close(fd);
        ::unlink(tmpName.constData());
        return false;
    }
    if (::close(fd) != 0) {
        if (error) *error = lastOsErrorText();
        ::unlink(tmpName.constData());
        return false;
    }
    if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = lastOsErrorText();
        ::unlink(tmpName.constData());
        return false;
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return true;
}

namespace {
// Reading drops one byte-order mark at the start of a file. A text that
// itself begins with U+FEFF (a name pasted from another program) gets a
// mark of its own in front, so that reading gives the text back whole.
QByteArray withMarkIfNeeded(const QStringList& lines, QByteArray bytes) {
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF))) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}
}  // namespace

bool writeTextLines(const QString& path, const QStringList& lines, QString* error) {
    return writeFileAtomically(path, withMarkIfNeeded(lines, joinCrLf(lines)), error);
}

namespace {

bool appendTo(const QString& path, QString* error,
              const std::function<QByteArray(bool empty)>& bytesFor) {
    bool created = false;
    const int fd = openRegular(path, O_WRONLY | O_APPEND | O_CREAT, error, &created);
    if (fd < 0) return false;
    if (created) keepPrivacy(fd, path, true);
    struct stat st;
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    const QByteArray bytes = bytesFor(empty);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        if (error) *error = lastOsErrorText();
        ::close(fd);
        return false;
    }
    ::close(fd);
    // A new file's name must survive a power cut as well as its lines.
    if (created) syncDirectory(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace

bool appendTextLines(const QString& path, const QStringList& lines, QString* error) {
    return appendTo(path, error, [&](bool empty) {
        return empty ? withMarkIfNeeded(lines, joinCrLf(lines)) : joinCrLf(lines);
    });
}

bool appendFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    return appendTo(path, error, [&](bool) { return bytes; });
}

}  // namespace velmara
