// SPDX-License-Identifier: GPL-3.0-or-later
// The sample data the program is delivered with, and the text form of a
// table that the sample data is kept in.
//
// The sample lives in data/sample/ as one tab-separated file per table
// ("outlist.tsv" for "outlist.adb"): '#' lines are comments, the first other
// line names the fields, each further line is a record. An empty cell is an
// empty value; money and floating values use '.', dates yyyy-MM-dd, flags
// 0/1, colours #RRGGBB; "\n", "\t" and "\\" stand for a line break, a tab
// and a backslash. The files are compiled into the program, which turns them
// into table files with its own writer.
#pragma once

#include <QString>

#include "common/status.h"

namespace velmara {

class Table;

// Fills `table` from the text form. Unknown fields or values that do not
// fit their field give an error naming the line.
Status readTableText(const QString& text, Table& table);

// Creates the data folder `dataPath` (ending in '/') from the tables in
// `sourceDir` (default: the sample compiled into the program). A folder that
// already exists is left alone (returns ok, `created` false). The folder is
// built beside its final place and renamed into place only when complete.
Status createDataFolder(const QString& dataPath, bool* created = nullptr,
                        const QString& sourceDir = QStringLiteral(":/sample"));

}  // namespace velmara
