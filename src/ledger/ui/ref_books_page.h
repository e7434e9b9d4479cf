// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Справочники" (tsSprv): expense categories, the subcategories of
// the current category and the income sources, each in its own box with a
// grid in which names are typed, a navigator, a find button and a
// save-and-refresh button. Categories and income sources also have a colour
// panel; their rows are painted in their colour. The categories grid's
// context menu imports a ready set of categories from a file.
//
// The page owns its three views: the categories, the subcategories of the
// category current in the categories view, and the income sources; their
// orders are chosen by the column titles. The rules are handed the records
// by Code.
#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "store/schema.h"
#include "store/table_view.h"

class QMenu;

namespace velmara {

class DataGrid;

// A small panel that shows a colour (white when there is none) and reports a
// click of the left mouse button.
class ColorPanel : public QFrame {
    Q_OBJECT

  public:
    ColorPanel(const QString& objectName, QWidget* parent = nullptr);
    // `bgr` in the program's 0x00BBGGRR form.
    void showColor(std::optional<uint32_t> bgr);
    QColor color() const;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class RefBooksPage : public Page {
    Q_OBJECT

  public:
    explicit RefBooksPage(const PageServices& s, QWidget* parent = nullptr);
    void entered() override;
    void started() override;
    bool left() override;

    TableView& categories() { return catView_; }
    TableView& subcategories() { return subView_; }
    TableView& incomeSources() { return sourceView_; }

  private:
    QWidget* buildCategories();
    QWidget* buildSubcategories();
    QWidget* buildIncomeSources();
    // The current category changed: its subcategories and its colour.
    void categoryMoved();
    void showCategoryColor();
    void showIncomeSourceColor();
    // A title click: the order by `field`, with the hourglass meanwhile.
    void sortBy(TableView& view, const QString& field);
    // After an add: the book in code order with the new record current.
    void showAdded(TableView& view, std::optional<int32_t> code);
    // After an insert: the name cell of the new record is opened for typing.
    void editName(DataGrid* grid, int nameColumn);

    Database& db_;
    UserInteraction& ui_;
    std::function<void(int)> runHelp_;
    TableView catView_;
    TableView subView_;
    TableView sourceView_;
    DataGrid* cats_ = nullptr;
    DataGrid* subs_ = nullptr;
    DataGrid* sources_ = nullptr;
    ColorPanel* catColor_ = nullptr;
    ColorPanel* sourceColor_ = nullptr;
    std::optional<int32_t> shownCategory_;  // the category whose subcategories are shown
    QMenu* importMenu_ = nullptr;
};

}  // namespace velmara
