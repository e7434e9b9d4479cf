// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts half of the page "Пользователи/Счета": the accounts of the
// user chosen in the users grid, editable in place, with the default and
// not-active marks, the rate, the converted total, finding, refreshing and
// the orders of the context menu.
//
// Owns its view of tbCounts: filtered to the user the page names through
// showUser(), ordered as the person chose, with its own current account.
// The grid's height follows "grdCounts.Height" of the options; a height the
// person gives it by dragging the divider below it is kept there.
#pragma once

#include <QGroupBox>

#include <functional>
#include <optional>

#include "store/table_view.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolButton;

namespace velmara {

class Clock;
class Database;
class InactiveAccounts;
class Formats;
struct Options;
class UserInteraction;
class DataGrid;
class DBNavigator;
class TableModel;

class AccountsPanel : public QGroupBox {
    Q_OBJECT

  public:
    AccountsPanel(Database& db, InactiveAccounts& marks, UserInteraction& ui,
                  const Formats& formats, const Clock& clock, Options& options,
                  QWidget* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    TableView& view() { return view_; }
    // The users grid moved: shows the accounts of `userCode` (none when
    // nullopt) and clears the total. Nothing moves while a report runs.
    void showUser(std::optional<int32_t> userCode);
    // Shows the current account's marks and rate.
    void showCurrent();
    // Gives the grid the height stored in the options.
    void applyGridHeight();
    // A button of the page that holds the panel, at the end of the row of
    // the panel's own buttons (the help button).
    void addButton(QWidget* b);
    // Puts a control of another part (the rates button) right of the rate.
    void addBesideRate(QWidget* w);

  private:
    void sortBy(const QString& order);

    void run(const std::function<void()>& step);

    Database& db_;
    InactiveAccounts& marks_;
    UserInteraction& ui_;
    const Formats& formats_;
    const Clock& clock_;
    Options& options_;
    TableView view_;
    std::optional<int32_t> user_;
    bool filtered_ = false;  // the view shows the accounts of user_
    TableModel* model_;
    DataGrid* grid_;
    DBNavigator* navigator_;
    QCheckBox* main_;
    QCheckBox* inactive_;
    QLineEdit* kurs_;
    QHBoxLayout* rateRow_;
    QLineEdit* sumOst_;
    QMenu* menu_;
    QSplitter* split_;
    QHBoxLayout* top_;
    bool showing_ = false;
};

}  // namespace velmara
