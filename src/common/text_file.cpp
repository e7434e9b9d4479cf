// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_file.h"

#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmara {

std::optional<QStringList> readTextLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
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
    int fd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {
// The permissions a file written anew gets: those of the file it replaces,
// or, for a new file in a folder that only its owner may enter (the data
// folder), its owner's alone.
void keepPrivacy(QFile& f, const QString& path, bool isNew) {
    struct stat st {};
    if (!isNew && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        ::fchmod(f.handle(), st.st_mode & 07777);
        return;
    }
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) == 0 &&
        (st.st_mode & 077) == 0) {
        ::fchmod(f.handle(), 0600);
    }
}
}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = f.errorString();
        return false;
    }
    keepPrivacy(f, path, false);
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        if (error) *error = f.errorString();
        f.close();
        QFile::remove(tmp);
        return false;
    }
    f.close();
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tmp);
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

bool appendTextLines(const QString& path, const QStringList& lines, QString* error) {
    QFile f(path);
    const bool isNew = !QFileInfo::exists(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (isNew) keepPrivacy(f, path, true);
    const QByteArray bytes =
        f.size() == 0 ? withMarkIfNeeded(lines, joinCrLf(lines)) : joinCrLf(lines);
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace velmara
