// The page "Пользователи/Счета" (tsCounts): the users of the household on the
// left, the chosen user's accounts on the right.
#pragma once

#include "app/ui/page.h"

namespace velmara {

class AccountsPanel;
class DataGrid;
class TableModel;

class CountsPage : public Page {
    Q_OBJECT

  public:
    explicit CountsPage(Session& s, QWidget* parent = nullptr);
    void entered() override;

    DataGrid* usersGrid() const { return users_; }
    AccountsPanel* accounts() const { return accounts_; }

  private:
    TableModel* model_;
    DataGrid* users_;
    AccountsPanel* accounts_;
};

}  // namespace velmara
