// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/reference_books.h"

#include "store/cascade.h"
#include "store/record_codes.h"

#include <set>

#include "common/interaction.h"
#include "ledger/records.h"
#include "store/database.h"

namespace velmara {

// The name that marks a category's fixed subcategory. isNotSpecified and SetNoDetectUnCat
// recognise such subcategories only by this exact text, not by any flag.
const QString kNotSpecified = QStringLiteral("<не указано>");

namespace {

// Looks the record up by Code and reads its colour field as a number. Returns nullopt when no code
// is given, no record has that code or the field is empty. The int is cast to uint32_t, the same
// value chooseCategoryColor writes back with static_cast<int>.
std::optional<uint32_t> colorOf(Table& t, std::optional<int32_t> code, int colorField) {
    auto r = code ? t.findCode(*code) : std::nullopt;
    if (!r) return std::nullopt;
    auto c = t.intValue(*r, colorField);
    if (!c) return std::nullopt;
    return static_cast<uint32_t>(*c);
}

// A new record with the next Code of its table and the given values; the
// caller's operation commits.
Row insertWithNextCode(Operation& op, TableId id, FieldValues values) {
    return createRecord(op, id, values);
}

// A new subcategory of the category in row `cat`, in the category's colour.
Row insertSubcategory(Operation& op, Row cat, const QString& name) {
    // The subcategory points at its category through the category's Code and copies the category's
    // current Color value, which is empty when the category has none. Without a name, only these
    // two fields are set.
    Table& c = op.db().tbCat();
    FieldValues values = {{F::UnCat::Cat, c.value(cat, F::Cat::Code)},
                          {F::UnCat::Color, c.value(cat, F::Cat::Color)}};
    if (!name.isEmpty()) values.push_back({F::UnCat::Name, name});
    return insertWithNextCode(op, TableId::UnCat, std::move(values));
}

// Renames inside its own operation, and the description is built from the old name before it
// changes. A FieldError from setValue (a name too long for the field) skips the commit, is shown
// as an error box and yields false. Other exceptions pass to the caller.
bool rename(Database& db, UserInteraction& ui, Table& t, Row r, int field, const QString& name) {
    try {
        Database::Operation op(db);
        op.describe(QStringLiteral("переименование «%1» в «%2»").arg(t.text(r, field), name));
        t.setValue(op, r, field, name);
        op.commit();
    } catch (const FieldError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

// Exact text comparison, so letter case and spaces count.
bool isNotSpecified(Table& unCat, Row r) {
    return unCat.text(r, F::UnCat::Name) == kNotSpecified;
}

// A cancelled prompt gives nullopt here. An empty answer is passed on, and firstCodeBeginningWith
// returns nullopt for it too.
std::optional<int32_t> find(UserInteraction& ui, Table& t, const std::vector<Row>& shown, int field,
                            const QString& label) {
    auto text = ui.prompt(QStringLiteral("Поиск"), label, QString());
    if (!text) return std::nullopt;
    return firstCodeBeginningWith(t, shown, field, *text);
}

}  // namespace

// The filter has a single condition: UnCat.Cat equal to the given category Code.
CompiledFilter subcategoriesOf(int32_t categoryCode) {
    return allOf({fieldIs(schemaOf(TableId::UnCat), F::UnCat::Cat, categoryCode)});
}

std::optional<uint32_t> categoryColor(Database& db, std::optional<int32_t> categoryCode) {
    return colorOf(db.tbCat(), categoryCode, F::Cat::Color);
}

std::optional<uint32_t> incomeSourceColor(Database& db, std::optional<int32_t> sourceCode) {
    return colorOf(db.tbInData(), sourceCode, F::InData::Color);
}

// Creates the category with no values besides its Code, then its subcategory, and commits both
// together. So a category never reaches the files without its "<не указано>". The Code is read
// from the new row before the commit.
int32_t addCategory(Database& db) {
    Database::Operation op(db);
    op.describe(QStringLiteral("новая категория расходов"));
    const Row r = insertWithNextCode(op, TableId::Cat, {});
    const int32_t code = db.tbCat().intOr(r, F::Cat::Code, 0);
    // Made before the category has a colour: it starts without one.
    insertSubcategory(op, r, kNotSpecified);
    op.commit();
    return code;
}

// The owner is looked up before any operation starts, so an absent or unknown code creates
// nothing. The new subcategory gets no name and takes the category's colour.
std::optional<int32_t> addSubcategory(Database& db, std::optional<int32_t> categoryCode) {
    auto owner = categoryCode ? db.tbCat().findCode(*categoryCode) : std::nullopt;
    if (!owner) return std::nullopt;
    Database::Operation op(db);
    op.describe(QStringLiteral("новая подкатегория категории «%1»")
                    .arg(db.tbCat().text(*owner, F::Cat::Name)));
    const Row r = insertSubcategory(op, *owner, QString());
    const int32_t code = db.tbUnCat().intOr(r, F::UnCat::Code, 0);
    op.commit();
    return code;
}

int32_t addIncomeSource(Database& db) {
    Database::Operation op(db);
    op.describe(QStringLiteral("новый источник дохода"));
    const Row r = insertWithNextCode(op, TableId::InData, {});
    const int32_t code = db.tbInData().intOr(r, F::InData::Code, 0);
    op.commit();
    return code;
}

bool renameCategory(Database& db, UserInteraction& ui, Row r, const QString& name) {
    return rename(db, ui, db.tbCat(), r, F::Cat::Name, name);
}

// Only the name decides: every subcategory except a "<не указано>" one may be edited.
bool subcategoryEditable(Database& db, Row r) {
    return !isNotSpecified(db.tbUnCat(), r);
}

// The check runs before any operation, so a refused rename changes nothing and shows an
// information box rather than an error.
bool renameSubcategory(Database& db, UserInteraction& ui, Row r, const QString& name) {
    if (!subcategoryEditable(db, r)) {
        ui.message(QStringLiteral("Данную подкатегорию нельзя редактировать!"),
                   QStringLiteral("Информация"), MessageKind::Information);
        return false;
    }
    return rename(db, ui, db.tbUnCat(), r, F::UnCat::Name, name);
}

bool renameIncomeSource(Database& db, UserInteraction& ui, Row r, const QString& name) {
    return rename(db, ui, db.tbInData(), r, F::InData::Name, name);
}

// The category must exist before the dialog opens. After it closes, the category's Color (just
// chosen or the one it already had) is written to every subcategory whose Cat is this code, "<не
// указано>" included. A category without a colour leaves its subcategories as they are.
void chooseCategoryColor(Database& db, UserInteraction& ui, std::optional<int32_t> categoryCode) {
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    if (!categoryCode || !cat.findCode(*categoryCode)) return;
    const int32_t code = *categoryCode;
    auto chosen = ui.chooseColor(categoryColor(db, code));
    Database::Operation op(db);
    // The dialog was modal: look the category up again.
    auto r = cat.findCode(code);
    if (!r) return;
    op.describe(QStringLiteral("цвет категории «%1»").arg(cat.text(*r, F::Cat::Name)));
    if (chosen) cat.setValue(op, *r, F::Cat::Color, static_cast<int>(*chosen));
    if (auto color = cat.intValue(*r, F::Cat::Color)) {
        for (Row sub : unCat.rowsWhere(F::UnCat::Cat, code)) {
            unCat.setValue(op, sub, F::UnCat::Color, *color);
        }
    }
    op.commit();
}

// Unlike categories, a cancelled dialog returns before any operation, and there are no dependent
// records to recolour. A source deleted while the dialog was open gets no colour.
void chooseIncomeSourceColor(Database& db, UserInteraction& ui, std::optional<int32_t> sourceCode) {
    Table& src = db.tbInData();
    if (!sourceCode || !src.findCode(*sourceCode)) return;
    auto chosen = ui.chooseColor(incomeSourceColor(db, sourceCode));
    if (!chosen) return;
    Database::Operation op(db);
    if (auto now = src.findCode(*sourceCode)) {
        op.describe(
            QStringLiteral("цвет источника дохода «%1»").arg(src.text(*now, F::InData::Name)));
        src.setValue(op, *now, F::InData::Color, static_cast<int>(*chosen));
    }
    op.commit();
}

// The Code is checked before the question and again after it, because the modal question lets the
// category go in between. deleteWithOwned removes the category together with its Rash and UnCat
// records inside one operation.
bool deleteCategory(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    if (!code || !db.tbCat().findCode(*code)) return false;
    if (!ui.question(QStringLiteral("Удаление категории повлечет удаление \r\nвсей информации "
                                    "связанной с ней!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    if (!db.tbCat().findCode(*code)) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление категории «%1» с ее расходами")
                    .arg(db.tbCat().text(*db.tbCat().findCode(*code), F::Cat::Name)));
    // The money of these expenses stays spent: no balance changes.
    deleteWithOwned(op, TableId::Cat, *code, {{TableId::Rash}, {TableId::UnCat}});
    op.commit();
    // After the commit, the category table's file is also written, except when DBLoadError is set.
    // A failed write throws StoreError although the deletion is already committed.
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::Cat);
        if (!st) throw StoreError(st.message());
    }
    return true;
}

// With askFirst false the question is skipped, and the "<не указано>" refusal still applies after
// the fresh lookup.
bool deleteSubcategory(Database& db, UserInteraction& ui, std::optional<int32_t> code,
                       bool askFirst) {
    Table& unCat = db.tbUnCat();
    auto r = code ? unCat.findCode(*code) : std::nullopt;
    if (!r) return false;
    // The question comes first, for "<не указано>" too; that one is then
    // refused.
    if (askFirst && !ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) {
        return false;
    }
    r = unCat.findCode(*code);
    if (!r) return false;
    if (isNotSpecified(unCat, *r)) {
        ui.message(QStringLiteral("Данную подкатегорию нельзя удалить!"),
                   QStringLiteral("Информация"), MessageKind::Information);
        return false;
    }
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление подкатегории «%1»")
                    .arg(unCat.text(*unCat.findCode(*code), F::UnCat::Name)));
    // Its expenses stay in the category, without a subcategory.
    deleteWithOwned(op, TableId::UnCat, *code, {{TableId::Rash, OwnedRecords::Action::Clear}});
    op.commit();
    return true;
}

// Uses the same two lookups as deleteCategory. Here each owned InList record goes through
// deleteIncomeRecord inside the operation, so its account's balance moves back before the record
// goes. Then the InData file is written unless DBLoadError is set, and StoreError is thrown on
// failure after the commit.
bool deleteIncomeSource(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    if (!code || !db.tbInData().findCode(*code)) return false;
    if (!ui.question(QStringLiteral("Удаление данного источника дохода повлечет удаление \r\nвсей "
                                    "информации связанной с ним!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    if (!db.tbInData().findCode(*code)) return false;
    Database::Operation op(db);
    op.describe(QStringLiteral("удаление источника дохода «%1» с его доходами")
                    .arg(db.tbInData().text(*db.tbInData().findCode(*code), F::InData::Name)));
    // Each income goes by its own rule: its sum leaves its account.
    deleteWithOwned(op, TableId::InData, *code,
                    {{TableId::InList, OwnedRecords::Action::Rule, deleteIncomeRecord}});
    op.commit();
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::InData);
        if (!st) throw StoreError(st.message());
    }
    return true;
}

std::optional<int32_t> findCategory(Database& db, UserInteraction& ui,
                                    const std::vector<Row>& shown) {
    return find(ui, db.tbCat(), shown, F::Cat::Name,
                QStringLiteral("Поиск наименования категории:"));
}

std::optional<int32_t> findSubcategory(Database& db, UserInteraction& ui,
                                       const std::vector<Row>& shown) {
    return find(ui, db.tbUnCat(), shown, F::UnCat::Name,
                QStringLiteral("Поиск наименования подкатегории:"));
}

std::optional<int32_t> findIncomeSource(Database& db, UserInteraction& ui,
                                        const std::vector<Row>& shown) {
    return find(ui, db.tbInData(), shown, F::InData::Name,
                QStringLiteral("Поиск наименования дохода:"));
}

// Turns a failed Status into a StoreError carrying its message; on success it returns silently.
void saveBook(Database& db, TableId book) {
    Status st = db.saveTable(book);
    if (!st) throw StoreError(st.message());
}

// Acts only when the table has more than 4 live records and at most one "<не указано>"; otherwise
// it returns before opening an operation. Example: 6 subcategories, one "<не указано>" under
// category 3, categories 1 to 4. Categories 1, 2 and 4 each get one, and 3 keeps its own. With
// none at all, every category gets one.
void SetNoDetectUnCat(Database& db, QDate) {
    Table& unCat = db.tbUnCat();
    Table& cat = db.tbCat();
    if (unCat.liveCount() <= 4) return;
    // Cat codes of the "<не указано>" subcategories, read as 0 when the field is empty.
    std::set<int> owners;  // categories that have their "<не указано>"
    int notSpecified = 0;
    for (Row r : unCat.allRows()) {
        if (!isNotSpecified(unCat, r)) continue;
        owners.insert(unCat.intOr(r, F::UnCat::Cat, 0));
        ++notSpecified;
    }
    if (notSpecified > 1) return;
    Database::Operation op(db);
    // The program's own mending at start, not a change the person made.
    op.keepOutOfHistory();
    for (Row c : cat.allRows()) {
        // A category that already has one keeps just that one.
        if (owners.count(cat.intOr(c, F::Cat::Code, 0))) continue;
        insertSubcategory(op, c, kNotSpecified);
    }
    op.commit();
}

}  // namespace velmara
