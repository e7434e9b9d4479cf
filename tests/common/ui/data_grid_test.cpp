/*
 * Checks DataGrid bound to a TableModel over a five-row category table. It must show the model's
 * rows, keep its current row in step with the table's cursor in both directions, keep column
 * widths when the table changes, and route edits through each column's setter. The fixture's code
 * column has no setter, so it cannot be edited, and its name column's setter refuses empty text.
 * Header clicks are observed through the titleClicked signal.
 */
#include "common/ui/data_grid.h"

#include <QHeaderView>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "store/table.h"

namespace velmara {
namespace {

// The column lambdas capture this, so a fixture must stay where it was made and never be copied.
// Members are destroyed in reverse order: the grid goes before the model it shows, and the model
// before the table it reads.
struct GridFixture {
    GridFixture() : table(schemaOf(TableId::Cat)) {
        for (int i = 1; i <= 5; ++i)
            table.insert({{0, i}, {1, QStringLiteral("Категория %1").arg(i)}});
        model = std::make_unique<TableModel>(
            table, std::vector<GridColumn>{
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
                            if (t.isEmpty()) return false;
                            table.setValue(r, 1, t);
                            return true;
                        },
                        {},
                        {}}});
        grid.bind(model.get());
    }
    Table table;
    std::unique_ptr<TableModel> model;
    DataGrid grid{QStringLiteral("grdTest")};
};

TEST(DataGrid, ShowsTheViewAndFollowsTheCursorBothWays) {
    GridFixture f;
    EXPECT_EQ(f.grid.objectName(), QStringLiteral("grdTest"));
    EXPECT_EQ(f.model->rowCount(), 5);
    EXPECT_EQ(f.model->data(f.model->index(2, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Категория 3"));
    f.table.setCurrentIndex(1);
    EXPECT_EQ(f.grid.currentIndex().row(), 1);
    f.grid.setCurrentIndex(f.model->index(3, 0));
    EXPECT_EQ(f.table.currentIndex(), 3);
    // Filtering drops the row with code 1, and the grid's current row must still match the table's
    // cursor.
    f.table.setFilter(QStringLiteral("Code<>1"));
    EXPECT_EQ(f.model->rowCount(), 4);
    EXPECT_EQ(f.grid.currentIndex().row(), f.table.currentIndex());
}

TEST(DataGrid, ColumnWidthsSurviveChangesOfTheTable) {
    GridFixture f;
    f.grid.setColumnWidth(0, 77);
    // Inserting makes the new record current and must not reset a width that was set by hand.
    f.table.insert({{0, 6}, {1, QStringLiteral("Новая")}});
    EXPECT_EQ(f.grid.columnWidth(0), 77);
    EXPECT_EQ(f.model->rowCount(), 6);
    EXPECT_EQ(f.grid.currentIndex().row(), 5);  // the new record is current
}

TEST(DataGrid, EditsGoThroughTheColumnsRule) {
    GridFixture f;
    EXPECT_FALSE(f.model->flags(f.model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model->flags(f.model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model->setData(f.model->index(0, 1), QStringLiteral("Еда"), Qt::EditRole));
    EXPECT_EQ(f.table.text(*f.table.findCode(1), 1), QStringLiteral("Еда"));
    // The setter refuses the empty name, so setData fails and the stored name stays.
    EXPECT_FALSE(f.model->setData(f.model->index(0, 1), QString(), Qt::EditRole));
    EXPECT_EQ(f.table.text(*f.table.findCode(1), 1), QStringLiteral("Еда"));
    QSignalSpy titles(&f.grid, &DataGrid::titleClicked);
    f.grid.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(titles.count(), 1);
    // The signal's second argument carries the clicked column's title.
    EXPECT_EQ(titles.at(0).at(1).toString(), QStringLiteral("Наименование"));
}

}  // namespace
}  // namespace velmara
