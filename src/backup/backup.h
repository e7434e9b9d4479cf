// SPDX-License-Identifier: GPL-3.0-or-later
// Backup copies of the data folder into dated folders under RCopy/.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "common/status.h"

namespace velmara {

class Database;
class UserInteraction;
struct Options;

// The folder of a day's copy: ProgramPath + "RCopy/2012-03-05".
QString backupFolder(const QString& programPath, QDate day);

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
// copy. Sets the last-copy date to today and reports the result to the
// person. Returns true when a copy was made.
bool RunRCopy(Database& db, UserInteraction& ui, Options& options, QDate today,
              const QString& programPath, bool manual);

}  // namespace velmara
