// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-cli: the reports, the list exports and the check of a data folder
// on the command line, for people who script their accounts.
//
// It only reads: the tables are loaded read-only (Database::loadAllReadOnly),
// so it can run while the program has the same folder open and never
// changes a file there; it reads files of both formats (with and without
// page checksums) and converts none. Its report texts are the very lines the
// report page shows, made by the same computation.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace velmara {

// Exit statuses of velmara-cli.
enum CliStatus : int {
    kCliOk = 0,
    kCliFailed = 1,    // the data folder could not be loaded, a file not written, damage found
    kCliBadUsage = 2,  // an unknown command or title, a missing or bad parameter
};

// Runs the command `args` (without the program's name). `out` gets the
// result, `err` the messages, both as UTF-8. `defaultHome` is the program's
// folder used when no --home is given.
int runCli(const QStringList& args, QIODevice& out, QIODevice& err, const QString& defaultHome);

// The program's folder as the program would find it: VELMARA_HOME when set;
// else the executable's folder when it holds a data folder; else the folder
// an installed program keeps its data in (the launcher's
// $XDG_DATA_HOME/velmara).
QString cliDefaultHome();

// The text of --help.
QString cliUsage();

}  // namespace velmara
