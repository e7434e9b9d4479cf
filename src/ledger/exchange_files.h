// SPDX-License-Identifier: GPL-3.0-or-later
// Export of the expense and income lists to a semicolon-separated file that
// the desktop then opens, and the import of a ready set of categories.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

#include "ledger/records.h"

namespace velmara {

class Database;
class UserInteraction;
class Formats;

// The export file of a list: ProgramPath + "rash_export.csv" or
// "dohod_export.csv".
QString exportPath(const QString& programPath, Ledger l);

// The lines of the export: the names of all fields (stored, then lookups)
// joined by "; ", then one line per record of `shown` (the list as the page
// shows it, in its order). Texts
// as they are, empty values as nothing, dates in the short date format,
// amounts with the decimal separator and no trailing zeros.
QStringList exportLines(Database& db, const Formats& formats, Ledger l,
                        const std::vector<Row>& shown);

// Writes export lines (UTF-8, CR LF) to `path`, but never over what an
// export must not replace: a file inside the data folder `dataPath` (a table
// would be lost), or anything that is not a regular file (a folder, a pipe,
// a device). A symbolic link is written through, to the file it leads to,
// only when that is a regular file outside the data folder; a new name is
// written as a new file. The file is replaced atomically. False, with the
// reason in `error` (Russian, naming the file), when it is refused or cannot
// be written.
bool writeExportFile(const QString& path, const QStringList& lines, const QString& dataPath,
                     QString* error);

// Writes the export (writeExportFile, the data folder being ProgramPath +
// "base/") and hands it to the desktop. Throws StoreError when the file is
// refused or cannot be written.
void exportList(Database& db, UserInteraction& ui, const Formats& formats,
                const QString& programPath, Ledger l, const std::vector<Row>& shown);

// One category of an import file with its subcategories.
struct ImportedCategory {
    QString name;
    QStringList subcategories;
};

// Reads the blocks of an import file: a line containing "=== " starts a
// category (its name is the text after "=== " up to " ["), the non-empty
// lines after it are its subcategories (up to " ["), an empty line ends the
// block; lines outside a block are skipped. A line of blanks only names no
// subcategory and does not end the block.
std::vector<ImportedCategory> parseCategoryImport(const QString& text);

// The import: asks, lets the person choose the file, reads it, and only then
// replaces every category and subcategory by the file's (codes from 1, each
// category with its "<не указано>"). Expense records keep their codes.
// Cancelling, a file that cannot be read (a pipe or a device among them), or
// a file without any category line changes nothing. The time grows with the
// number of categories and no faster; a progress bar shows an import that
// takes more than a second. Returns whether the categories were replaced.
bool importCategories(Database& db, UserInteraction& ui);

}  // namespace velmara
