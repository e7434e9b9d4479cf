// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a data folder, or of a backup copy of one, without changing
// anything in it: what `velmara-cli check` prints and what a restore looks
// at before it takes a copy.
//
// Every table file the program keeps is looked at: that it is there (the
// fourteen main tables must be), that every page's checksum matches and
// SQLite finds its structure whole (integrity_check), that it is a table of
// the program whose every value is one the program could have entered
// (store/field_rules.h), and that no two records share a Code. Across the
// tables, every reference the program keeps whole (referenceKeptWhole in
// store/schema.h) must name an existing record. The program's text files
// must be regular, readable files.
//
// What cannot be checked: the balances of the accounts. The data keep no
// opening balance, and transfers and the credit operations move balances
// without leaving a record behind, so no sum of records must equal a
// balance.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmara {

struct CheckFinding {
    QString file;  // the file in the folder, empty for the folder itself
    QString text;  // what is wrong, in Russian
    QString line() const;
};

// Findings beyond this many of one kind in one file are summed up in one
// more line, so that a ruined file does not bury the rest.
inline constexpr int kFindingsPerKind = 20;

// The findings in `dataPath` (ending in '/'); none for a sound folder.
std::vector<CheckFinding> checkDataFolder(const QString& dataPath, const QByteArray& vfs = {});

}  // namespace velmara
