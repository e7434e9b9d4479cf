// The page "Пользователи/Счета" (tsCounts): the users of the household on the
// left, the chosen user's accounts on the right.
#pragma once

#include "common/ui/page.h"
#include "common/ui/page_services.h"

namespace velmara {

class AccountsPanel;
class DataGrid;
class TableModel;

class CountsPage : public Page {
    Q_OBJECT

  public:
    explicit CountsPage(const PageServices& s, QWidget* parent = nullptr);
    void entered() override;

    DataGrid* usersGrid() const { return users_; }
    AccountsPanel* accounts() const { return accounts_; }

  private:
    Database& db_;
    UserInteraction& ui_;
    const Clock& clock_;
    const bool& reportRun_;
    TableModel* model_;
    DataGrid* users_;
    AccountsPanel* accounts_;
};

}  // namespace velmara
