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

#include <QString>

#include <cstdint>
#include <optional>

#include "store/table.h"

namespace velmara {

struct Session;

extern const QString kNotSpecified;  // "<не указано>"

// The current category changed: the subcategory table shows its
// subcategories ("cat=" + code). Returns the category's colour (nullopt when
// it has none or no category is current), for the colour panel.
std::optional<uint32_t> categoryChanged(Session& s);
std::optional<uint32_t> incomeSourceColor(Session& s);

// A new category with the next code, its "<не указано>" subcategory, the
// subcategory list showing it, the new category current.
Row addCategory(Session& s);
// A new subcategory of the current category (nothing without one).
std::optional<Row> addSubcategory(Session& s);
Row addIncomeSource(Session& s);

// Names typed into the grids. A "<не указано>" subcategory cannot be
// renamed: "Данную подкатегорию нельзя редактировать!". A name longer than
// the field is refused with a message. Returns whether the name was taken.
bool renameCategory(Session& s, Row r, const QString& name);
bool renameSubcategory(Session& s, Row r, const QString& name);
bool renameIncomeSource(Session& s, Row r, const QString& name);
// Whether a subcategory may be edited by the person.
bool subcategoryEditable(Session& s, Row r);

// The colour dialog for the current category; the chosen colour is spread to
// all its subcategories (also when the dialog was closed without choosing),
// and the same subcategory stays current.
void chooseCategoryColor(Session& s);
void chooseIncomeSourceColor(Session& s);

// Deleting with the rules above; each asks first and returns false on No.
// The subcategory's navigator asks "Удалить запись?" before (askFirst); a
// "<не указано>" subcategory is refused without asking.
bool deleteCategory(Session& s, Row r);
bool deleteSubcategory(Session& s, Row r, bool askFirst);
bool deleteIncomeSource(Session& s, Row r);

// Finding by the first letters of a name (the prompts of the three boxes).
bool findCategory(Session& s);
bool findSubcategory(Session& s);
bool findIncomeSource(Session& s);

// Save-and-refresh buttons: the table's file written whole, the end shown.
void saveBook(Session& s, TableId book);

// Orders: "Code" or "Name".
void sortBook(Session& s, TableId book, const QString& field);

// SetNoDetectUnCat: when the subcategory table holds more than 4 records
// but at most one "<не указано>", every category that has none gets its
// "<не указано>" subcategory (a repair of data from before the rule); the
// category that already has one keeps just that one.
void SetNoDetectUnCat(Session& s);

}  // namespace velmara
