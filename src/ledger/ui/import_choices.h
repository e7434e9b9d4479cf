// SPDX-License-Identifier: GPL-3.0-or-later
// The category, subcategory and income source choices of the import
// dialogs: combo boxes holding the names, with the Code as item data, in
// the order of the names.
#pragma once

#include "ledger/records.h"

class QComboBox;

namespace velmara {

class Database;

// Expense categories or income sources; with `none`, a first item "—"
// (Code 0) for "not chosen".
void fillTargetChoice(QComboBox* box, const Database& db, Ledger kind, bool none);
// The subcategories of the category `cat` ("—" first when it has none).
void fillSubcategoryChoice(QComboBox* box, const Database& db, int cat);
// Makes the item with Code `code` current (the first when none has it).
void selectCode(QComboBox* box, int code);

}  // namespace velmara
