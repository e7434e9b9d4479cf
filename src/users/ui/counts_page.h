// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Пользователи/Счета" (tsCounts): the users of the household on the
// left, the chosen user's accounts on the right.
//
// Owns its view of tbUsers (the users grid, its order and its current user);
// the user current there chooses whose accounts the accounts panel shows.
// Leaving the page is the save point of the users and the accounts.
#pragma once

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "store/table_view.h"

namespace velmara {

class AccountsPanel;
class DataGrid;
class TableModel;

class CountsPage : public Page {
    Q_OBJECT

  public:
    explicit CountsPage(const PageServices& s, QWidget* parent = nullptr);
    void started() override;
    void entered() override;
    bool left() override;

    DataGrid* usersGrid() const { return users_; }
    TableView& usersView() { return view_; }
    AccountsPanel* accounts() const { return accounts_; }

  private:
    Database& db_;
    UserInteraction& ui_;
    const Clock& clock_;
    TableView view_;
    TableModel* model_;
    DataGrid* users_;
    AccountsPanel* accounts_;
};

}  // namespace velmara
