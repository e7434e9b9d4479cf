// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder list: the grid grdShow (message, day of the month, "Да"/"Нет"),
// its navigator DBNavigator11, the save button SpeedButton39, the search
// button SpeedButton40 and the context menu PopupMenu1 with N5, which makes
// the current reminder due again. It sits on the options page.
//
// The panel owns its view of tbShow (order chosen by the column titles) and
// hands the rules the records by Code.
#pragma once

#include <QWidget>

#include <functional>

#include "store/table_view.h"

class QMenu;

namespace velmara {

class DataGrid;
class Database;
class UserInteraction;

class RemindersPanel : public QWidget {
    Q_OBJECT

  public:
    // `runHelp` is the main window's RunHelp, for the help button
    // SpeedButton35; with none the button stays disabled.
    RemindersPanel(Database& db, UserInteraction& ui, const std::function<void(int)>& runHelp,
                   QWidget* parent = nullptr);

    TableView& reminders() { return view_; }

  private:
    void sortBy(int column);

    Database& db_;
    UserInteraction& ui_;
    TableView view_;
    DataGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace velmara
