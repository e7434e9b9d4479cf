// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/ref_books_page.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/services.h"
#include "common/ui/colors.h"
#include "ledger/reference_books.h"
#include "store/table_view.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"
#include "support/test_world.h"

namespace velmara {
namespace {

class RefBooksPageTest : public ::testing::Test {
  protected:
    // The page is built from w's services in the initialiser list, which works because w is
    // declared before page.
    RefBooksPageTest() : page(servicesOf(w.s())) {
        // What the main window does when the person opens the page.
        page.started();
        page.entered();
        page.resize(1000, 500);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // A missing child fails the test but still returns null, so callers assert before using it.
    template <class T>
    T* child(const char* name) {
        T* c = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    DataGrid* grid(const char* name) { return child<DataGrid>(name); }
    void press(const char* navigator, DBNavigator::Button b) {
        child<DBNavigator>(navigator)->button(b)->click();
    }
    // The texts of one column of a grid, top to bottom.
    QStringList shown(const char* gridName, int column) {
        // Reads each row's display text in the model's row order.
        TableModel* m = grid(gridName)->tableModel();
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->index(i, column).data().toString();
        return out;
    }
    // Moves a grid to the row of the record with `code`, as a click would.
    void select(const char* gridName, int code) {
        DataGrid* g = grid(gridName);
        TableView& v = g->tableModel()->view();
        // indexOf gives a negative index when the record is not in the view's current list, which
        // the assert below turns into a failure.
        const int row = v.indexOf(*v.table().findCode(code));
        ASSERT_GE(row, 0);
        // Setting the grid's current index moves the view's current record, as a click would.
        g->setCurrentIndex(g->model()->index(row, 0));
    }
    // Zero stands for "no current record".
    int currentCode(const TableView& v) { return v.currentCode().value_or(0); }

    test::TestWorld w;
    Database& db = *w.db;
    RefBooksPage page;
};

TEST_F(RefBooksPageTest, EveryControlIsInItsBox) {
    // Each group box and the controls that must lie inside it.
    const std::pair<const char*, std::vector<const char*>> boxes[] = {
        {"GroupBox1", {"grdRash", "DBNavigator1", "SpeedButton6", "SpeedButton5", "pCatColor"}},
        {"GroupBox2", {"DBGrid2", "DBNavigator2", "SpeedButton1", "SpeedButton2"}},
        {"GroupBox3",
         {"grdInData", "DBNavigator3", "SpeedButton3", "SpeedButton4", "pInDataColor"}},
    };
    EXPECT_EQ(page.objectName(), "tsSprv");
    for (const auto& [boxName, names] : boxes) {
        auto* box = child<QGroupBox>(boxName);
        ASSERT_NE(box, nullptr);
        for (const char* name : names) {
            auto* w = child<QWidget>(name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(box->isAncestorOf(w)) << name << " outside " << boxName;
        }
    }
    // The import action is the first entry of the import menu.
    EXPECT_EQ(child<QMenu>("pumImportSp")->actions().value(0), child<QAction>("mnImportSp"));
    EXPECT_EQ(child<QAction>("mnImportSp")->text(), "Импорт справочников...");

    // The header titles of a grid, left to right.
    auto titles = [&](const char* name) {
        QStringList out;
        QAbstractItemModel* m = grid(name)->model();
        for (int i = 0; i < m->columnCount(); ++i)
            out << m->headerData(i, Qt::Horizontal).toString();
        return out;
    };
    EXPECT_EQ(titles("grdRash"), (QStringList{"Код", "Наименование"}));
    EXPECT_EQ(titles("DBGrid2"), QStringList{"Наименование"});
    EXPECT_EQ(titles("grdInData"), (QStringList{"Код", "Наименование"}));
}

TEST_F(RefBooksPageTest, CategoryAndSubcategoriesAreMadeAndNamedInTheGrids) {
    // Insert opens the new record's name for typing; Post keeps what was typed.
    auto typeName = [&](const char* gridName, const char* navigator, const QString& name) {
        // After Insert the grid has an editor open on the new record's name cell; the text is set
        // there and Post stores it.
        DataGrid* g = grid(gridName);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        press(navigator, DBNavigator::Post);
    };
    // The new category gets code 10, the next after the sample's 1 to 9.
    press("DBNavigator1", DBNavigator::Insert);
    const int code = currentCode(page.categories());
    EXPECT_EQ(code, 10);
    // A new category starts with just the "<не указано>" subcategory.
    EXPECT_EQ(shown("DBGrid2", 0), QStringList{"<не указано>"});
    typeName("grdRash", "DBNavigator1", QStringLiteral("Отпуск"));
    EXPECT_EQ(db.tbCat().text(*db.tbCat().findCode(code), F::Cat::Name), "Отпуск");

    press("DBNavigator2", DBNavigator::Insert);
    typeName("DBGrid2", "DBNavigator2", QStringLiteral("Билеты"));
    EXPECT_EQ(shown("DBGrid2", 0), (QStringList{"<не указано>", "Билеты"}));
    TableModel* subs = grid("DBGrid2")->tableModel();

    // Names typed through the model: a source is renamed.
    TableModel* sources = grid("grdInData")->tableModel();
    // A name set through the model is written to the table at once.
    EXPECT_TRUE(sources->setData(sources->index(0, 1), QStringLiteral("Оклад"), Qt::EditRole));
    EXPECT_EQ(db.tbInData().text(page.incomeSources().rowAt(0), F::InData::Name), "Оклад");

    // "<не указано>" keeps its name: no editor opens and typing is refused.
    DataGrid* subGrid = grid("DBGrid2");
    // Both the edit attempt and the setData below refuse "<не указано>", each with the same
    // message, which is why the message appears twice.
    subGrid->edit(subs->index(0, 0));
    EXPECT_EQ(subGrid->indexWidget(subs->index(0, 0)), nullptr);
    EXPECT_FALSE(subs->setData(subs->index(0, 0), QStringLiteral("Прочее"), Qt::EditRole));
    EXPECT_EQ(w.ui.messageTexts(), QStringList({"Данную подкатегорию нельзя редактировать!",
                                                "Данную подкатегорию нельзя редактировать!"}));

    // Deleting asks first; "<не указано>" is then refused, and "No" leaves
    // it without a word.
    w.ui.clearRecords();
    // Row 0 of the subcategory grid holds "<не указано>".
    subGrid->setCurrentIndex(subs->index(0, 0));  // its "<не указано>"
    // With "No" the delete stops after its question, and no message follows.
    w.ui.answerNo();
    press("DBNavigator2", DBNavigator::Delete);
    EXPECT_TRUE(w.ui.messageTexts().isEmpty());
    w.ui.answerYes();
    // With "Yes" the refusal comes only after the question has been asked.
    press("DBNavigator2", DBNavigator::Delete);
    EXPECT_EQ(w.ui.messageTexts(), QStringList{"Данную подкатегорию нельзя удалить!"});
    // Both attempts asked their question before anything else happened.
    ASSERT_EQ(w.ui.questionsAsked().size(), 2u);
    EXPECT_EQ(w.ui.questionsAsked()[0].text, "Удалить запись?");
    EXPECT_EQ(shown("DBGrid2", 0).value(0), "<не указано>");
    subGrid->setCurrentIndex(subs->index(1, 0));
    w.ui.answerNo();
    press("DBNavigator2", DBNavigator::Delete);
    EXPECT_EQ(shown("DBGrid2", 0), (QStringList{"<не указано>", "Билеты"}));
    w.ui.answerYes();
    press("DBNavigator2", DBNavigator::Delete);
    EXPECT_EQ(w.ui.questionsAsked().back().text, "Удалить запись?");
    EXPECT_EQ(shown("DBGrid2", 0), QStringList{"<не указано>"});

    // Reopening reads the files: the new category, its single remaining subcategory and the
    // renamed source were all stored.
    auto disk = w.reopen();
    ASSERT_TRUE(disk->tbCat().findCode(code));
    EXPECT_EQ(disk->tbCat().text(*disk->tbCat().findCode(code), F::Cat::Name), "Отпуск");
    EXPECT_EQ(disk->tbUnCat().rowsWhere(F::UnCat::Cat, code).size(), 1u);
    EXPECT_EQ(disk->tbInData().text(disk->tbInData().allRows().front(), F::InData::Name), "Оклад");
}

// A name with a line break or a tab, pasted into a grid, would split the
// pairs of memout.lst and mem.lst: it is refused with a message, and the
// name stays as it was, in the grid and on disk.
TEST_F(RefBooksPageTest, ANameWithALineBreakOrATabIsRefused) {
    TableModel* cats = grid("grdRash")->tableModel();
    TableModel* sources = grid("grdInData")->tableModel();
    const QString category = cats->index(0, 1).data().toString();
    const int categoryCode = cats->index(0, 0).data().toInt();
    const QString source = sources->index(0, 1).data().toString();
    // A line break in a category name is refused, and so is the tab in the source name below.
    EXPECT_FALSE(cats->setData(cats->index(0, 1), QStringLiteral("Еда\nи напитки"), Qt::EditRole));
    EXPECT_FALSE(
        sources->setData(sources->index(0, 1), QStringLiteral("Оклад\tи премия"), Qt::EditRole));
    // One error message for each refused name.
    ASSERT_EQ(w.ui.messages().size(), 2u);
    for (const auto& m : w.ui.messages()) {
        EXPECT_TRUE(m.text.contains(QStringLiteral("перевод строки или другой управляющий символ")))
            << m.text.toStdString();
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка"));
    }
    EXPECT_EQ(cats->index(0, 1).data().toString(), category);
    EXPECT_EQ(sources->index(0, 1).data().toString(), source);
    // The files still hold the old category name.
    auto disk = w.reopen();
    EXPECT_EQ(disk->tbCat().text(*disk->tbCat().findCode(categoryCode), F::Cat::Name), category);
}

TEST_F(RefBooksPageTest, TheCurrentCategoryChoosesSubcategoriesColourAndOrder) {
    // Category 2 shows its subcategories and its colour in the panel.
    select("grdRash", 2);
    EXPECT_EQ(shown("DBGrid2", 0),
              (QStringList{"<не указано>", "Бензин", "Такси", "Общественный транспорт"}));
    EXPECT_EQ(child<ColorPanel>("pCatColor")->color(), QColor("#BBDEFB"));
    select("grdRash", 4);
    EXPECT_EQ(shown("DBGrid2", 0),
              (QStringList{"<не указано>", "Мобильная связь", "Домашний интернет"}));
    select("grdInData", 3);
    EXPECT_EQ(child<ColorPanel>("pInDataColor")->color(), QColor("#FFE082"));

    // A category without a colour shows white and is drawn normally.
    press("DBNavigator1", DBNavigator::Insert);
    // A new category without a colour shows white in the panel.
    EXPECT_EQ(child<ColorPanel>("pCatColor")->color(), QColor(Qt::white));
    TableModel* cats = grid("grdRash")->tableModel();
    // A category without a colour gets no background role, so it is drawn normally.
    EXPECT_FALSE(
        cats->index(page.categories().currentIndex(), 1).data(Qt::BackgroundRole).isValid());
    // Drops what the UI recorded so far, so later checks see only their own messages and
    // questions.
    w.ui.clearRecords();

    // Title clicks order the books; the current record stays.
    select("grdRash", 3);
    // The name title orders the categories by name without regard to case, and the current
    // category stays 3.
    emit grid("grdRash")->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(page.categories().sortName(), "Name");
    QStringList names = shown("grdRash", 1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(currentCode(page.categories()), 3);
    emit grid("grdRash")->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(page.categories().sortName(), "Code");
    // With category 3 current, the subcategory grid's first title orders its subcategories by
    // name.
    emit grid("DBGrid2")->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(page.subcategories().sortName(), "Name");
    EXPECT_EQ(shown("DBGrid2", 0),
              (QStringList{"<не указано>", "Вода", "Отопление", "Электричество"}));
    emit grid("grdInData")->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(shown("grdInData", 1).value(0), "Аванс");
    // The wait cursor shown while sorting is removed again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass is gone again
}

TEST_F(RefBooksPageTest, ColourPanelsPaintTheBooks) {
    // Subcategory 7 of category 2 is selected before the category colour is changed.
    select("grdRash", 2);
    select("DBGrid2", 7);  // "Такси"
    // The queued colour answers the chooser that the click on the panel opens.
    w.ui.answerColor(0x123456);
    QTest::mouseClick(child<ColorPanel>("pCatColor"), Qt::LeftButton);
    EXPECT_TRUE(w.ui.allAnswersUsed());
    const QColor chosen = toQColor(0x123456);
    EXPECT_EQ(child<ColorPanel>("pCatColor")->color(), chosen);
    // The category's colour is also written to each of its subcategories.
    for (Row r : db.tbUnCat().rowsWhere(F::UnCat::Cat, 2))
        EXPECT_EQ(db.tbUnCat().intValue(r, F::UnCat::Color), 0x123456);
    // The current subcategory stays 7 after the recolouring.
    EXPECT_EQ(currentCode(page.subcategories()), 7);

    // The row is painted in its colour, also while selected, with text that
    // reads on it: white on this dark brown.
    TableModel* cats = grid("grdRash")->tableModel();
    const QModelIndex cell = cats->index(page.categories().currentIndex(), 1);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), chosen);
    // Dark backgrounds get white text so it stays readable.
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(cell.data(TableModel::KeepWhenSelectedRole).toBool());

    select("grdInData", 1);
    w.ui.answerColor(0x00FF00);
    QTest::mouseClick(child<ColorPanel>("pInDataColor"), Qt::LeftButton);
    EXPECT_EQ(child<ColorPanel>("pInDataColor")->color(), toQColor(0x00FF00));
    TableModel* sources = grid("grdInData")->tableModel();
    EXPECT_EQ(sources->index(page.incomeSources().currentIndex(), 0)
                  .data(Qt::BackgroundRole)
                  .value<QColor>(),
              toQColor(0x00FF00));

    auto disk = w.reopen();
    // Both colours reach the files.
    EXPECT_EQ(disk->tbCat().intValue(*disk->tbCat().findCode(2), F::Cat::Color), 0x123456);
    EXPECT_EQ(disk->tbInData().intValue(*disk->tbInData().findCode(1), F::InData::Color), 0x00FF00);
}

TEST_F(RefBooksPageTest, NavigatorsDeleteCategoriesAndIncomeSources) {
    Table& counts = db.tbCounts();
    // Account 2's balance before the deletes; the income sum below is what deleting source 1 must
    // take off it.
    const Money before = counts.money(*counts.findCode(2), F::Counts::Sum);
    Money incomes;  // the sample's incomes of source 1 on account 2
    for (Row r : db.tbInList().rowsWhere(F::InList::DohodPont, 1)) {
        if (db.tbInList().intOr(r, F::InList::CountPoint, 0) == 2)
            incomes += db.tbInList().money(r, F::InList::Summ);
    }
    ASSERT_FALSE(incomes.isZero());

    select("grdRash", 2);
    w.ui.answerYes();
    // Deleting category 2 also deletes its expenses, yet account 2's balance stays the same.
    press("DBNavigator1", DBNavigator::Delete);
    EXPECT_FALSE(db.tbCat().findCode(2));
    EXPECT_TRUE(db.tbRash().rowsWhere(F::Rash::CatPont, 2).empty());
    // The subcategory grid follows the category that is now current.
    const int now = currentCode(page.categories());
    EXPECT_NE(now, 2);
    for (Row r : page.subcategories().rows())
        EXPECT_EQ(db.tbUnCat().intValue(r, F::UnCat::Cat), now);
    EXPECT_EQ(counts.money(*counts.findCode(2), F::Counts::Sum), before);

    select("grdInData", 1);
    w.ui.answerYes();
    press("DBNavigator3", DBNavigator::Delete);
    EXPECT_FALSE(db.tbInData().findCode(1));
    // Deleting income source 1 deletes its incomes, so account 2 loses their sum.
    EXPECT_EQ(counts.money(*counts.findCode(2), F::Counts::Sum), before - incomes);
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(RefBooksPageTest, FindSaveAndImportButtons) {
    // The search prompt's answer moves the current category to code 4.
    w.ui.answerPrompt(QStringLiteral("связь"));
    child<QToolButton>("SpeedButton5")->click();
    EXPECT_EQ(currentCode(page.categories()), 4);
    EXPECT_EQ(grid("grdRash")->currentIndex().row(), page.categories().currentIndex());

    // The books are in their files already: saving rewrites nothing.
    QSignalSpy saved(&db, &Database::fileSaved);
    const auto before = test::snapshotFolder(w.dataPath());
    // The save buttons of the three books; since nothing changed, no file is written.
    for (const char* button : {"SpeedButton6", "SpeedButton1", "SpeedButton3"})
        child<QToolButton>(button)->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
    // Saving leaves the category list showing its end.
    EXPECT_EQ(page.categories().currentIndex(), page.categories().count() - 1);  // the end is shown

    const QString file = w.dir.file(QStringLiteral("books.txt"));
    // Two categories, each with its subcategories below it, separated by a blank line.
    test::writeFile(file, "=== Транспорт [3]\nБензин [1]\nТакси [2]\n\n=== Еда [1]\nХлеб\n");
    // "Yes" confirms the import and the queued file is the one chosen; afterwards only the
    // imported books remain, with the last category, "Еда", current.
    w.ui.answerYes();
    w.ui.answerOpenFile(file);
    child<QAction>("mnImportSp")->trigger();
    EXPECT_EQ(shown("grdRash", 1), (QStringList{"Транспорт", "Еда"}));
    EXPECT_EQ(shown("DBGrid2", 0), (QStringList{"<не указано>", "Хлеб"}));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

}  // namespace
}  // namespace velmara
