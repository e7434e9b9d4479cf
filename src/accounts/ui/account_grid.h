// The accounts grid of the account dialogs ("Название", "Сокр.",
// "Остаток") over one AccountSide: read-only, the selected cell black on
// white, the default account's row bold, and the titles sorting the side.
#pragma once

#include <QString>

class QWidget;

namespace velmara {

class AccountSide;
class DataGrid;
class Formats;

// The grid is a child of `parent`; `side` must outlive it.
DataGrid* makeAccountGrid(const QString& objectName, AccountSide& side, const Formats& formats,
                          QWidget* parent);

}  // namespace velmara
