#include "ledger/reference_books.h"

#include <set>

#include "app/session.h"
#include "ledger/records.h"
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

bool rename(Session& s, Table& t, Row r, int field, const QString& name) {
    try {
        Database::Operation op(s.db);
        t.setValue(r, field, name);
        op.commit();
    } catch (const FieldError& e) {
        s.ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

bool isNotSpecified(Table& unCat, Row r) {
    return unCat.text(r, F::UnCat::Name) == kNotSpecified;
}

bool find(Session& s, Table& t, int field, const QString& label) {
    auto text = s.ui.prompt(QStringLiteral("Поиск"), label, QString());
    if (!text || text->isEmpty()) return false;
    return t.locate(field, *text);
}

// Inserts a "<не указано>" subcategory for the current category.
void addNotSpecifiedFor(Session& s) {
    Table& unCat = s.db.tbUnCat();
    auto r = createRecord(s.db, TableId::UnCat, NewRecordContext{s.today()});
    if (r) unCat.setValue(*r, F::UnCat::Name, kNotSpecified);
}

}  // namespace

std::optional<uint32_t> categoryChanged(Session& s) {
    if (s.ReportRunFlag) return std::nullopt;
    Table& cat = s.db.tbCat();
    auto r = cat.currentRow();
    if (r) {
        if (auto code = cat.intValue(*r, F::Cat::Code)) {
            s.db.tbUnCat().setFilterText(QStringLiteral("cat=%1").arg(*code));
        }
    }
    return colorOf(cat, F::Cat::Color);
}

std::optional<uint32_t> incomeSourceColor(Session& s) {
    return colorOf(s.db.tbInData(), F::InData::Color);
}

Row addCategory(Session& s) {
    Database& db = s.db;
    Database::Operation op(db);
    const Row r = *createRecord(db, TableId::Cat, NewRecordContext{s.today()});
    const int code = db.tbCat().intOr(r, F::Cat::Code, 0);
    db.tbCat().setCurrentRow(r);
    addNotSpecifiedFor(s);
    db.tbUnCat().setFilter(QStringLiteral("cat=%1").arg(code), true);
    db.tbCat().last();
    op.commit();
    return *db.tbCat().findCode(code);
}

std::optional<Row> addSubcategory(Session& s) {
    Database& db = s.db;
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    auto owner = cat.currentRow();
    if (!owner) return std::nullopt;
    const int catCode = cat.intOr(*owner, F::Cat::Code, 0);
    Database::Operation op(db);
    auto r = createRecord(db, TableId::UnCat, NewRecordContext{s.today()});
    if (!r) return std::nullopt;
    const int code = unCat.intOr(*r, F::UnCat::Code, 0);
    op.commit();
    // The list shows the category's subcategories whatever it showed before,
    // so that the new one is visible and current.
    unCat.setFilter(QStringLiteral("cat=%1").arg(catCode), true);
    auto made = unCat.findCode(code);
    if (made) unCat.setCurrentRow(*made);
    return made;
}

Row addIncomeSource(Session& s) {
    Database::Operation op(s.db);
    const Row r = *createRecord(s.db, TableId::InData, NewRecordContext{s.today()});
    const int code = s.db.tbInData().intOr(r, F::InData::Code, 0);
    op.commit();
    return *s.db.tbInData().findCode(code);
}

bool renameCategory(Session& s, Row r, const QString& name) {
    return rename(s, s.db.tbCat(), r, F::Cat::Name, name);
}

bool subcategoryEditable(Session& s, Row r) {
    return !isNotSpecified(s.db.tbUnCat(), r);
}

bool renameSubcategory(Session& s, Row r, const QString& name) {
    if (!subcategoryEditable(s, r)) {
        s.ui.message(QStringLiteral("Данную подкатегорию нельзя редактировать!"),
                     QStringLiteral("Информация"), MessageKind::Information);
        return false;
    }
    return rename(s, s.db.tbUnCat(), r, F::UnCat::Name, name);
}

bool renameIncomeSource(Session& s, Row r, const QString& name) {
    return rename(s, s.db.tbInData(), r, F::InData::Name, name);
}

void chooseCategoryColor(Session& s) {
    Database& db = s.db;
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    auto r = cat.currentRow();
    if (!r) return;
    const int code = cat.intOr(*r, F::Cat::Code, 0);
    auto chosen = s.ui.chooseColor(colorOf(cat, F::Cat::Color));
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

void chooseIncomeSourceColor(Session& s) {
    Table& src = s.db.tbInData();
    auto r = src.currentRow();
    if (!r) return;
    const int code = src.intOr(*r, F::InData::Code, 0);
    auto chosen = s.ui.chooseColor(colorOf(src, F::InData::Color));
    if (!chosen) return;
    Database::Operation op(s.db);
    if (auto now = src.findCode(code))
        src.setValue(*now, F::InData::Color, static_cast<int>(*chosen));
    op.commit();
}

bool deleteCategory(Session& s, Row r) {
    if (!s.ui.question(QStringLiteral("Удаление категории повлечет удаление \r\nвсей информации "
                                      "связанной с ней!\r\nПродолжить?"),
                       QStringLiteral("Предупреждение"))) {
        return false;
    }
    Database& db = s.db;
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
    categoryChanged(s);
    return true;
}

bool deleteSubcategory(Session& s, Row r, bool askFirst) {
    Database& db = s.db;
    Table& unCat = db.tbUnCat();
    if (isNotSpecified(unCat, r)) {
        s.ui.message(QStringLiteral("Данную подкатегорию нельзя удалить!"),
                     QStringLiteral("Информация"), MessageKind::Information);
        return false;
    }
    if (askFirst && !s.ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) {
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

bool deleteIncomeSource(Session& s, Row r) {
    if (!s.ui.question(
            QStringLiteral("Удаление данного источника дохода повлечет удаление \r\nвсей "
                           "информации связанной с ним!\r\nПродолжить?"),
            QStringLiteral("Предупреждение"))) {
        return false;
    }
    Database& db = s.db;
    const int code = db.tbInData().intOr(r, F::InData::Code, 0);
    Database::Operation op(db);
    {
        // Each income goes by its own rule: its sum leaves its account.
        Table& in = db.tbInList();
        DisplayLinkOff off(in);
        for (Row i : in.rowsWhere(F::InList::DohodPont, code))
            deleteIncomeRecord(s, i);
    }
    db.tbInData().remove(*db.tbInData().findCode(code));
    op.commit();
    if (!db.DBLoadError()) {
        Status st = db.saveTable(TableId::InData);
        if (!st) throw StoreError(st.message());
    }
    return true;
}

bool findCategory(Session& s) {
    return find(s, s.db.tbCat(), F::Cat::Name, QStringLiteral("Поиск наименования категории:"));
}

bool findSubcategory(Session& s) {
    return find(s, s.db.tbUnCat(), F::UnCat::Name,
                QStringLiteral("Поиск наименования подкатегории:"));
}

bool findIncomeSource(Session& s) {
    return find(s, s.db.tbInData(), F::InData::Name, QStringLiteral("Поиск наименования дохода:"));
}

void saveBook(Session& s, TableId book) {
    Status st = s.db.saveTable(book);
    if (!st) throw StoreError(st.message());
    s.db.table(book).first();
    s.db.table(book).last();
}

void sortBook(Session& s, TableId book, const QString& field) {
    s.db.table(book).setSortName(field);
}

void SetNoDetectUnCat(Session& s) {
    Database& db = s.db;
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
            addNotSpecifiedFor(s);
        }
        unCat.restoreFilter(before);
        unCat.setSortName(QStringLiteral("Name"));
        cat.first();
    }
    op.commit();
}

}  // namespace velmara
