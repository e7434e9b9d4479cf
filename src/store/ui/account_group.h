// SPDX-License-Identifier: GPL-3.0-or-later
// The account group shared by the entry dialogs and the account choice: a
// grid of accounts ("Название", "Сокр.", "Остаток") and under it the default
// account's mark, the rate and the user's converted total with its button
// "<Расчет>". The dialog that lays the group out fills the fields from its
// own view of the accounts and connects the button to its own total.
#pragma once

#include <QChar>

#include <vector>

#include "store/ui/table_model.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace velmara {

class DataGrid;
class Table;

// The three columns over `accounts`; the table must outlive the model.
std::vector<GridColumn> accountColumns(const Table& accounts, QChar decSep);

// The selected cell of an account grid is black on white, focused or not.
void blackOnWhiteSelection(QWidget* grid);

// The controls under the grid, all children of the group.
struct AccountGroupControls {
    QCheckBox* main = nullptr;     // "cbMain": shows the mark, never changes it
    QLineEdit* kurs = nullptr;     // "eKurs", read-only
    QLineEdit* sumOst = nullptr;   // "eSumOst", read-only
    QToolButton* total = nullptr;  // "sbSumOst"
};

// Lays `grid` and the controls under it out in `group`.
AccountGroupControls layAccountGroup(QGroupBox* group, DataGrid* grid);

}  // namespace velmara
