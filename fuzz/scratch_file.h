// SPDX-License-Identifier: GPL-3.0-or-later
// A file for the targets that read the program's files from disk: one per
// fuzzing process, in memory (/dev/shm) where there is one, because the
// program's writes flush every file to disk.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace velmara::fuzz {

inline QString scratchPath(const char* name) {
    const QString dir =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/velmara-fuzz-%2-%3")
        .arg(dir)
        .arg(::getpid())
        .arg(QLatin1String(name));
}

inline void writeScratch(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::abort();  // the machine, not the code under test
    }
}

}  // namespace velmara::fuzz
