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

#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;

extern const QString kNotSpecified;  // "<не указано>"

// The current category changed: the subcategory table shows its
// subcategories ("cat=" + code). Returns the category's colour (nullopt when
// it has none or no category is current), for the colour panel.
std::optional<uint32_t> categoryChanged(Database& db, bool reportRun);
std::optional<uint32_t> incomeSourceColor(Database& db);

// A new category with the next code, its "<не указано>" subcategory, the
// subcategory list showing it, the new category current.
Row addCategory(Database& db, QDate today);
// A new subcategory of the current category (nothing without one).
std::optional<Row> addSubcategory(Database& db, QDate today);
Row addIncomeSource(Database& db, QDate today);

// Names typed into the grids. A "<не указано>" subcategory cannot be
// renamed: "Данную подкатегорию нельзя редактировать!". A name longer than
// the field is refused with a message. Returns whether the name was taken.
bool renameCategory(Database& db, UserInteraction& ui, Row r, const QString& name);
bool renameSubcategory(Database& db, UserInteraction& ui, Row r, const QString& name);
bool renameIncomeSource(Database& db, UserInteraction& ui, Row r, const QString& name);
// Whether a subcategory may be edited by the person.
bool subcategoryEditable(Database& db, Row r);

// The colour dialog for the current category; the chosen colour is spread to
// all its subcategories (also when the dialog was closed without choosing),
// and the same subcategory stays current.
void chooseCategoryColor(Database& db, UserInteraction& ui);
void chooseIncomeSourceColor(Database& db, UserInteraction& ui);

// Deleting with the rules above; each asks first and returns false on No.
// The subcategory's navigator asks "Удалить запись?" before (askFirst); a
// "<не указано>" subcategory is refused without asking.
bool deleteCategory(Database& db, UserInteraction& ui, bool reportRun, Row r);
bool deleteSubcategory(Database& db, UserInteraction& ui, Row r, bool askFirst);
bool deleteIncomeSource(Database& db, UserInteraction& ui, Row r);

// Finding by the first letters of a name (the prompts of the three boxes).
bool findCategory(Database& db, UserInteraction& ui);
bool findSubcategory(Database& db, UserInteraction& ui);
bool findIncomeSource(Database& db, UserInteraction& ui);

// Save-and-refresh buttons: the table's file written whole, the end shown.
void saveBook(Database& db, TableId book);

// Orders: "Code" or "Name".
void sortBook(Database& db, TableId book, const QString& field);

// SetNoDetectUnCat: when the subcategory table holds more than 4 records
// but at most one "<не указано>", every category that has none gets its
// "<не указано>" subcategory (a repair of data from before the rule); the
// category that already has one keeps just that one.
void SetNoDetectUnCat(Database& db, QDate today);

}  // namespace velmara
