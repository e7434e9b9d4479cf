#include "ledger/reference_books.h"

#include <set>

#include "common/interaction.h"
#include "ledger/records.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

const QString kNotSpecified = QStringLiteral("<не указано>");

namespace {

std::optional<uint32_t> colorOf(Table& t, int colorField) {
    auto r = t.currentRow();
    if (!r) return std::nullopt;
    auto c = t.intValue(*r, colorField);
    if (!c) return std::nullopt;
    return static_cast<uint32_t>(*c);
}

bool rename(Database& db, UserInteraction& ui, Table& t, Row r, int field, const QString& name) {
    try {
        Database::Operation op(db);
        t.setValue(r, field, name);
        op.commit();
    } catch (const FieldError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

bool isNotSpecified(Table& unCat, Row r) {
    return unCat.text(r, F::UnCat::Name) == kNotSpecified;
}

bool find(UserInteraction& ui, Table& t, int field, const QString& label) {
    auto text = ui.prompt(QStringLiteral("Поиск"), label, QString());
    if (!text || text->isEmpty()) return false;
    return t.locate(field, *text);
}

// Inserts a "<не указано>" subcategory for the category `catCode`.
void addNotSpecifiedFor(Database& db, QDate today, int catCode) {
    if (auto values = defaultValues(TableId::UnCat, db, NewRecordContext{today}, catCode)) {
        values->push_back({F::UnCat::Name, kNotSpecified});
        createRecord(db, TableId::UnCat, *values);
    }
}

}  // namespace

std::optional<uint32_t> categoryChanged(Database& db, bool reportRun) {
    if (reportRun) return std::nullopt;
    Table& cat = db.tbCat();
    auto r = cat.currentRow();
    if (r) {
        if (auto code = cat.intValue(*r, F::Cat::Code)) {
            db.tbUnCat().setFilterText(QStringLiteral("cat=%1").arg(*code));
        }
    }
    return colorOf(cat, F::Cat::Color);
}

std::optional<uint32_t> incomeSourceColor(Database& db) {
    return colorOf(db.tbInData(), F::InData::Color);
}

Row addCategory(Database& db, QDate today) {
    Database::Operation op(db);
    // The list shows every category in creation order, the new one current.
    db.tbCat().setFilterOn(false);
    db.tbCat().setSortName(QStringLiteral("Code"));
    const Row r = createRecord(db, TableId::Cat);
    const int code = db.tbCat().intOr(r, F::Cat::Code, 0);
    db.tbCat().setCurrentRow(r);
    addNotSpecifiedFor(db, today, code);
    db.tbUnCat().setFilter(QStringLiteral("cat=%1").arg(code), true);
    db.tbCat().last();
    op.commit();
    return *db.tbCat().findCode(code);
}

std::optional<Row> addSubcategory(Database& db, QDate today) {
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    auto owner = cat.currentRow();
    if (!owner) return std::nullopt;
    const int catCode = cat.intOr(*owner, F::Cat::Code, 0);
    auto values = defaultValues(TableId::UnCat, db, NewRecordContext{today}, catCode);
    if (!values) return std::nullopt;
    Database::Operation op(db);
    const Row r = createRecord(db, TableId::UnCat, *values);
    const int code = unCat.intOr(r, F::UnCat::Code, 0);
    op.commit();
    // The list shows the category's subcategories whatever it showed before,
    // so that the new one is visible and current.
    unCat.setSortName(QStringLiteral("Code"));
    unCat.setFilter(QStringLiteral("cat=%1").arg(catCode), true);
    auto made = unCat.findCode(code);
    if (made) unCat.setCurrentRow(*made);
    return made;
}

Row addIncomeSource(Database& db, [[maybe_unused]] QDate today) {
    Database::Operation op(db);
    db.tbInData().setFilterOn(false);
    db.tbInData().setSortName(QStringLiteral("Code"));
    const Row r = createRecord(db, TableId::InData);
    const int code = db.tbInData().intOr(r, F::InData::Code, 0);
    op.commit();
    return *db.tbInData().findCode(code);
}

bool renameCategory(Database& db, UserInteraction& ui, Row r, const QString& name) {
    return rename(db, ui, db.tbCat(), r, F::Cat::Name, name);
}

bool subcategoryEditable(Database& db, Row r) {
    return !isNotSpecified(db.tbUnCat(), r);
}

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

void chooseCategoryColor(Database& db, UserInteraction& ui) {
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    auto r = cat.currentRow();
    if (!r) return;
    const int code = cat.intOr(*r, F::Cat::Code, 0);
    auto chosen = ui.chooseColor(colorOf(cat, F::Cat::Color));
    Database::Operation op(db);
    r = cat.findCode(code);
    if (!r) return;
    if (chosen) cat.setValue(*r, F::Cat::Color, static_cast<int>(*chosen));
    if (auto current = unCat.currentRow()) {
        const int keep = unCat.intOr(*current, F::UnCat::Code, 0);
        auto color = cat.intValue(*r, F::Cat::Color);
        if (color) {
            DisplayLinkOff off(unCat);
            for (Row sub : unCat.rowsWhere(F::UnCat::Cat, code)) {
                unCat.setValue(sub, F::UnCat::Color, *color);
            }
        }
        unCat.locate(F::UnCat::Code, keep);
    }
    op.commit();
}

void chooseIncomeSourceColor(Database& db, UserInteraction& ui) {
    Table& src = db.tbInData();
    auto r = src.currentRow();
    if (!r) return;
    const int code = src.intOr(*r, F::InData::Code, 0);
    auto chosen = ui.chooseColor(colorOf(src, F::InData::Color));
    if (!chosen) return;
    Database::Operation op(db);
    if (auto now = src.findCode(code))
        src.setValue(*now, F::InData::Color, static_cast<int>(*chosen));
    op.commit();
}

bool deleteCategory(Database& db, UserInteraction& ui, bool reportRun, Row r) {
    if (!ui.question(QStringLiteral("Удаление категории повлечет удаление \r\nвсей информации "
                                    "связанной с ней!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    const int code = db.tbCat().intOr(r, F::Cat::Code, 0);
    Database::Operation op(db);
    {
        // The money of these expenses stays spent: no balance changes.
        Table& rash = db.tbRash();
        DisplayLinkOff off(rash);
        for (Row e : rash.rowsWhere(F::Rash::CatPont, code))
            rash.remove(e);
    }
    {
        Table& unCat = db.tbUnCat();
        DisplayLinkOff off(unCat);
        for (Row sub : unCat.rowsWhere(F::UnCat::Cat, code))
            unCat.remove(sub);
        unCat.setFilter(QStringLiteral("cat=%1").arg(code), true);
    }
    db.tbCat().remove(r);
    op.commit();
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::Cat);
        if (!st) throw StoreError(st.message());
    }
    categoryChanged(db, reportRun);
    return true;
}

bool deleteSubcategory(Database& db, UserInteraction& ui, Row r, bool askFirst) {
    Table& unCat = db.tbUnCat();
    if (isNotSpecified(unCat, r)) {
        ui.message(QStringLiteral("Данную подкатегорию нельзя удалить!"),
                   QStringLiteral("Информация"), MessageKind::Information);
        return false;
    }
    if (askFirst && !ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) {
        return false;
    }
    const int code = unCat.intOr(r, F::UnCat::Code, 0);
    Database::Operation op(db);
    {
        Table& rash = db.tbRash();
        DisplayLinkOff off(rash);
        for (Row e : rash.rowsWhere(F::Rash::UnCatPoint, code)) {
            rash.setValue(e, F::Rash::UnCatPoint, 0);
        }
        rash.last();
    }
    unCat.remove(r);
    op.commit();
    return true;
}

bool deleteIncomeSource(Database& db, UserInteraction& ui, Row r) {
    if (!ui.question(QStringLiteral("Удаление данного источника дохода повлечет удаление \r\nвсей "
                                    "информации связанной с ним!\r\nПродолжить?"),
                     QStringLiteral("Предупреждение"))) {
        return false;
    }
    const int code = db.tbInData().intOr(r, F::InData::Code, 0);
    Database::Operation op(db);
    {
        // Each income goes by its own rule: its sum leaves its account.
        Table& in = db.tbInList();
        DisplayLinkOff off(in);
        for (Row i : in.rowsWhere(F::InList::DohodPont, code))
            deleteIncomeRecord(db, i);
    }
    db.tbInData().remove(*db.tbInData().findCode(code));
    op.commit();
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::InData);
        if (!st) throw StoreError(st.message());
    }
    return true;
}

bool findCategory(Database& db, UserInteraction& ui) {
    return find(ui, db.tbCat(), F::Cat::Name, QStringLiteral("Поиск наименования категории:"));
}

bool findSubcategory(Database& db, UserInteraction& ui) {
    return find(ui, db.tbUnCat(), F::UnCat::Name,
                QStringLiteral("Поиск наименования подкатегории:"));
}

bool findIncomeSource(Database& db, UserInteraction& ui) {
    return find(ui, db.tbInData(), F::InData::Name, QStringLiteral("Поиск наименования дохода:"));
}

void saveBook(Database& db, TableId book) {
    Status st = db.saveTable(book);
    if (!st) throw StoreError(st.message());
    db.table(book).first();
    db.table(book).last();
}

void sortBook(Database& db, TableId book, const QString& field) {
    db.table(book).setSortName(field);
}

void SetNoDetectUnCat(Database& db, QDate today) {
    Table& unCat = db.tbUnCat();
    Table& cat = db.tbCat();
    if (unCat.count() <= 4) return;
    std::set<int> owners;  // categories that have their "<не указано>"
    for (Row r : unCat.allRows()) {
        if (isNotSpecified(unCat, r)) owners.insert(unCat.intOr(r, F::UnCat::Cat, 0));
    }
    int notSpecified = 0;
    for (Row r : unCat.allRows())
        notSpecified += isNotSpecified(unCat, r) ? 1 : 0;
    if (notSpecified > 1) return;
    Database::Operation op(db);
    {
        DisplayLinkOff offCat(cat);
        DisplayLinkOff offSub(unCat);
        const Table::FilterState before = unCat.filterState();
        for (Row c : cat.viewRows()) {
            // A category that already has one keeps just that one.
            if (owners.count(cat.intOr(c, F::Cat::Code, 0))) continue;
            cat.setCurrentRow(c);
            addNotSpecifiedFor(db, today, cat.intOr(c, F::Cat::Code, 0));
        }
        unCat.restoreFilter(before);
        unCat.setSortName(QStringLiteral("Name"));
        cat.first();
    }
    op.commit();
}

}  // namespace velmara
