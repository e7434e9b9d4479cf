// Backup copies of the data folder into dated folders under RCopy/.
#pragma once

#include <QDate>
#include <QString>

namespace velmara {

class Database;
class UserInteraction;
struct Options;

// The folder of a day's copy: ProgramPath + "RCopy/2012-03-05".
QString backupFolder(const QString& programPath, QDate day);

// RunRCopy: copies every file of the data folder into today's copy folder
// when the rules say so: never while DBLoadError is set; without `manual`
// only with automatic copies on (cbRCopy) and at least seRCopy days since the
// last copy. Sets the last-copy date to today and reports the result to the
// person. Returns true when a copy was made.
bool RunRCopy(Database& db, UserInteraction& ui, Options& options, QDate today,
              const QString& programPath, bool manual);

}  // namespace velmara
