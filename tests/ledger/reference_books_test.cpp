// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/reference_books.h"

#include <gtest/gtest.h>

#include <map>

#include "store/table_view.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Tests the reference-book operations on categories, subcategories and income sources: adding,
// renaming, searching, colouring, deleting and the start-up repair that restores missing "<не
// указано>" subcategories. The RefBookTest fixture owns a TestWorld, whose ui answers are queued
// before each call that asks something, plus a Changes helper that the expense and income helpers
// use to write rows straight into the tables and commit them. Each test checks the in-memory
// database and then, through w.reopen(), the copy read back from disk. The show, dump, dumpAll and
// balances helpers turn tables into sorted text lines or per-account sums, so whole states can be
// compared with a single equality.
QString show(const Value& v) {
    if (v.isNull()) return QStringLiteral("-");
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isMoney()) return v.toMoney().toString();
    if (v.isDate()) return v.toDate().toString(Qt::ISODate);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isReal()) return QString::number(v.toReal());
    return v.toText();
}

// Every record of a table as one line, in code order: for comparing a table
// before and after, in memory and on disk.
QStringList dump(const Table& t) {
    QStringList out;
    for (Row r : t.allRows()) {
        QStringList cells;
        for (int f = 0; f < static_cast<int>(t.schema().fields.size()); ++f)
            cells << show(t.value(r, f));
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting makes the comparison independent of row order, so a table whose rows are rewritten
    // in a different order still compares equal.
    out.sort();
    return out;
}

// The six tables that dumpAll snapshots: any change a refused or cancelled operation makes to one
// of them shows up as a difference.
const TableId kLedgerTables[] = {TableId::Cat,    TableId::UnCat, TableId::InData,
                                 TableId::Counts, TableId::Rash,  TableId::InList};

std::map<TableId, QStringList> dumpAll(Database& db) {
    std::map<TableId, QStringList> out;
    for (TableId id : kLedgerTables)
        out[id] = dump(db.table(id));
    return out;
}

// Maps each account code to its Sum field.
std::map<int, Money> balances(Database& db) {
    std::map<int, Money> out;
    Table& c = db.tbCounts();
    for (Row r : c.allRows())
        out[c.intOr(r, F::Counts::Code, 0)] = c.money(r, F::Counts::Sum);
    return out;
}

class RefBookTest : public ::testing::Test {
  protected:
    Session& s() { return w.s(); }

    // Records put straight into the tables (no balance changes), committed.
    int expense(int cat, int sub, int account, int sum) {
        Table& t = db.tbRash();
        // The new code is one past the largest existing code, so it cannot collide with an expense
        // already in the table.
        const int code = t.maxCode() + 1;
        t.insert(change.op(), {{F::Rash::Code, code},
                               {F::Rash::CatPont, cat},
                               {F::Rash::UnCatPoint, sub},
                               {F::Rash::Date, QDate(2013, 3, 1)},
                               {F::Rash::Month, 3},
                               {F::Rash::Year, 2013},
                               {F::Rash::UserPoint, 1},
                               {F::Rash::CountPoint, account},
                               {F::Rash::Summ, Money::fromUnits(sum)}});
        // The helper commits at once, so the row is visible after w.reopen() and is part of any
        // snapshot taken afterwards.
        EXPECT_TRUE(change.commit());
        return code;
    }
    int income(int source, int account, int sum) {
        Table& t = db.tbInList();
        const int code = t.maxCode() + 1;
        t.insert(change.op(), {{F::InList::Code, code},
                               {F::InList::DohodPont, source},
                               {F::InList::Date, QDate(2013, 3, 1)},
                               {F::InList::Month, 3},
                               {F::InList::Year, 2013},
                               {F::InList::UserPoint, 1},
                               {F::InList::CountPoint, account},
                               {F::InList::Summ, Money::fromUnits(sum)}});
        EXPECT_TRUE(change.commit());
        return code;
    }
    // A new category with subcategories of the given names besides its
    // "<не указано>"; returns its code.
    int categoryWith(const QStringList& subs) {
        // The new category already has its "<не указано>" subcategory; each name in subs adds one
        // more, for example two names give three subcategories in total.
        const int code = addCategory(s().db);
        for (const QString& name : subs) {
            auto sub = addSubcategory(s().db, code);
            EXPECT_TRUE(sub.has_value());
            if (sub) {
                // The rename result is checked, so a refused name fails the test instead of
                // leaving a subcategory with its default name.
                EXPECT_TRUE(renameSubcategory(s().db, s().ui, *db.tbUnCat().findCode(*sub), name));
            }
        }
        return code;
    }
    // These are the rows a TableView presents, which is the list the find functions are allowed to
    // search.
    std::vector<Row> shown(Table& t) { return TableView(t).rows(); }
    std::vector<Row> subsOf(Table& unCat, int cat) { return unCat.rowsWhere(F::UnCat::Cat, cat); }
    // Both tables are cleared in one operation and committed together, so the category and
    // subcategory tables never disagree on disk.
    void emptyCategories() {
        Database::Operation op(db);
        db.tbCat().clear(op);
        db.tbUnCat().clear(op);
        op.commit();
    }

    // Members are initialised in declaration order, so w must come first: db binds to *w.db, and
    // change is built on db.
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
};

// ---- Adding ------------------------------------------------------------------

TEST_F(RefBookTest, NewCategoryComesWithItsNotSpecifiedSubcategoryOnlyShown) {
    const int before = db.tbCat().maxCode();
    const int code = addCategory(s().db);
    // A new category takes the code one past the current maximum.
    EXPECT_EQ(code, before + 1);
    ASSERT_TRUE(db.tbCat().findCode(code));

    Table& unCat = db.tbUnCat();
    TableView list(unCat);  // the subcategory list of the new category
    // The view is filtered with subcategoriesOf(code), the same filter the subcategory list uses,
    // so the count checks what the user would see.
    list.setFilter(subcategoriesOf(code));
    ASSERT_EQ(list.count(), 1);
    const Row sub = list.rowAt(0);
    EXPECT_EQ(unCat.text(sub, F::UnCat::Name), kNotSpecified);
    EXPECT_EQ(unCat.intValue(sub, F::UnCat::Cat), code);
    // The automatic subcategory starts with no colour.
    EXPECT_TRUE(unCat.isNull(sub, F::UnCat::Color));

    EXPECT_TRUE(
        renameCategory(s().db, s().ui, *db.tbCat().findCode(code), QStringLiteral("Отпуск")));
    // Reopening checks that the rename and the automatic subcategory were both written to disk,
    // not only held in memory.
    auto disk = w.reopen();
    ASSERT_TRUE(disk->tbCat().findCode(code));
    EXPECT_EQ(disk->tbCat().text(*disk->tbCat().findCode(code), F::Cat::Name),
              QStringLiteral("Отпуск"));
    const auto subs = subsOf(disk->tbUnCat(), code);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(disk->tbUnCat().text(subs[0], F::UnCat::Name), kNotSpecified);
}

TEST_F(RefBookTest, SubcategoryNeedsACategory) {
    emptyCategories();
    // With both tables empty, neither a missing category (nullopt) nor code 2, which no longer
    // exists, produces a subcategory.
    EXPECT_FALSE(addSubcategory(s().db, std::nullopt).has_value());
    EXPECT_FALSE(addSubcategory(s().db, 2).has_value());
    EXPECT_EQ(db.tbUnCat().liveCount(), 0);
    EXPECT_EQ(w.reopen()->tbUnCat().liveCount(), 0);
}

TEST_F(RefBookTest, NewSubcategoryBelongsToTheGivenCategoryInItsColour) {
    const int before = db.tbUnCat().maxCode();
    auto code = addSubcategory(s().db, 2);
    ASSERT_EQ(code, before + 1);
    Table& unCat = db.tbUnCat();
    const Row r = *unCat.findCode(*code);
    EXPECT_EQ(unCat.intValue(r, F::UnCat::Cat), 2);
    // A new subcategory copies its category's colour at creation time.
    EXPECT_EQ(unCat.intValue(r, F::UnCat::Color),
              db.tbCat().intValue(*db.tbCat().findCode(2), F::Cat::Color));
    EXPECT_TRUE(w.reopen()->tbUnCat().findCode(*code));
}

// ---- Names -------------------------------------------------------------------

TEST_F(RefBookTest, NotSpecifiedCannotBeRenamedOthersCan) {
    Table& unCat = db.tbUnCat();
    // Code 5 is the "<не указано>" subcategory of category 2; renaming it is refused and shows
    // exactly one information message.
    EXPECT_FALSE(renameSubcategory(s().db, s().ui, *unCat.findCode(5), QStringLiteral("Прочее")));
    EXPECT_EQ(w.ui.messageTexts(), QStringList{"Данную подкатегорию нельзя редактировать!"});
    EXPECT_EQ(w.ui.messages()[0].caption, "Информация");
    EXPECT_TRUE(renameSubcategory(s().db, s().ui, *unCat.findCode(6), QStringLiteral("Дизель")));

    // A name longer than the field is refused with a message, nothing changes.
    EXPECT_FALSE(
        renameCategory(s().db, s().ui, *db.tbCat().findCode(2), QString(251, QLatin1Char('x'))));
    EXPECT_EQ(w.ui.messages().size(), 2u);

    auto disk = w.reopen();
    EXPECT_EQ(disk->tbUnCat().text(*disk->tbUnCat().findCode(5), F::UnCat::Name), kNotSpecified);
    EXPECT_EQ(disk->tbUnCat().text(*disk->tbUnCat().findCode(6), F::UnCat::Name), "Дизель");
    EXPECT_EQ(disk->tbCat().text(*disk->tbCat().findCode(2), F::Cat::Name), "Транспорт");
}

TEST_F(RefBookTest, FindTakesTheFirstNameBeginningWithTheTextAnyCase) {
    // "КОММ" matches the beginning of category 3's name regardless of case.
    w.ui.answerPrompt(QStringLiteral("КОММ"));
    EXPECT_EQ(findCategory(s().db, s().ui, shown(db.tbCat())), 3);
    EXPECT_EQ(w.ui.questionsAsked().back().text, "Поиск наименования категории:");
    EXPECT_EQ(w.ui.questionsAsked().back().caption, "Поиск");
    // Both a cancelled prompt (nullopt) and an empty answer find nothing.
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>("")}) {
        w.ui.answerPrompt(answer);
        EXPECT_FALSE(findCategory(s().db, s().ui, shown(db.tbCat())));
    }
    w.ui.answerPrompt(QStringLiteral("ПОДАР"));
    EXPECT_EQ(findIncomeSource(s().db, s().ui, shown(db.tbInData())), 5);
    // Only the shown records are searched.
    w.ui.answerPrompt(QStringLiteral("ПОДАР"));
    // Only the row of source 1 is passed in, so source 5 is not found even though its name
    // matches.
    EXPECT_FALSE(findIncomeSource(s().db, s().ui, {*db.tbInData().findCode(1)}));
}

// ---- Colours -----------------------------------------------------------------

TEST_F(RefBookTest, CategoryColourReachesAllItsSubcategoriesAndKeepsTheCurrentOne) {
    struct Case {
        const char* what;
        std::optional<uint32_t> before;  // the category's colour before the click
        std::optional<uint32_t> chosen;  // the dialog's answer
        std::optional<uint32_t> after;   // the colour of the category and its subcategories
    };
    // Each case runs in its own fresh TestWorld, so the colour set in one case does not carry into
    // the next.
    const Case cases[] = {
        {"chosen", std::nullopt, 0x123456, 0x123456},
        {"chosen over another", 0x00FF00, 0x0000FF, 0x0000FF},
        {"dialog closed: the colour it has is spread", 0x00FF00, std::nullopt, 0x00FF00},
        {"dialog closed, no colour: nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld world;
        Database& d = *world.db;
        const int code = addCategory(world.s().db);
        for (const char* name : {"Билеты", "Гостиница"}) {
            auto sub = addSubcategory(world.s().db, code);
            ASSERT_TRUE(sub);
            renameSubcategory(world.s().db, world.s().ui, *d.tbUnCat().findCode(*sub),
                              QString::fromUtf8(name));
        }
        if (c.before) {
            // Set directly: the subcategories do not follow yet.
            test::Changes change(d);
            d.tbCat().setValue(change.op(), *d.tbCat().findCode(code), F::Cat::Color,
                               static_cast<int>(*c.before));
            ASSERT_TRUE(change.commit());
        }
        // When the dialog is closed (nullopt), the category's existing colour is spread to its
        // subcategories, or nothing changes if it has none.
        world.ui.answerColor(c.chosen);
        chooseCategoryColor(world.s().db, world.s().ui, code);

        auto disk = world.reopen();
        for (Database* db : {&d, disk.get()}) {
            std::optional<int> want;
            if (c.after) want = static_cast<int>(*c.after);
            EXPECT_EQ(db->tbCat().intValue(*db->tbCat().findCode(code), F::Cat::Color), want);
            const auto subs = subsOf(db->tbUnCat(), code);
            // Three subcategories: the automatic "<не указано>" plus "Билеты" and "Гостиница".
            ASSERT_EQ(subs.size(), 3u);
            for (Row r : subs)
                EXPECT_EQ(db->tbUnCat().intValue(r, F::UnCat::Color), want);
            // Another category's subcategories keep theirs.
            EXPECT_EQ(db->tbUnCat().intValue(*db->tbUnCat().findCode(6), F::UnCat::Color),
                      0xFBDEBB);
        }
    }
}

TEST_F(RefBookTest, IncomeSourceColourIsStoredOnlyWhenChosen) {
    const auto before = incomeSourceColor(s().db, 2);
    // A closed dialog leaves the stored colour exactly as it was.
    w.ui.answerColor(std::nullopt);
    chooseIncomeSourceColor(s().db, s().ui, 2);
    EXPECT_EQ(incomeSourceColor(s().db, 2), before);
    w.ui.answerColor(0x0A0B0C);
    chooseIncomeSourceColor(s().db, s().ui, 2);
    EXPECT_EQ(incomeSourceColor(s().db, 2), 0x0A0B0Cu);
    auto disk = w.reopen();
    EXPECT_EQ(disk->tbInData().intValue(*disk->tbInData().findCode(2), F::InData::Color), 0x0A0B0C);
}

// ---- Deleting ----------------------------------------------------------------

TEST_F(RefBookTest, DeletingACategoryTakesItsExpensesAndSubcategoriesButNoMoney) {
    const int cat = categoryWith({"Билеты", "Гостиница"});
    // addSubcategory returns one past the maximum code, so the largest code now belongs to
    // "Гостиница", the last subcategory added.
    const int sub = db.tbUnCat().maxCode();
    for (int i = 0; i < 5; ++i)
        expense(cat, sub, 1 + i % 2, 100 + i);
    // This expense belongs to category 2 and must survive the deletion.
    const int kept = expense(2, 6, 1, 77);
    const int expensesBefore = db.tbRash().liveCount();
    const auto money = balances(db);

    w.ui.answerYes();
    ASSERT_TRUE(deleteCategory(s().db, s().ui, cat));
    EXPECT_EQ(w.ui.questionsAsked().back().text,
              "Удаление категории повлечет удаление \r\nвсей информации связанной с ней!"
              "\r\nПродолжить?");
    EXPECT_EQ(w.ui.questionsAsked().back().caption, "Предупреждение");

    auto disk = w.reopen();
    for (Database* d : {&db, disk.get()}) {
        EXPECT_FALSE(d->tbCat().findCode(cat));
        EXPECT_TRUE(subsOf(d->tbUnCat(), cat).empty());
        EXPECT_TRUE(d->tbRash().rowsWhere(F::Rash::CatPont, cat).empty());
        EXPECT_EQ(d->tbRash().liveCount(), expensesBefore - 5);
        EXPECT_TRUE(d->tbRash().findCode(kept));
        // expense() never changed the balances, and deleting the category must not change them
        // either.
        EXPECT_EQ(balances(*d), money);
    }
}

TEST_F(RefBookTest, DeletingASubcategoryLeavesItsExpensesInTheCategory) {
    const int taxi = 7;  // "Такси" of category 2
    // The three expenses total 770, all in category 2 and all charged to account 1.
    std::vector<int> codes;
    for (int sum : {300, 450, 120})
        codes.push_back(expense(2, taxi, 1, sum));
    const auto money = balances(db);
    w.ui.answerYes();
    ASSERT_TRUE(deleteSubcategory(s().db, s().ui, taxi, true));
    EXPECT_EQ(w.ui.questionsAsked().back().text, "Удалить запись?");
    EXPECT_EQ(w.ui.questionsAsked().back().caption, "Удаление");

    auto disk = w.reopen();
    for (Database* d : {&db, disk.get()}) {
        EXPECT_FALSE(d->tbUnCat().findCode(taxi));
        EXPECT_TRUE(d->tbCat().findCode(2));
        for (int code : codes) {
            const Row r = *d->tbRash().findCode(code);
            // The expenses stay in category 2 but no longer point to any subcategory (0).
            EXPECT_EQ(d->tbRash().intValue(r, F::Rash::UnCatPoint), 0);
            EXPECT_EQ(d->tbRash().intValue(r, F::Rash::CatPont), 2);
        }
        EXPECT_EQ(balances(*d), money);
    }
}

TEST_F(RefBookTest, NotSpecifiedCannotBeDeleted) {
    const int code = expense(2, 5, 1, 10);
    const auto before = dumpAll(db);
    // The confirmation question is asked before the "<не указано>" check, so a Yes answer is still
    // needed to reach the refusal.
    w.ui.answerYes();  // "Удалить запись?" comes first
    EXPECT_FALSE(deleteSubcategory(s().db, s().ui, 5, true));
    ASSERT_EQ(w.ui.questionsAsked().size(), 1u);
    EXPECT_EQ(w.ui.questionsAsked()[0].text, "Удалить запись?");
    EXPECT_EQ(w.ui.messageTexts(), QStringList{"Данную подкатегорию нельзя удалить!"});
    EXPECT_EQ(w.ui.messages()[0].caption, "Информация");
    EXPECT_EQ(dumpAll(db), before);
    EXPECT_EQ(dumpAll(*w.reopen()), before);
    // The expense still points to subcategory 5, because nothing was changed.
    EXPECT_EQ(db.tbRash().intValue(*db.tbRash().findCode(code), F::Rash::UnCatPoint), 5);
}

TEST_F(RefBookTest, DeletingAnIncomeSourceTakesItsIncomesOffTheAccount) {
    const int source = addIncomeSource(s().db);
    // The incomes are inserted directly, so account 1's balance never included these 150 units.
    income(source, 1, 100);
    income(source, 1, 50);
    const int other = income(1, 1, 1000);
    auto money = balances(db);

    w.ui.answerYes();
    ASSERT_TRUE(deleteIncomeSource(s().db, s().ui, source));
    EXPECT_EQ(w.ui.questionsAsked().back().text,
              "Удаление данного источника дохода повлечет удаление \r\nвсей информации связанной "
              "с ним!\r\nПродолжить?");
    EXPECT_EQ(w.ui.questionsAsked().back().caption, "Предупреждение");

    // The deletion still subtracts the deleted incomes, 100 + 50 = 150, from account 1, while
    // income "other" of 1000 stays.
    money[1] -= Money::fromUnits(150);
    auto disk = w.reopen();
    for (Database* d : {&db, disk.get()}) {
        EXPECT_FALSE(d->tbInData().findCode(source));
        EXPECT_TRUE(d->tbInList().rowsWhere(F::InList::DohodPont, source).empty());
        EXPECT_TRUE(d->tbInList().findCode(other));
        EXPECT_EQ(balances(*d), money);
    }
}

TEST_F(RefBookTest, AnsweringNoChangesNothing) {
    expense(2, 7, 1, 300);
    income(2, 1, 100);
    const std::pair<const char*, std::function<bool()>> deletions[] = {
        {"category", [&] { return deleteCategory(s().db, s().ui, 2); }},
        {"subcategory", [&] { return deleteSubcategory(s().db, s().ui, 7, true); }},
        {"income source", [&] { return deleteIncomeSource(s().db, s().ui, 2); }},
    };
    const auto before = dumpAll(db);
    for (const auto& [what, del] : deletions) {
        SCOPED_TRACE(what);
        // Each deletion gets its own No answer, and after each one all six tables are still
        // identical to the snapshot taken before the loop.
        w.ui.answerNo();
        EXPECT_FALSE(del());
        EXPECT_EQ(dumpAll(db), before);
    }
    EXPECT_EQ(dumpAll(*w.reopen()), before);
    // Answering No shows no message at all.
    EXPECT_TRUE(w.ui.messages().empty());
}

// ---- Start-up repair ---------------------------------------------------------

TEST_F(RefBookTest, StartUpRepairGivesEachCategoryItsNotSpecified) {
    struct Case {
        const char* what;
        // Name i goes to category i % 3 + 1. With five names, category 1 gets a and d, category 2
        // gets b and e, and category 3 gets c.
        QStringList subs;       // names, of categories 1, 2, 3, 1, 2, ... in turn
        std::vector<int> want;  // "<не указано>" per category 1, 2, 3 afterwards
    };
    const QString ns = kNotSpecified;
    const Case cases[] = {
        {"five without one: one each", {"a", "b", "c", "d", "e"}, {1, 1, 1}},
        {"four or fewer: left alone", {"a", "b", "c", "d"}, {0, 0, 0}},
        {"one there: the others get theirs, no second one", {ns, "b", "c", "d", "e"}, {1, 1, 1}},
        {"two there: left alone", {ns, ns, "c", "d", "e"}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld world;
        Database& d = *world.db;
        {
            Database::Operation op(d);
            d.tbCat().clear(op);
            d.tbUnCat().clear(op);
            for (int i = 1; i <= 3; ++i)
                d.tbCat().insert(op,
                                 {{F::Cat::Code, i}, {F::Cat::Name, QStringLiteral("К%1").arg(i)}});
            for (int i = 0; i < c.subs.size(); ++i) {
                d.tbUnCat().insert(op, {{F::UnCat::Code, i + 1},
                                        {F::UnCat::Cat, i % 3 + 1},
                                        {F::UnCat::Name, c.subs[i]}});
            }
            op.commit();
        }
        const int subsBefore = d.tbUnCat().liveCount();
        // The repair is given the session's current date as well as the database.
        SetNoDetectUnCat(world.s().db, world.s().today());
        auto disk = world.reopen();
        for (Database* db : {&d, disk.get()}) {
            int added = 0;
            for (int cat = 1; cat <= 3; ++cat) {
                int n = 0;
                for (Row r : subsOf(db->tbUnCat(), cat))
                    n += db->tbUnCat().text(r, F::UnCat::Name) == kNotSpecified;
                EXPECT_EQ(n, c.want[cat - 1]) << "category " << cat;
            }
            // Everything added since subsBefore counts, whichever category it landed in.
            added = db->tbUnCat().liveCount() - subsBefore;
            int wanted = 0;
            for (int i = 0; i < 3; ++i)
                wanted += c.want[i];
            // Expected additions are the wanted "<не указано>" total minus those already present:
            // 3 − 0 = 3 in the first case, 3 − 1 = 2 in the third, and 2 − 2 = 0 in the last.
            EXPECT_EQ(added, wanted - static_cast<int>(c.subs.count(ns)));
        }
    }
}

}  // namespace
}  // namespace velmara
