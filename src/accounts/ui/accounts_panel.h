// The accounts half of the page "Пользователи/Счета": the accounts of the
// user chosen in the users grid, editable in place, with the default and
// not-active marks, the rate, the converted total, finding, refreshing and
// the orders of the context menu.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace velmara {

class Clock;
class Database;
class Formats;
class UserInteraction;
class DataGrid;
class DBNavigator;
class TableModel;

class AccountsPanel : public QGroupBox {
    Q_OBJECT

  public:
    AccountsPanel(Database& db, UserInteraction& ui, const Formats& formats, const Clock& clock,
                  const bool& reportRun, QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    // The users grid moved to another user: the total is cleared.
    void userChanged();
    // Shows the current account's marks and rate.
    void showCurrent();

  private:
    void sortBy(const QString& order);

    Database& db_;
    UserInteraction& ui_;
    const Formats& formats_;
    const Clock& clock_;
    const bool& reportRun_;
    TableModel* model_;
    DataGrid* grid_;
    DBNavigator* navigator_;
    QCheckBox* main_;
    QCheckBox* inactive_;
    QLineEdit* kurs_;
    QLineEdit* sumOst_;
    QMenu* menu_;
    bool showing_ = false;
};

}  // namespace velmara
