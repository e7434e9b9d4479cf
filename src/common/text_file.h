// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the program's small line files (nac.adb, mem.lst,
// memout.lst, countout.txt, lastval.txt and the like).
//
// Files are written as UTF-8 without a byte-order mark, every line ended by
// CR LF. A write replaces the file atomically: the new text goes to a
// temporary file beside it, is flushed to disk and then renamed over the old
// one, so a crash leaves either the old or the new file, never half of one.
// Reading accepts UTF-8 (with or without a byte-order mark) and falls back to
// Windows-1251 for files written by older tools; both CR LF and LF end lines.
//
// Only regular files are read or written. A named pipe, a device or a folder
// in the place of one of these files is refused with a message instead of
// being waited on for ever (a pipe without a writer) or replaced; a write
// never renames a file over anything but a regular file. Messages give the
// reason in Russian (common/failure_text.h).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmara {

// The lines of the file, without line ends; nullopt (and `error` filled) when
// it cannot be read. A final line end does not make an extra empty line.
std::optional<QStringList> readTextLines(const QString& path, QString* error = nullptr);

// The lines of a file's bytes, decoded and split as readTextLines does.
QStringList textLines(const QByteArray& bytes);

// The bytes of a regular file; nullopt (and `error` filled) when it is not
// one or cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, QString* error = nullptr);

// Whether something that is not a regular file (a pipe, a device, a folder,
// a symbolic link that leads to none of these or nowhere) stands at `path`;
// a missing path is not.
bool isNonRegularFile(const QString& path);
// Where a write of `path` goes: the file a symbolic link leads to, or `path`.
QString writeTarget(const QString& path);

// Writes the lines; false (and `error` filled) when the file cannot be written.
bool writeTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// Appends lines to the end of the file (creating it), flushing to disk;
// false (and `error` filled) when they could not be appended whole.
// appendFileBytes does the same with bytes as they are.
bool appendFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
bool appendTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// Writes bytes to `path` through a temporary file and a rename, with fsync of
// the file and of its folder. A symbolic link keeps leading to the new file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// fsync of a folder, so that a rename inside it survives a power cut.
void syncDirectory(const QString& dirPath);

}  // namespace velmara
