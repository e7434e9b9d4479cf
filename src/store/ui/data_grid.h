// SPDX-License-Identifier: GPL-3.0-or-later
// A grid bound to a view: shows a TableModel, keeps its current row and the
// current record of the model's view together, reports title clicks, and draws rows in
// the colours the model gives (also the selected row, when asked). The
// current row carries a frame and a marker, with or without the focus.
// Only a grid filled in like a sheet takes Tab for itself; Ctrl+Tab always
// leaves the grid.
#pragma once

#include <cstdint>
#include <optional>

#include <QTableView>

#include "store/ui/table_model.h"

namespace velmara {

class DataGrid : public QTableView {
    Q_OBJECT

  public:
    DataGrid(const QString& objectName, QWidget* parent = nullptr);

    // Shows the model and follows the cursor of its view; the grid takes no
    // ownership.
    void bind(TableModel* model);
    TableModel* tableModel() const { return model_; }
    // Whether typing or a double click starts editing a cell.
    void setEditable(bool editable);
    // For a grid filled in cell by cell like a sheet: Tab walks its cells
    // (Ctrl+Tab still leaves it). Other grids are one stop of Tab.
    void setTabWalksCells(bool walks) { setTabKeyNavigation(walks); }
    // Column widths from the model's column descriptions, or given ones.
    void applyColumnWidths();
    // Shows the view's current record as the current row.
    void followTable();
    // Ends the editing of a cell: keeps what was typed, or throws it away.
    void finishEditing(bool keep);

  signals:
    void titleClicked(int column, const QString& title);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    TableModel* model_ = nullptr;
    bool syncing_ = false;
    // The Code of the record last made current here: while it stays
    // current, the grid does not scroll to it.
    std::optional<int32_t> followedCode_;
};

}  // namespace velmara
