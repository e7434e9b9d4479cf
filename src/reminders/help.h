// SPDX-License-Identifier: GPL-3.0-or-later
// Where the help pages are and which file a help button opens.
//
// The pages are delivered with the program, in the folder "help/" beside it
// in a build folder, and in share/velmara/help/ when it is installed. The
// data may live elsewhere (an installed program keeps it in the person's own
// folder, VELMARA_HOME), so the folder is looked for first in the program's
// folder (ProgramPath), then beside the executable, then in the installed
// place.
#pragma once

#include <QString>
#include <QUrl>

namespace velmara {

// The help folder, ending in '/': the first of programPath + "help/",
// executableDir + "/help/" and the installed share/velmara/help/ (found from
// executableDir) that holds "index.html"; when none does, programPath +
// "help/" (the place the missing pages are reported for).
QString helpFolder(const QString& programPath, const QString& executableDir);
// The same for the running program's executable.
QString helpFolder(const QString& programPath);

// The page that help button `hlpIndex` opens, relative to the help folder:
// "N.htm" for N, and "3.htm#dolg" for the debtor list (help::Debtors).
QString helpTarget(int hlpIndex);

// The address of `target` ("3.htm#dolg", "index.html") in `folder`.
QUrl helpUrl(const QString& folder, const QString& target);

}  // namespace velmara
