// SPDX-License-Identifier: GPL-3.0-or-later
// Where a downloaded installer is kept, so that a download can never touch
// the program's own files or its data: a folder of its own (the user's
// cache folder, "~/.cache/velmara/updates", readable by the owner only),
// which must be neither the program's folder nor inside the data folder,
// and a name there that no existing file has ("velmara-update-<name>", then
// "velmara-update-2-<name>", …), taken atomically, never over a file.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace velmara {

struct NetworkSettings;

// The folder (ending in '/'), made when missing; empty, with `error` for the
// person, when it cannot be made or lies where downloads must not go.
QString updateDownloadFolder(const NetworkSettings& settings, const QString& programPath,
                             QString* error);

// Gives the whole download `part` (a file in `folder`) its lasting name
// there, "velmara-update-" + `name` or a numbered variant when that exists;
// the path, or empty with `error`. The file is synced to disk first.
QString keepDownload(QFile& part, const QString& folder, const QString& name, QString* error);

// True when the SHA-256 `digest` (32 bytes) is the one written as 64 hex
// digits in `hex` (any letter case).
bool digestMatches(const QByteArray& digest, const QString& hex);

}  // namespace velmara
