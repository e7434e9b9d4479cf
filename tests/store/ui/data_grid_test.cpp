// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "common/ui/colors.h"
#include "store/table.h"
#include "store/table_view.h"
#include "store/ui/db_navigator.h"
#include "support/changes.h"
#include "support/qt_print.h"

namespace velmara {
namespace {

// Builds a table of five records with codes 1 to 5 named "Категория N", a view over it, and a
// model of two columns: a read-only code column with no setter and an editable name column whose
// setter refuses empty text. Members are built in declaration order, so table, view and change all
// exist before this body runs.
struct GridFixture {
    GridFixture() : table(schemaOf(TableId::Cat)), view(table) {
        // Every insert goes into the single operation that change.op() opens on its first call,
        // and all five are written together by the commit below.
        for (int i = 1; i <= 5; ++i)
            table.insert(change.op(), {{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
        EXPECT_TRUE(change.commit());
        model = std::make_unique<TableModel>(
            view, std::vector<GridColumn>{
                      {QStringLiteral("Код"),
                       [this](Row r) { return QString::number(table.intOr(r, 0, 0)); },
                       Qt::AlignRight,
                       40,
                       {},
                       {},
                       {}},
                      {QStringLiteral("Наименование"),
                       [this](Row r) { return table.text(r, 1); },
                       Qt::AlignLeft,
                       200,
                       [this](Row r, const QString& t) {
                           // Empty text is refused before any operation opens, so the record is
                           // left as it was; EditsGoThroughTheColumnsRule counts on this false.
                           if (t.isEmpty()) return false;
                           // A rule's change: one operation, committed.
                           Operation op(table);
                           // The setter opens its own operation on the table instead of using the
                           // fixture's change, so each accepted edit is written at once by its own
                           // commit.
                           table.setValue(op, r, 1, t);
                           op.commit();
                           return true;
                       },
                       {},
                       {}}});
        // The grid is bound last, once the model holds both columns and the records are committed.
        grid.bind(model.get());
    }
    Table table;
    TableView view;
    test::Changes change{table};
    std::unique_ptr<TableModel> model;
    // Declared after model, so the grid is destroyed first and never outlives the model it is
    // bound to.
    DataGrid grid{QStringLiteral("grdTest")};
};

// The grid's current row and the view's current index follow each other in both directions, and
// they stay equal after a filter changes the rows.
TEST(DataGrid, ShowsTheViewAndFollowsTheCursorBothWays) {
    GridFixture f;
    EXPECT_EQ(f.grid.objectName(), QStringLiteral("grdTest"));
    EXPECT_EQ(f.model->rowCount(), 5);
    EXPECT_EQ(f.model->data(f.model->index(2, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Категория 3"));
    // Moving the view's cursor to index 1 must move the grid's current row to 1.
    f.view.setCurrentIndex(1);
    EXPECT_EQ(f.grid.currentIndex().row(), 1);
    // Going the other way, choosing row 3 in the grid must move the view to index 3.
    f.grid.setCurrentIndex(f.model->index(3, 0));
    EXPECT_EQ(f.view.currentIndex(), 3);
    // The filter drops the record with code 1, so five rows become four.
    f.view.setFilter(QStringLiteral("Code<>1"));
    EXPECT_EQ(f.model->rowCount(), 4);
    EXPECT_EQ(f.grid.currentIndex().row(), f.view.currentIndex());
}

// A column width set by hand must survive the model's reaction to a committed insert.
TEST(DataGrid, ColumnWidthsSurviveChangesOfTheTable) {
    GridFixture f;
    f.grid.setColumnWidth(0, 77);
    f.table.insert(f.change.op(), {{0, 6}, {1, QStringLiteral("Новая")}});
    EXPECT_TRUE(f.change.commit());
    EXPECT_EQ(f.grid.columnWidth(0), 77);
    EXPECT_EQ(f.model->rowCount(), 6);
    // The new record with code 6 is expected at row 5, the sixth row.
    f.view.setCurrentCode(6);
    EXPECT_EQ(f.grid.currentIndex().row(), 5);
}

// Column 0 has no setter and is not editable, while column 1 is; setData reaches the name column's
// rule, and the rule decides the result.
TEST(DataGrid, EditsGoThroughTheColumnsRule) {
    GridFixture f;
    EXPECT_FALSE(f.model->flags(f.model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model->flags(f.model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model->setData(f.model->index(0, 1), QStringLiteral("Еда"), Qt::EditRole));
    // The write is checked in the table itself, through the record with code 1, not through the
    // model.
    EXPECT_EQ(f.table.text(*f.table.findCode(1), 1), QStringLiteral("Еда"));
    // Empty text is refused and the earlier name "Еда" stays.
    EXPECT_FALSE(f.model->setData(f.model->index(0, 1), QString(), Qt::EditRole));
    EXPECT_EQ(f.table.text(*f.table.findCode(1), 1), QStringLiteral("Еда"));
    QSignalSpy titles(&f.grid, &DataGrid::titleClicked);
    // Emits the header's sectionClicked signal directly, without a mouse event; the grid answers
    // with titleClicked, whose second argument carries the column's title.
    f.grid.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(1).toString(), QStringLiteral("Наименование"));
}

// Each case gives a row background, the text colour the style asks for, and the colour the model
// shows. On coloured rows the shown colour is black or white by the background's lightness,
// whatever the style gave: grey 100 gives white and grey 130 gives black, pure red gives black,
// and navy gives white. A given kSilver is the exception and is shown unchanged.
TEST(DataGrid, TextOnAColouredRowIsBlackOrWhiteWhicheverReads) {
    struct Case {
        QColor background;
        std::optional<QColor> given;
        QColor shown;
    };
    const QColor black(Qt::black), white(Qt::white);
    for (const Case& c :
         {Case{QColor(0x20, 0x20, 0x20), black, white},  // near-black category
          Case{QColor(0, 0, 128), black, white},         // navy
          Case{QColor(128, 0, 0), std::nullopt, white},  // maroon, no text colour
          Case{QColor(100, 100, 100), black, white}, Case{QColor(130, 130, 130), black, black},
          Case{QColor(255, 0, 0), black, black},
          Case{QColor(200, 230, 200), black, black},  // the sample's pale colours
          Case{QColor(255, 255, 160), std::nullopt, black},
          Case{QColor(0x20, 0x20, 0x20), kSilver, kSilver}}) {  // inactive: kept
        // A fresh fixture for each case, so no row style carries over from one case to the next.
        GridFixture f;
        // The same style is returned for every row and column, so row 0 stands for all rows.
        f.model->setRowStyle([&c](Row, int) {
            RowStyle st;
            st.background = c.background;
            st.foreground = c.given;
            st.keepWhenSelected = true;
            return st;
        });
        EXPECT_EQ(f.model->data(f.model->index(0, 1), Qt::ForegroundRole).value<QColor>(), c.shown)
            << c.background.name().toStdString();
    }
    // Without a background the row keeps the grid's own text colour.
    GridFixture plain;
    // An empty style sets no background, and then ForegroundRole carries no value at all.
    plain.model->setRowStyle([](Row, int) { return RowStyle{}; });
    EXPECT_FALSE(plain.model->data(plain.model->index(0, 1), Qt::ForegroundRole).isValid());
}

// Draws the viewport and counts light pixels, with a grey level above 200, inside the name cell of
// row 0. The style asks for black text, so more than ten light pixels means the selected dark row
// was drawn with light text.
TEST(DataGrid, TheSelectedDarkRowIsDrawnWithLightText) {
    GridFixture f;
    const QColor dark(0x20, 0x20, 0x20);
    f.model->setRowStyle([&dark](Row, int) {
        RowStyle st;
        st.background = dark;
        st.foreground = QColor(Qt::black);
        st.keepWhenSelected = true;
        return st;
    });
    f.grid.resize(300, 200);
    // Making index 0 current makes row 0 the grid's current, selected row before the grab.
    f.view.setCurrentIndex(0);
    const QImage image = f.grid.viewport()->grab().toImage();
    const QRect row = f.grid.visualRect(f.model->index(0, 1));
    int light = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x)
            light += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    EXPECT_GT(light, 10);  // the bold name in white on the near-black row
}

// A model on a view of its own shows only that view's rows, and the navigator and the grid move
// only that view's cursor; a second view over the same table keeps its own cursor.
TEST(DataGrid, AGridOnAnOwnedViewShowsThatViewAndMovesOnlyItsCursor) {
    Table table(schemaOf(TableId::Cat));
    test::Changes tableChange(table);
    for (int i = 1; i <= 4; ++i)
        table.insert(tableChange.op(), {{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
    EXPECT_TRUE(tableChange.commit());
    TableView mine(table);
    // The filter leaves only codes 3 and 4, so the model has two rows.
    mine.setFilter(QStringLiteral("Code<>1 and Code<>2"));
    TableModel model(mine, {GridColumn::shown(
                               QStringLiteral("Наименование"),
                               [&table](Row r) { return table.text(r, 1); }, 200)});
    DataGrid grid(QStringLiteral("grdMine"));
    grid.bind(&model);
    // The navigator works on mine and the grid and carries only the First and Next buttons.
    DBNavigator nav(QStringLiteral("navMine"), mine, &grid,
                    {DBNavigator::First, DBNavigator::Next});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(&model.view(), &mine);
    TableView other(table);
    other.setCurrentIndex(0);
    // First and then Next go from code 3 to code 4, which is row 1 in the grid.
    nav.button(DBNavigator::First)->click();
    nav.button(DBNavigator::Next)->click();
    EXPECT_EQ(mine.currentCode(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // Choosing row 0 in the grid moves mine back to code 3 and leaves other at index 0.
    grid.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(mine.currentCode(), 3);
    EXPECT_EQ(other.currentIndex(), 0);  // another view's cursor stays
    // A new record reaches the grid once it is committed.
    table.insert(tableChange.op(), {{0, 5}, {1, QStringLiteral("Новая")}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(tableChange.commit());
    EXPECT_EQ(model.rowCount(), 3);
}

// Records that come and go around the current one leave the grid where
// the person put it: no reset, the scroll where it was, the same record
// current and selected (at its new row).
TEST(DataGrid, RowsThatComeAndGoKeepTheSelectionAndTheScroll) {
    Table table(schemaOf(TableId::Cat));
    test::Changes change(table);
    // Codes 2 to 201 make 200 records, more than fit in a 200-pixel-high grid, and leave code 1
    // free to be inserted later ahead of them all.
    for (int i = 2; i <= 201; ++i)
        table.insert(change.op(), {{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
    ASSERT_TRUE(change.commit());
    TableView view(table);
    // Sorting by Code makes a record's row its place in code order: codes 2 to 150 come before
    // 151, which puts code 151 at row 149.
    view.setSortName(QStringLiteral("Code"));
    TableModel model(view, {GridColumn::shown(
                               QStringLiteral("Наименование"),
                               [&table](Row r) { return table.text(r, 1); }, 200)});
    DataGrid grid(QStringLiteral("grdLong"));
    grid.bind(&model);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(view.setCurrentCode(151));
    QScrollBar* bar = grid.verticalScrollBar();
    // The scroll is moved away from row 149 so that a reset or a scroll to the current row would
    // show.
    bar->setValue(20);  // the person scrolled away from the current record
    // The spies start after the setup, so they count only what the later commits cause.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // One commit holds three changes: code 10 leaves from before 151, code 1 arrives before it and
    // code 100500 after it. 151 stays at row 149, and the count is 200 - 1 + 2 = 201.
    table.remove(change.op(), *table.findCode(10));
    table.insert(change.op(), {{0, 100500}, {1, QStringLiteral("Новая")}});
    table.insert(change.op(), {{0, 1}, {1, QStringLiteral("Первая")}});
    ASSERT_TRUE(change.commit());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model.rowCount(), 201);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(view.currentCode(), 151);
    EXPECT_EQ(grid.currentIndex().row(), 149);
    const QModelIndexList selected = grid.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 149);

    // The current record itself goes: the next one is current and shown.
    table.remove(change.op(), *table.findCode(151));
    ASSERT_TRUE(change.commit());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(view.currentCode(), 152);
    EXPECT_EQ(grid.currentIndex().row(), 149);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));
}

// The grid between two fields of a window, as it stands in a page or a
// dialog, with the window active so that the keys go where the focus is.
struct GridInWindow {
    // Places the grid, which belongs to the fixture, between two line edits. The layout and both
    // edits are children of the window and go with it.
    explicit GridInWindow(bool editable) {
        auto* l = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        after = new QLineEdit(&window);
        f.grid.setParent(&window);
        l->addWidget(before);
        l->addWidget(&f.grid);
        l->addWidget(after);
        // The tab order runs before, grid, after, so a Tab that leaves the grid lands in after and
        // a Backtab lands in before.
        QWidget::setTabOrder(before, &f.grid);
        QWidget::setTabOrder(&f.grid, after);
        // The single flag sets three things together: the grid's editing, Tab walking its cells,
        // and the model's editing.
        f.grid.setEditable(editable);
        f.grid.setTabWalksCells(editable);
        f.model->setEditable(editable);
        window.resize(400, 300);
        window.show();
        // The window is made active so that the keys QTest sends go to the focused widget.
        QApplication::setActiveWindow(&window);
    }
    // The grid is a member of f, not a heap child, so it is taken out of the window before the
    // members are destroyed.
    ~GridInWindow() { f.grid.setParent(nullptr); }
    QWidget window;
    GridFixture f;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
};

// Tab moves between the controls of a window; only a grid filled in like a
// sheet keeps it for its cells, and Ctrl+Tab leaves even that one. No key
// that moves the focus changes the current record.
TEST(DataGrid, TabLeavesAGridThatIsNotEditedCellByCell) {
    struct Case {
        bool editable;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* focusAfter;  // "before", "grid", "after"
    };
    // A non-editable grid gives up the focus on Tab, Ctrl+Tab or Backtab. An editable grid keeps
    // plain Tab for its cells, while Ctrl+Tab and Ctrl+Shift+Backtab still leave it.
    const Case cases[] = {
        {false, Qt::Key_Tab, Qt::NoModifier, "after"},
        {false, Qt::Key_Backtab, Qt::ShiftModifier, "before"},
        {false, Qt::Key_Tab, Qt::ControlModifier, "after"},
        {true, Qt::Key_Tab, Qt::NoModifier, "grid"},
        {true, Qt::Key_Tab, Qt::ControlModifier, "after"},
        {true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "before"},
    };
    for (const Case& c : cases) {
        GridInWindow w(c.editable);
        // Index 2 is made current here, and every key must leave it at 2.
        w.f.view.setCurrentIndex(2);
        // The focus arrives as if by Tab, the way the grid is entered from before.
        w.f.grid.setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), &w.f.grid);
        QTest::keyClick(&w.f.grid, c.key, c.mods);
        const QString focus = QApplication::focusWidget() == w.before    ? "before"
                              : QApplication::focusWidget() == w.after   ? "after"
                              : QApplication::focusWidget() == &w.f.grid ? "grid"
                                                                         : "elsewhere";
        EXPECT_EQ(focus, QLatin1String(c.focusAfter)) << c.editable << " " << c.key;
        EXPECT_EQ(w.f.view.currentIndex(), 2) << c.editable << " " << c.key;
        if (focus == QLatin1String("grid")) {
            // A Tab kept by the grid is expected to land on column 1.
            EXPECT_EQ(w.f.grid.currentIndex().column(), 1);
        }
    }
}

// The current row is marked on white rows and on coloured ones, whether the
// grid has the focus or not: a dark frame along the row and a marker in its
// first column; the other rows carry neither. The chosen row's text stays in
// its own weight.
TEST(DataGrid, TheCurrentRowIsFramedAndMarkedWithOrWithoutFocus) {
    struct Case {
        std::optional<QColor> background;
        bool focused;
    };
    const Case cases[] = {{std::nullopt, true},
                          {std::nullopt, false},
                          {QColor(200, 230, 200), true},
                          {QColor(200, 230, 200), false}};
    for (const Case& c : cases) {
        GridInWindow w(false);
        // Highlight is set to white with black text in both groups, so the selection itself adds
        // no dark pixels; dark pixels on row 2 then come from the frame and the marker.
        QPalette pal = w.f.grid.palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Highlight, Qt::white);
            pal.setColor(group, QPalette::HighlightedText, Qt::black);
        }
        w.f.grid.setPalette(pal);
        w.f.model->setRowStyle([&c](Row, int) {
            RowStyle st;
            st.background = c.background;
            // keepWhenSelected is set only on coloured rows, so a white row falls back to the
            // plain white highlight.
            st.keepWhenSelected = c.background.has_value();
            return st;
        });
        w.f.view.setCurrentIndex(2);
        // The unfocused cases move the focus to the line edit after, so the grid is drawn without
        // the focus.
        if (c.focused)
            w.f.grid.setFocus();
        else
            w.after->setFocus();
        // Pending events are handled before the grab, so the focus change and the repaint are
        // done.
        QApplication::processEvents();
        const QImage image = w.f.grid.viewport()->grab().toImage();
        // Dark pixels along the top edge of a row, over both columns.
        auto darkAlongTop = [&](int row) {
            const QRect first = w.f.grid.visualRect(w.f.model->index(row, 0));
            const QRect second = w.f.grid.visualRect(w.f.model->index(row, 1));
            int dark = 0;
            // Samples one line of pixels just inside the row's top edge, from the left of column 0
            // to the right of column 1, and counts grey levels below 80.
            for (int x = first.left(); x <= second.right(); ++x)
                dark += qGray(image.pixel(x, first.top() + 1)) < 80 ? 1 : 0;
            return dark;
        };
        // Dark pixels in the left part of the first column, between the
        // edges: the marker.
        auto darkMarker = [&](int row) {
            const QRect first = w.f.grid.visualRect(w.f.model->index(row, 0));
            int dark = 0;
            for (int y = first.top() + 3; y <= first.bottom() - 3; ++y) {
                // Counts dark pixels in a strip from 3 to 9 pixels right of the first column's
                // left edge, 3 pixels in from its top and bottom.
                for (int x = first.left() + 3; x < first.left() + 10; ++x)
                    dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
            }
            return dark;
        };
        // Row 2 must be dark along more than 90% of both columns' width and row 3 along less than
        // 10%; the marker needs more than four dark pixels on row 2 and none on row 3.
        const int width = w.f.grid.columnWidth(0) + w.f.grid.columnWidth(1);
        EXPECT_GT(darkAlongTop(2), width * 9 / 10) << c.focused;
        EXPECT_GT(darkMarker(2), 4) << c.focused;
        EXPECT_LT(darkAlongTop(3), width / 10) << c.focused;
        EXPECT_EQ(darkMarker(3), 0) << c.focused;
    }
}

}  // namespace
}  // namespace velmara
