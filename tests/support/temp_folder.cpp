// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <stdexcept>

namespace velmara::test {

// QTemporaryDir replaces the trailing XXXXXX with random characters, so each TempFolder gets a
// folder of its own under the system temp path, and it removes that folder with its contents when
// dir_ is destroyed.
TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/velmara-test-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    // The trailing '/' lets file() and callers append a name directly, without adding a separator.
    path_ = dir_.path() + QLatin1Char('/');
}

QMap<QString, QByteArray> snapshotFolder(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDir root(folder);
    // Files plus Hidden lists dot-files too, but folders are not entries, so an empty subfolder
    // leaves no trace in the snapshot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(root.relativeFilePath(p), readFile(p));
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("write");
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace velmara::test
