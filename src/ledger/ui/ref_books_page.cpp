// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/ref_books_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "common/clock.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/ui/colors.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "common/ui/scrolling_row.h"
#include "ledger/exchange_files.h"
#include "ledger/reference_books.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"

namespace velmara {

namespace {

// A grid some of whose rows cannot be edited (the "<не указано>"
// subcategories): instead of opening a cell editor it explains why. A single
// click on the selected cell is only refused, without the explanation, so
// that clicking around does not bring up messages.
class GuardedEditGrid : public DataGrid {
  public:
    // Both callbacks are kept for the grid's life: `locked` is asked with the model row of a cell
    // about to be edited, and `explain` runs each time such an edit is refused for any trigger
    // other than a click on the already selected cell.
    GuardedEditGrid(const QString& objectName, std::function<bool(int row)> locked,
                    std::function<void()> explain, QWidget* parent)
        : DataGrid(objectName, parent), locked_(std::move(locked)), explain_(std::move(explain)) {}

    using DataGrid::edit;

  protected:
    // It first works out whether the base grid would really open an editor: the index is valid, no
    // editor is open, the trigger is allowed, and the model marks the cell editable. Only then is
    // `locked_` consulted, so moves and clicks that would not edit anything never bring up the
    // message. Anything not refused goes on to DataGrid::edit unchanged.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        // Example: a double-click on a locked row, with double-click among the grid's edit
        // triggers, gives wouldEdit true and locked true. The trigger is not SelectedClicked, so
        // the message is shown and false is returned. A later single click on that selected cell
        // is refused without a message.
        const bool wouldEdit = index.isValid() && state() != EditingState &&
                               (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                               (model()->flags(index) & Qt::ItemIsEditable);
        if (wouldEdit && locked_(index.row())) {
            if (trigger != SelectedClicked) explain_();
            return false;
        }
        return DataGrid::edit(index, trigger, event);
    }

  private:
    // Called with whatever row the index has, so the supplied function must itself cope with rows
    // outside the shown list.
    std::function<bool(int row)> locked_;
    std::function<void()> explain_;
};

// Field 0 of the record, as a decimal number; a record with no integer in field 0 gets empty text
// rather than "0".
QString codeText(Table& t, Row r) {
    auto code = t.intValue(r, 0);
    return code ? QString::number(*code) : QString();
}

// Rows with a colour are painted in it with black text, also when selected.
RowStyle colouredRow(Table& t, Row r, int colorField) {
    // With no colour stored, the style is returned with nothing set, so the row is painted as
    // usual.
    RowStyle st;
    if (auto c = t.intValue(r, colorField)) {
        // The stored integer is turned into a colour with toQColor, the same conversion
        // ColorPanel::showColor uses for the panel.
        st.background = toQColor(static_cast<uint32_t>(*c));
        st.foreground = QColor(Qt::black);
        st.keepWhenSelected = true;
    }
    return st;
}

// The hints passed in here are a title and a longer text joined by '|', and setHint is given them
// as they are.
QToolButton* toolButton(const QString& name, const QString& text, const QString& hint,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    setHint(b, hint);
    return b;
}

// Builds one of the page's three groups. The navigator sits in a row above the grid, and the
// optional colour swatch, the find, save and help buttons sit in a row below it. Each row is
// wrapped in a ScrollingRow.
QGroupBox* box(const QString& name, const QString& title, QWidget* navigator, QWidget* find,
               QWidget* save, QWidget* help, DataGrid* grid, QWidget* colorPanel, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* layout = new QVBoxLayout(g);
    // The navigator alone above the list and the other buttons below it:
    // three lists then fit side by side in a window of 1055 pixels.
    auto* top = new QHBoxLayout;
    top->addWidget(navigator);
    top->addStretch(1);
    layout->addWidget(new ScrollingRow(top, g));
    // Stretch 1 gives the grid all the spare height of the group; the two button rows keep their
    // own height.
    layout->addWidget(grid, 1);
    auto* bottom = new QHBoxLayout;
    // Null for the subcategories, which have no colour of their own; the "Цвет:" label is then
    // left out too.
    if (colorPanel) {
        bottom->addWidget(new QLabel(QStringLiteral("Цвет:"), g));
        bottom->addWidget(colorPanel);
    }
    bottom->addStretch(1);
    bottom->addWidget(find);
    bottom->addWidget(save);
    bottom->addWidget(help);
    layout->addWidget(new ScrollingRow(bottom, g));
    return g;
}

// The eight buttons shared by all three navigators; each list then gives Insert and Delete its own
// handler through onButton.
const std::initializer_list<DBNavigator::Button> kNavigatorButtons = {
    DBNavigator::First,  DBNavigator::Prior,  DBNavigator::Next, DBNavigator::Last,
    DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel};

}  // namespace

// ---- ColorPanel --------------------------------------------------------------

ColorPanel::ColorPanel(const QString& objectName, QWidget* parent) : QFrame(parent) {
    setObjectName(objectName);
    setFrameShape(QFrame::Box);
    // A fixed 60 by 22 swatch, so that it lines up with the buttons in the bottom row.
    setFixedSize(60, 22);
    // Needed so the frame fills itself with the palette's Window colour that showColor sets.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    showColor(std::nullopt);
}

void ColorPanel::showColor(std::optional<uint32_t> bgr) {
    QPalette pal = palette();
    // No colour is shown as white, so color() cannot tell "no colour" from a stored white.
    pal.setColor(QPalette::Window, bgr ? toQColor(*bgr) : QColor(Qt::white));
    setPalette(pal);
}

QColor ColorPanel::color() const {
    return palette().color(QPalette::Window);
}

void ColorPanel::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    // The click is emitted only for a left-button release inside the panel; pressing and then
    // dragging out of it does nothing, as with a button.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// ---- RefBooksPage ------------------------------------------------------------

RefBooksPage::RefBooksPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsSprv"), parent),
      db_(s.db),
      ui_(s.ui),
      runHelp_(s.runHelp),
      catView_(s.db.tbCat()),
      subView_(s.db.tbUnCat()),
      sourceView_(s.db.tbInData()) {
    // Sets the subcategory filter before any grid exists; catColor_ is created later in
    // buildCategories, and showCategoryColor checks for it.
    categoryMoved();
    auto* layout = new QHBoxLayout(this);
    // Equal stretch for the three groups, so the lists share the page width evenly.
    layout->addWidget(buildCategories(), 1);
    layout->addWidget(buildSubcategories(), 1);
    layout->addWidget(buildIncomeSources(), 1);

    // A new current category, or a change in which categories are shown, refilters the
    // subcategories and updates the swatch.
    connect(&catView_, &TableView::currentChanged, this, [this](int) { categoryMoved(); });
    connect(&catView_, &TableView::shownChanged, this, [this] { categoryMoved(); });
    // A change to a record's data may change its colour, so only the swatch is refreshed.
    connect(&catView_, &TableView::rowChanged, this, [this](int) { showCategoryColor(); });
    // Income sources have no dependent list; moving or editing only refreshes their swatch.
    connect(&sourceView_, &TableView::currentChanged, this,
            [this](int) { showIncomeSourceColor(); });
    connect(&sourceView_, &TableView::rowChanged, this, [this](int) { showIncomeSourceColor(); });
}

QWidget* RefBooksPage::buildCategories() {
    Table& cat = db_.tbCat();
    std::vector<GridColumn> cols;
    // The code column has no setter, so it cannot be edited in the grid.
    cols.push_back({QStringLiteral("Код"),
                    [&cat](Row r) { return codeText(cat, r); },
                    Qt::AlignRight | Qt::AlignVCenter,
                    50,
                    {},
                    {},
                    {}});
    // A typed name is handed to renameCategory with the row, and its result goes back to the
    // model.
    cols.push_back({QStringLiteral("Наименование"),
                    [&cat](Row r) { return cat.text(r, F::Cat::Name); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    200,
                    [this](Row r, const QString& t) { return renameCategory(db_, ui_, r, t); },
                    {},
                    {}});
    auto* model = new TableModel(catView_, std::move(cols), this);
    // The style ignores the column, so the whole row takes the category's colour.
    model->setRowStyle([this, &cat](Row r, int) { return colouredRow(cat, r, F::Cat::Color); });
    cats_ = new DataGrid(QStringLiteral("grdRash"), this);
    cats_->bind(model);
    cats_->setEditable(true);
    connect(cats_, &DataGrid::titleClicked, this, [this](int col, const QString&) {
        // Column 0 sorts by code; any other title sorts by name.
        sortBy(catView_, col == 0 ? QStringLiteral("Code") : QStringLiteral("Name"));
    });

    importMenu_ = new QMenu(this);
    importMenu_->setObjectName(QStringLiteral("pumImportSp"));
    QAction* import = importMenu_->addAction(QStringLiteral("Импорт справочников..."));
    import->setObjectName(QStringLiteral("mnImportSp"));
    // Open cell edits in both grids are closed with false, as before a delete, while the save and
    // colour buttons pass true.
    connect(import, &QAction::triggered, this, [this] {
        cats_->finishEditing(false);
        subs_->finishEditing(false);
        guarded(
            [&] {
                // Only after an import that reports success does the last category become current.
                if (importCategories(db_, ui_)) catView_.last();
            },
            this);
    });
    cats_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the grid, before the menu pops up there.
    connect(cats_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { importMenu_->popup(cats_->viewport()->mapToGlobal(p)); });

    auto* nav =
        new DBNavigator(QStringLiteral("DBNavigator1"), catView_, cats_, kNavigatorButtons, this);
    // Adds a record and switches the list to code order with it current, then opens the name cell
    // (column 1) for typing.
    nav->onButton(DBNavigator::Insert, [this] {
        cats_->finishEditing(true);
        showAdded(catView_, addCategory(db_));
        editName(cats_, 1);
    });
    nav->onButton(DBNavigator::Delete, [this] {
        cats_->finishEditing(false);
        // The current category's code, possibly empty, goes to deleteCategory, which also gets ui_
        // to talk to the person.
        deleteCategory(db_, ui_, catView_.currentCode());
    });
    auto* find =
        toolButton(QStringLiteral("SpeedButton5"), QStringLiteral("Поиск"),
                   QStringLiteral("Поиск|Найти категорию по первым буквам наименования"), this);
    connect(find, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                // Searches only the rows the view shows; when nothing is found the current record
                // stays as it was.
                if (auto c = findCategory(db_, ui_, catView_.rows())) catView_.setCurrentCode(*c);
            },
            this);
    });
    auto* save = toolButton(
        QStringLiteral("SpeedButton6"), QStringLiteral("<->"),
        QStringLiteral("Сохранить и обновить|Записать категории и показать конец списка"), this);
    connect(save, &QToolButton::clicked, this, [this] {
        cats_->finishEditing(true);
        guarded(
            [&] {
                // Writes just the categories table, then shows the end of the list.
                saveBook(db_, TableId::Cat);
                catView_.last();
            },
            this);
    });

    catColor_ = new ColorPanel(QStringLiteral("pCatColor"), this);
    setHint(catColor_, QStringLiteral("Цвет категории|Нажмите, чтобы выбрать цвет категории и "
                                      "всех ее подкатегорий"));
    // Picking a category colour can change subcategory records too (the hint says all of its
    // subcategories), so the current subcategory's code is saved and made current again
    // afterwards.
    connect(catColor_, &ColorPanel::clicked, this, [this] {
        cats_->finishEditing(true);
        guarded(
            [&] {
                // The same subcategory stays current.
                const auto keep = subView_.currentCode();
                chooseCategoryColor(db_, ui_, catView_.currentCode());
                if (keep) subView_.setCurrentCode(*keep);
            },
            this);
        // Called after guarded, so the swatch shows the stored colour even when choosing failed or
        // was abandoned.
        showCategoryColor();
    });
    return box(QStringLiteral("GroupBox1"), QStringLiteral("Категории расходов"), nav, find, save,
               helpButton(QStringLiteral("SpeedButton32"), help::RefBooks, runHelp_, this), cats_,
               catColor_, this);
}

QWidget* RefBooksPage::buildSubcategories() {
    Table& unCat = db_.tbUnCat();
    std::vector<GridColumn> cols;
    cols.push_back({QStringLiteral("Наименование"),
                    [&unCat](Row r) { return unCat.text(r, F::UnCat::Name); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    200,
                    [this](Row r, const QString& t) { return renameSubcategory(db_, ui_, r, t); },
                    {},
                    {}});
    auto* model = new TableModel(subView_, std::move(cols), this);
    // Rows whose subcategory subcategoryEditable refuses, such as "<не указано>", cannot be
    // renamed; trying it explains why in a message.
    subs_ = new GuardedEditGrid(
        QStringLiteral("DBGrid2"),
        [this](int row) {
            // Rows outside the shown list are never locked, so the range check keeps rowAt from
            // being asked for them.
            return row >= 0 && row < subView_.count() &&
                   !subcategoryEditable(db_, subView_.rowAt(row));
        },
        [this] {
            ui_.message(QStringLiteral("Данную подкатегорию нельзя редактировать!"),
                        QStringLiteral("Информация"), MessageKind::Information);
        },
        this);
    subs_->bind(model);
    subs_->setEditable(true);
    connect(subs_, &DataGrid::titleClicked, this,
            [this](int, const QString&) { sortBy(subView_, QStringLiteral("Name")); });

    auto* nav =
        new DBNavigator(QStringLiteral("DBNavigator2"), subView_, subs_, kNavigatorButtons, this);
    nav->onButton(DBNavigator::Insert, [this] {
        subs_->finishEditing(true);
        // The new subcategory belongs to the current category. Only when a code comes back is it
        // shown and its name cell (column 0 here) opened.
        if (auto code = addSubcategory(db_, catView_.currentCode())) {
            showAdded(subView_, code);
            editName(subs_, 0);
        }
    });
    nav->onButton(DBNavigator::Delete, [this] {
        subs_->finishEditing(false);
        deleteSubcategory(db_, ui_, subView_.currentCode(), true);
    });
    auto* find =
        toolButton(QStringLiteral("SpeedButton2"), QStringLiteral("Поиск"),
                   QStringLiteral("Поиск|Найти подкатегорию по первым буквам наименования"), this);
    connect(find, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                if (auto c = findSubcategory(db_, ui_, subView_.rows()))
                    subView_.setCurrentCode(*c);
            },
            this);
    });
    auto* save = toolButton(
        QStringLiteral("SpeedButton1"), QStringLiteral("<->"),
        QStringLiteral("Сохранить и обновить|Записать подкатегории и показать конец списка"), this);
    connect(save, &QToolButton::clicked, this, [this] {
        subs_->finishEditing(true);
        guarded(
            [&] {
                saveBook(db_, TableId::UnCat);
                subView_.last();
            },
            this);
    });
    return box(QStringLiteral("GroupBox2"), QStringLiteral("Подкатегории"), nav, find, save,
               helpButton(QStringLiteral("SpeedButton33"), help::RefBooks, runHelp_, this), subs_,
               nullptr, this);
}

// Built like the categories, but without the import menu and without keeping another list's
// current record when the colour changes.
QWidget* RefBooksPage::buildIncomeSources() {
    Table& src = db_.tbInData();
    std::vector<GridColumn> cols;
    cols.push_back({QStringLiteral("Код"),
                    [&src](Row r) { return codeText(src, r); },
                    Qt::AlignRight | Qt::AlignVCenter,
                    50,
                    {},
                    {},
                    {}});
    cols.push_back({QStringLiteral("Наименование"),
                    [&src](Row r) { return src.text(r, F::InData::Name); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    200,
                    [this](Row r, const QString& t) { return renameIncomeSource(db_, ui_, r, t); },
                    {},
                    {}});
    auto* model = new TableModel(sourceView_, std::move(cols), this);
    model->setRowStyle([this, &src](Row r, int) { return colouredRow(src, r, F::InData::Color); });
    sources_ = new DataGrid(QStringLiteral("grdInData"), this);
    sources_->bind(model);
    sources_->setEditable(true);
    connect(sources_, &DataGrid::titleClicked, this, [this](int col, const QString&) {
        sortBy(sourceView_, col == 0 ? QStringLiteral("Code") : QStringLiteral("Name"));
    });

    auto* nav = new DBNavigator(QStringLiteral("DBNavigator3"), sourceView_, sources_,
                                kNavigatorButtons, this);
    nav->onButton(DBNavigator::Insert, [this] {
        sources_->finishEditing(true);
        showAdded(sourceView_, addIncomeSource(db_));
        editName(sources_, 1);
    });
    nav->onButton(DBNavigator::Delete, [this] {
        sources_->finishEditing(false);
        deleteIncomeSource(db_, ui_, sourceView_.currentCode());
    });
    auto* find = toolButton(
        QStringLiteral("SpeedButton4"), QStringLiteral("Поиск"),
        QStringLiteral("Поиск|Найти источник дохода по первым буквам наименования"), this);
    connect(find, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                if (auto c = findIncomeSource(db_, ui_, sourceView_.rows()))
                    sourceView_.setCurrentCode(*c);
            },
            this);
    });
    auto* save = toolButton(
        QStringLiteral("SpeedButton3"), QStringLiteral("<->"),
        QStringLiteral("Сохранить и обновить|Записать источники дохода и показать конец списка"),
        this);
    connect(save, &QToolButton::clicked, this, [this] {
        sources_->finishEditing(true);
        guarded(
            [&] {
                saveBook(db_, TableId::InData);
                sourceView_.last();
            },
            this);
    });

    sourceColor_ = new ColorPanel(QStringLiteral("pInDataColor"), this);
    setHint(sourceColor_,
            QStringLiteral("Цвет источника дохода|Нажмите, чтобы выбрать цвет источника дохода"));
    connect(sourceColor_, &ColorPanel::clicked, this, [this] {
        sources_->finishEditing(true);
        // The swatch is refreshed after guarded, whatever the outcome of choosing.
        guarded([&] { chooseIncomeSourceColor(db_, ui_, sourceView_.currentCode()); }, this);
        showIncomeSourceColor();
    });
    return box(QStringLiteral("GroupBox3"), QStringLiteral("Источники дохода"), nav, find, save,
               helpButton(QStringLiteral("SpeedButton34"), help::RefBooks, runHelp_, this),
               sources_, sourceColor_, this);
}

// On each entry the subcategory filter and both swatches are taken again from the data.
void RefBooksPage::entered() {
    categoryMoved();
    showIncomeSourceColor();
}

// Saves categories, subcategories and income sources in that order. A failing status is thrown as
// StoreError, which ends the loop, so the later tables are not saved. Whatever guarded returns is
// the page's answer to being left.
bool RefBooksPage::left() {
    return guarded(
        [&] {
            for (TableId id : {TableId::Cat, TableId::UnCat, TableId::InData}) {
                Status st = db_.saveTable(id);
                if (!st) throw StoreError(st.message());
            }
        },
        this);
}

void RefBooksPage::started() {
    showCategoryColor();
    showIncomeSourceColor();
}

void RefBooksPage::categoryMoved() {
    // The subcategory list shows the current category's subcategories, none
    // without a current category.
    const auto code = catView_.currentCode();
    // The filter is set again only for a different category, or when the filter is off. Example:
    // moving from category 3 to 7 filters on subcategoriesOf(7); a second call while still on 7
    // with the filter on changes nothing.
    if (code != shownCategory_ || !subView_.filterOn()) {
        shownCategory_ = code;
        // With no current category the filter is built for -1.
        guarded([&] { subView_.setFilter(subcategoriesOf(code.value_or(-1)), true); }, this);
    }
    showCategoryColor();
}

void RefBooksPage::showCategoryColor() {
    // The panel does not exist yet during the constructor's first categoryMoved.
    if (!catColor_) return;
    catColor_->showColor(categoryColor(db_, catView_.currentCode()));
}

void RefBooksPage::showIncomeSourceColor() {
    if (!sourceColor_) return;
    sourceColor_->showColor(incomeSourceColor(db_, sourceView_.currentCode()));
}

void RefBooksPage::sortBy(TableView& view, const QString& field) {
    // The wait cursor is set once and restored once, around the re-sort inside guarded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { view.setSortName(field); }, this);
    QApplication::restoreOverrideCursor();
}

// Switches to code order before making the code current. With no code, only the order changes.
void RefBooksPage::showAdded(TableView& view, std::optional<int32_t> code) {
    view.setSortName(QStringLiteral("Code"));
    if (code) view.setCurrentCode(*code);
}

void RefBooksPage::editName(DataGrid* grid, int nameColumn) {
    TableModel* model = grid->tableModel();
    // The view's current index is used as the model row; with no current record the index is
    // invalid and no editor opens.
    const QModelIndex at = model->index(model->view().currentIndex(), nameColumn);
    if (!at.isValid()) return;
    grid->setCurrentIndex(at);
    // The public edit(index) goes through the protected edit with AllEditTriggers, so in the
    // subcategory grid a locked row gets the explanation instead of an editor.
    grid->edit(at);
}

}  // namespace velmara
