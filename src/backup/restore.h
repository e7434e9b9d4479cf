// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a backup copy in the place of the data folder.
//
// The copy is checked first (store/folder_check.h): a damaged copy is never
// taken. Its files are then copied into a hidden folder beside the data
// folder, synced, and the finished folder is swapped with the data folder in
// one rename; the data folder as it was goes, whole, under RCopy/ as a copy
// of its own ("…-before-restore"), so that the restore itself can be undone
// from the same list. A crash at any moment leaves the old data folder or
// the restored one whole in place, and the other whole beside it:
// finishInterruptedRestore(), called at every start before the data folder
// is opened, completes or drops what the crash cut short.
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

#include "backup/backup.h"
#include "common/status.h"

namespace velmara {

class Database;
class UserInteraction;

// The choice of a copy when the start found the data damaged: the dialog
// TfmRestore ("Восстановление из резервной копии") lists the copies and
// hands back the one chosen.
struct RestoreChoice {
    QString copyPath;
};
struct RestoreRequest {
    using Result = RestoreChoice;
    static constexpr const char* dialogClass = "TfmRestore";
    std::vector<BackupCopy> copies;  // newest first
};

// Replaces the data folder of `programPath` by the copy in `copyPath`. The
// database lets go of the folder first (Database::releaseFolder): whatever
// runs over it must start anew on the restored data. On success `savedAs`
// names the copy that now holds the replaced data. On failure nothing has
// changed in the data folder; the status says why (for a damaged copy, what
// the check found). A copy that the check refuses leaves the database as it
// was.
// `reached`, when given, is called at each point where a crash could cut
// the restore short ("copied", "staged", "swapped", "set aside", "moved in",
// "kept"), for tests that stop it there.
using RestoreStep = std::function<void(const char* step)>;
Status restoreBackupCopy(Database& db, const QString& programPath, const QString& copyPath,
                         QDate today, QString* savedAs = nullptr, const RestoreStep& reached = {});

// "Восстановить из копии…" as the person runs it: asks to confirm, then
// restores (restoreBackupCopy) and tells the outcome: what the check found
// in a damaged copy, or where the replaced data were kept. True when the
// data folder was replaced: the program must then start anew over it.
bool restoreFromCopy(Database& db, UserInteraction& ui, const QString& programPath,
                     const QString& copyPath, QDate today);

// Completes a restore that a crash interrupted, or drops its unfinished
// preparations. Never removes data that exists nowhere else.
void finishInterruptedRestore(const QString& programPath, QDate today);

}  // namespace velmara
