// SPDX-License-Identifier: GPL-3.0-or-later
// Where the help pages are and which file a help button opens.
//
// The pages are delivered with the program, in the folder "help/" beside it.
// The data may live elsewhere (an installed program keeps it in the person's
// own folder, VELMARA_HOME), so the folder is looked for first in the
// program's folder (ProgramPath) and then beside the executable.
#pragma once

#include <QString>
#include <QUrl>

namespace velmara {

// The help folder, ending in '/': the first of programPath + "help/" and
// the executable's folder + "/help/" that holds "index.html"; when neither
// does, programPath + "help/" (the place the missing pages are reported for).
QString helpFolder(const QString& programPath);

// The page that help button `hlpIndex` opens, relative to the help folder:
// "N.htm" for N, and "3.htm#dolg" for the debtor list (help::Debtors).
QString helpTarget(int hlpIndex);

// The address of `target` ("3.htm#dolg", "index.html") in `folder`.
QUrl helpUrl(const QString& folder, const QString& target);

}  // namespace velmara
