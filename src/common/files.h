// SPDX-License-Identifier: GPL-3.0-or-later
// The program's folder and the two file helpers the rest of the program uses.
#pragma once

#include <QString>

namespace velmara {

// The program's folder with a trailing '/': the folder named by the
// environment variable VELMARA_HOME when it is set and not empty, otherwise
// the folder of the executable. Needs a QCoreApplication for the latter.
QString ProgramPath();
// The data folder: ProgramPath() + "base/".
QString DataPath(const QString& programPath);

// Makes sure `path` ends in exactly one '/'.
QString withTrailingSlash(QString path);

// True when a directory search for exactly that path finds an entry (file,
// folder or anything else). Never fails.
bool FileExistsByFind(const QString& path);

// How a copy went, for callers that want to know more than yes or no.
struct CopyStats {
    int reads = 0;     // read calls, the last one returning nothing
    qint64 bytes = 0;  // bytes written to the target
};

// Copies `source` to `target` in chunks of up to 65,535 bytes, replacing the
// target. The source is opened for reading only, so other programs may keep
// it open. Returns false with `error` filled when either file cannot be
// opened or created, or when a read or write fails; a partly written target
// stays as written.
bool CopyFileStream(const QString& source, const QString& target, QString* error = nullptr,
                    CopyStats* stats = nullptr);

// The family's money and the mail password live in the data folder and the
// backup copies: the folder `path` is made readable by its owner only (0700)
// and so is every plain file directly in it (0600). Links and what other
// users own are left alone. Errors are ignored: the permissions are a
// safeguard, not something the program depends on.
void restrictToOwner(const QString& path);

}  // namespace velmara
