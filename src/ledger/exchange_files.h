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

// Writes the export (UTF-8, CR LF) and hands it to the desktop. Throws
// StoreError when the file cannot be written.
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
// Cancelling, a file that cannot be read, or a file without any category
// line changes nothing. Returns whether the categories were replaced.
bool importCategories(Database& db, UserInteraction& ui);

}  // namespace velmara
