// SPDX-License-Identifier: GPL-3.0-or-later
// A record navigator bar: first, prior, next, last, and the buttons for
// insert, delete, edit, post and cancel that the page wires to its rules.
#pragma once

#include <QWidget>

#include <functional>
#include <map>

class QToolButton;

namespace velmara {

class Table;
class TableView;
class DataGrid;

class DBNavigator : public QWidget {
    Q_OBJECT

  public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };

    // Moves the cursor of `view` (owned by the page, outlives the bar);
    // `grid` (may be null) is the grid whose cell editor Post and Cancel
    // finish.
    DBNavigator(const QString& objectName, TableView& view, DataGrid* grid,
                std::initializer_list<Button> buttons, QWidget* parent = nullptr);

    // What the Insert, Delete and Edit buttons do.
    void onButton(Button b, std::function<void()> action);
    QToolButton* button(Button b) const;

  private:
    TableView& view_;
    DataGrid* grid_;
    std::map<Button, QToolButton*> buttons_;
    std::map<Button, std::function<void()>> actions_;
};

}  // namespace velmara
