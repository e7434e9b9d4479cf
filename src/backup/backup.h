// SPDX-License-Identifier: GPL-3.0-or-later
// Backup copies of the data folder into dated folders under RCopy/, and
// their upkeep.
//
// A copy is a folder named by its day, "2012-03-05"; copies made for a
// purpose of their own carry it after the day ("2012-03-05-before-restore",
// "2012-03-05-before-upgrade", and "-2", "-3"... when a day has more). The
// program thins the copies after each new sound copy: it keeps the newest
// kKeepNewestCopies and the newest copy of every month, and never the only
// sound one (a copy is thinned only right after a copy that the check of
// store/folder_check.h found sound).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

#include "common/status.h"

namespace velmara {

class Database;
class UserInteraction;
struct Options;

// The folder of a day's copy: ProgramPath + "RCopy/2012-03-05".
QString backupFolder(const QString& programPath, QDate day);
// A copy folder of `day` for a `purpose` ("before-restore"), with a number
// after it when that name is taken.
QString purposeBackupFolder(const QString& programPath, QDate day, const QString& purpose);

// One copy under RCopy/.
struct BackupCopy {
    QString path;     // its folder
    QString name;     // the folder's name
    QDate date;       // the day in its name
    QString purpose;  // why it was made, in Russian; empty for a regular copy
    qint64 bytes = 0;
};
// The copies in ProgramPath + "RCopy", newest first (by day, then name).
// Folders whose names are no copy's (unfinished copies among them) are left
// out.
std::vector<BackupCopy> listBackupCopies(const QString& programPath);

inline constexpr int kKeepNewestCopies = 10;
// Of `copies` (newest first), those that thinning removes: all but the
// kKeepNewestCopies newest and the newest of each month; never `keep`.
std::vector<BackupCopy> copiesToThin(const std::vector<BackupCopy>& copies, const QString& keep);
// Removes those copies of the program's folder, keeping the copy `soundCopy`
// just made; nothing unless the check finds `soundCopy` sound. Returns the
// removed copies' names.
QStringList thinBackupCopies(const QString& programPath, const QString& soundCopy);

// The program's own text files of the data folder that a copy takes along
// with the table files (when they exist).
const QStringList& backupTextFiles();

// Makes a complete copy of the data folder `dataPath` as the folder
// `target`: every table file through SQLite's online backup (each one a
// committed state, never a half-written one), and the program's text files;
// nothing else (no journals, temporary or foreign files). The copy is built
// in a hidden folder beside `target` and takes the name `target` only when
// complete, replacing a previous copy of that name; on failure the hidden
// folder is removed, a previous copy stays as it was, and the status says
// why.
Status makeBackupCopy(const Database& db, const QString& dataPath, const QString& target);

// RunRCopy: copies the data folder into today's copy folder when the rules
// say so: never while DBLoadError is set; without `manual` only with
// automatic copies on (cbRCopy) and at least seRCopy days since the last
// copy. Sets the last-copy date to today, thins the older copies and
// reports the result to the person. Returns true when a copy was made.
bool RunRCopy(Database& db, UserInteraction& ui, Options& options, QDate today,
              const QString& programPath, bool manual);

}  // namespace velmara
