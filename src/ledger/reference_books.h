// SPDX-License-Identifier: GPL-3.0-or-later
// The reference books: expense categories, their subcategories and income
// sources.
//
// Every category owns a subcategory named "<не указано>" that can be neither
// renamed nor deleted; it is where expenses without a finer class go. A
// subcategory takes its category's colour when it is made and whenever the
// category's colour changes (the "<не указано>" ones made with a new
// category start without a colour).
//
// Deleting differs by book: a category takes its expenses with it without
// touching any balance; a subcategory leaves its expenses in the category
// with no subcategory; an income source takes its incomes with it and their
// sums leave the accounts.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "store/filter.h"
#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;

extern const QString kNotSpecified;  // "<не указано>"

// The subcategories of a category: the filter of the subcategory list.
CompiledFilter subcategoriesOf(int32_t categoryCode);

// The colour of a category or an income source (nullopt when it has none or
// there is no such record), for the colour panels.
std::optional<uint32_t> categoryColor(Database& db, std::optional<int32_t> categoryCode);
std::optional<uint32_t> incomeSourceColor(Database& db, std::optional<int32_t> sourceCode);

// A new category with the next code and its "<не указано>" subcategory.
// Returns the new category's Code.
int32_t addCategory(Database& db);
// A new subcategory of the category with that code, with the category's
// colour; nullopt (nothing made) without such a category.
std::optional<int32_t> addSubcategory(Database& db, std::optional<int32_t> categoryCode);
int32_t addIncomeSource(Database& db);

// Names typed into the grids. A "<не указано>" subcategory cannot be
// renamed: "Данную подкатегорию нельзя редактировать!". A name longer than
// the field is refused with a message. Returns whether the name was taken.
bool renameCategory(Database& db, UserInteraction& ui, Row r, const QString& name);
bool renameSubcategory(Database& db, UserInteraction& ui, Row r, const QString& name);
bool renameIncomeSource(Database& db, UserInteraction& ui, Row r, const QString& name);
// Whether a subcategory may be edited by the person.
bool subcategoryEditable(Database& db, Row r);

// The colour dialog for a category; the chosen colour is spread to all its
// subcategories (also when the dialog was closed without choosing).
void chooseCategoryColor(Database& db, UserInteraction& ui, std::optional<int32_t> categoryCode);
void chooseIncomeSourceColor(Database& db, UserInteraction& ui, std::optional<int32_t> sourceCode);

// Deleting with the rules above; each asks first and returns false on No
// (or when there is no such record). The subcategory's navigator asks
// "Удалить запись?" before (askFirst); a "<не указано>" subcategory is
// refused without asking.
bool deleteCategory(Database& db, UserInteraction& ui, std::optional<int32_t> code);
bool deleteSubcategory(Database& db, UserInteraction& ui, std::optional<int32_t> code,
                       bool askFirst);
bool deleteIncomeSource(Database& db, UserInteraction& ui, std::optional<int32_t> code);

// Finding by the first letters of a name (the prompts of the three boxes):
// the Code of the first of the shown records `shown` (in the shown order)
// whose name begins with the answer, any letter case; nullopt when the
// prompt was cancelled or left empty or nothing matches.
std::optional<int32_t> findCategory(Database& db, UserInteraction& ui,
                                    const std::vector<Row>& shown);
std::optional<int32_t> findSubcategory(Database& db, UserInteraction& ui,
                                       const std::vector<Row>& shown);
std::optional<int32_t> findIncomeSource(Database& db, UserInteraction& ui,
                                        const std::vector<Row>& shown);

// Save-and-refresh buttons: the table's file written now (commit and
// compaction).
void saveBook(Database& db, TableId book);

// SetNoDetectUnCat: when the subcategory table holds more than 4 records
// but at most one "<не указано>", every category that has none gets its
// "<не указано>" subcategory (a repair of data from before the rule); the
// category that already has one keeps just that one.
void SetNoDetectUnCat(Database& db, QDate today);

}  // namespace velmara
