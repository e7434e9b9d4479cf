// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/account_grid.h"

#include "accounts/account_side.h"
#include "common/formats.h"
#include "common/ui/colors.h"
#include "common/ui/guard.h"
#include "ledger/account_marks.h"
#include "store/database.h"
#include "store/ui/account_group.h"
#include "store/ui/data_grid.h"
#include "store/ui/table_model.h"

namespace velmara {

// Builds a read-only grid over the side's view, with the columns from accountColumns. The model
// and the title-click connection belong to the grid, so they go away with it.
DataGrid* makeAccountGrid(const QString& objectName, AccountSide& side, const Formats& formats,
                          QWidget* parent, const AccountMarks* marks) {
    Table& accounts = side.accounts();
    auto* grid = new DataGrid(objectName, parent);
    auto* model = new TableModel(side.view(), accountColumns(accounts, formats.decSep()), grid);
    model->setEditable(false);
    // The style captures `accounts` by reference and `marks` as a pointer, so both must outlive
    // the grid. A row is bold when Main is set. It is silver only when marks exist, the row has a
    // code and that code is marked; a row without a code is never silver.
    model->setRowStyle([&accounts, marks](Row r, int) {
        RowStyle st;
        st.bold = accounts.boolean(r, F::Counts::Main);
        const auto code = accounts.intValue(r, F::Counts::Code);
        if (marks && code && marks->inactive(*code)) st.foreground = kSilver;
        return st;
    });
    grid->bind(model);
    blackOnWhiteSelection(grid);
    // A title click sorts the whole side by the clicked column index, and a failure goes through
    // guarded with the grid.
    QObject::connect(grid, &DataGrid::titleClicked, grid,
                     [&side, grid](int column, const QString&) {
                         guarded([&] { side.sortByColumn(column); }, grid);
                     });
    return grid;
}

}  // namespace velmara
