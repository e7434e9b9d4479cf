// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts grid of the account dialogs ("Название", "Сокр.",
// "Остаток") over one AccountSide: read-only, the selected cell black on
// white, the default account's row bold, the accounts marked not active in
// silver where they are offered at all, and the titles sorting the side.
#pragma once

#include <QString>

class QWidget;

namespace velmara {

class AccountMarks;
class AccountSide;
class DataGrid;
class Formats;

// The grid is a child of `parent`; `side` must outlive it, and so must
// `marks` (the not-active marks drawn in silver; none when null).
DataGrid* makeAccountGrid(const QString& objectName, AccountSide& side, const Formats& formats,
                          QWidget* parent, const AccountMarks* marks = nullptr);

}  // namespace velmara
