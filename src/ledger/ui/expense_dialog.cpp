// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/expense_dialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "ledger/expense_entry.h"
#include "store/ui/data_grid.h"

namespace velmara {

namespace {

// Given to setHint for both quick-search edits.
const QString kFindHint =
    QStringLiteral("Введите первые буквы названия|Введите первые буквы названия");

// A group with a quick-search edit above its grid.
QGroupBox* findGroup(QWidget* parent, const QString& title, const QString& name, QLineEdit* find,
                     DataGrid* grid) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QVBoxLayout(g);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Быстрый поиск:"), g);
    // The label's buddy is the search edit, so the label's shortcut focuses it.
    label->setBuddy(find);
    row->addWidget(label);
    row->addWidget(find, 1);
    l->addLayout(row);
    // The grid was built as a child of content_; it moves into the group, where it takes all spare
    // height under the search row.
    grid->setParent(g);
    l->addWidget(grid, 1);
    return g;
}

QGroupBox* singleGroup(QWidget* parent, const QString& title, const QString& name,
                       std::initializer_list<QWidget*> widgets) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QHBoxLayout(g);
    // The widgets are laid out in one row, in the order given.
    for (QWidget* w : widgets)
        l->addWidget(w);
    return g;
}

}  // namespace

TfmSelOutData::TfmSelOutData(Database& db, UserInteraction& ui, const ExpenseEntryRequest& request,
                             const Formats& formats, const Clock& clock, QWidget* parent,
                             const AccountMarks* marks)
    : EntryDialog(ui, formats, clock, parent) {
    setObjectName(QLatin1String(ExpenseEntryRequest::dialogClass));
    auto model = std::make_unique<ExpenseEntry>(db, request, formats, clock.today(), marks);
    // The raw pointer is taken before ownership moves to the base's model_ and stays valid as long
    // as model_.
    entry_ = model.get();
    setModel(std::move(model), QStringLiteral("Списать со счета: "));

    eCatFind_ = new QLineEdit(content_);
    eCatFind_->setObjectName(QStringLiteral("eCatFind"));
    setHint(eCatFind_, kFindHint);
    eUnCatFind_ = new QLineEdit(content_);
    eUnCatFind_->setObjectName(QStringLiteral("eUnCatFind"));
    setHint(eUnCatFind_, kFindHint);
    categories_ =
        nameGrid(QStringLiteral("grdCat"), entry_->categories(), F::Cat::Name, F::Cat::Color);
    subcategories_ = nameGrid(QStringLiteral("grdUnCat"), entry_->subcategories(), F::UnCat::Name,
                              F::UnCat::Color);

    // The category rule runs whenever another category becomes current,
    // whoever moved it (a click, the quick search, the order).
    TableView& cats = entry_->categories();
    // The code of the current category, 0 when its code is empty, nullopt with no current row;
    // `cats` is the model's view, captured by reference.
    auto currentCategory = [&cats]() -> std::optional<int> {
        auto r = cats.currentRow();
        if (!r) return std::nullopt;
        return cats.table().intOr(*r, F::Cat::Code, 0);
    };
    // Taken before the connect, so the rule runs only when the current category differs from the
    // one already shown; a row move that keeps the same code, as after a sort, does not run it.
    shownCategory_ = currentCategory();
    connect(&cats, &TableView::currentChanged, this, [this, currentCategory](int) {
        const auto now = currentCategory();
        if (now == shownCategory_) return;
        shownCategory_ = now;
        guarded([this] { entry_->categoryChanged(); }, this);
    });
    // Each change of the search text, keystroke by keystroke, goes to the model.
    connect(eCatFind_, &QLineEdit::textChanged, this,
            [this](const QString& text) { guarded([&] { entry_->findCategory(text); }, this); });
    connect(eUnCatFind_, &QLineEdit::textChanged, this,
            [this](const QString& text) { guarded([&] { entry_->findSubcategory(text); }, this); });
    connect(categories_, &DataGrid::titleClicked, this, [this](int, const QString&) {
        guarded([this] { entry_->sortCategoriesByName(); }, this);
    });
    connect(subcategories_, &DataGrid::titleClicked, this, [this](int, const QString&) {
        guarded([this] { entry_->sortSubcategoriesByName(); }, this);
    });

    auto* catGroup = findGroup(content_, QStringLiteral("Наименование категории: "),
                               QStringLiteral("gbCat"), eCatFind_, categories_);
    auto* subGroup = findGroup(content_, QStringLiteral("Наименование подкатегории: "),
                               QStringLiteral("gbUnCat"), eUnCatFind_, subcategories_);
    auto* infoGroup =
        singleGroup(content_, QStringLiteral("Примечание: "), QStringLiteral("gbInfo"), {eInfo_});
    auto* sumGroup =
        singleGroup(content_, QStringLiteral("Сумма: "), QStringLiteral("gbSumm"), {eSumm_, calc_});
    auto* dateGroup =
        singleGroup(content_, QStringLiteral("Дата: "), QStringLiteral("gbDate"), {eDate_});

    // Row 0: categories, subcategories, accounts across columns 2 and 3; row 1: the note across
    // columns 0 and 1, the sum at 2, the date at 3. Only row 0 stretches, and column 3 keeps its
    // natural width.
    auto* body = new QGridLayout;
    body->addWidget(catGroup, 0, 0);
    body->addWidget(subGroup, 0, 1);
    body->addWidget(accountGroup_, 0, 2, 1, 2);
    body->addWidget(infoGroup, 1, 0, 1, 2);
    body->addWidget(sumGroup, 1, 2);
    body->addWidget(dateGroup, 1, 3);
    body->setRowStretch(0, 1);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(1, 1);
    body->setColumnStretch(2, 1);
    // Comes after the body is complete, as finish lays it out below the user panel.
    finish(body);

    setTabOrder(eCatFind_, eUnCatFind_);
    resize(940, 540);
}

EntryDialog::Answer TfmSelOutData::confirmModel(const QString& sum, const QString& info,
                                                QDate date) {
    const ExpenseEntry::Problem p = entry_->confirm(sum, info, date);
    // An empty problem text tells confirm() to close the dialog.
    return {p.text, p.caption};
}

const std::optional<ExpenseEntryResult>& TfmSelOutData::answer() const {
    return entry_->result();
}

void TfmSelOutData::cancelModel() {
    entry_->cancel();
}

void TfmSelOutData::sortAccountsByName() {
    entry_->sortAccountsByName();
}

void TfmSelOutData::firstShown() {
    entry_->shown();
    // The model is told first, then the category search takes the focus.
    eCatFind_->setFocus();
}

bool TfmSelOutData::dialogKey(QObject* watched, int key) {
    // Tab in the category search moves to the subcategory search; every other key falls back to
    // DialogKeys.
    if (watched == eCatFind_ && key == Qt::Key_Tab) {
        eUnCatFind_->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

}  // namespace velmara
