// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/ui/counts_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounts/ui/accounts_panel.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "common/ui/scrolling_row.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"
#include "users/users.h"

namespace velmara {

// view_ is the page's own view of tbUsers. The grid, the navigator, the find and save buttons and
// the accounts panel's chosen user all go through it.
CountsPage::CountsPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsCounts"), parent),
      db_(s.db),
      ui_(s.ui),
      clock_(s.clock),
      view_(s.db.tbUsers()) {
    Table& users = s.db.tbUsers();
    std::vector<GridColumn> cols;
    cols.push_back({QStringLiteral("Код"),
                    [&users](Row r) {
                        // Column 0 is read by field index. An empty Code shows as a blank cell
                        // rather than as 0.
                        return users.isNull(r, 0) ? QString()
                                                  : QString::number(users.intOr(r, 0, 0));
                    },
                    Qt::AlignRight | Qt::AlignVCenter,
                    50,
                    {},
                    {},
                    {}});
    cols.push_back({QStringLiteral("Пользователь"),
                    [&users](Row r) { return users.text(r, F::Users::Name); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    200,
                    [this](Row r, const QString& t) {
                        // The return value tells the grid whether the typed name was taken. A
                        // FieldError from renameUser is shown as an error message, and false is
                        // returned.
                        try {
                            renameUser(db_, r, t);
                        } catch (const FieldError& e) {
                            ui_.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
                            return false;
                        }
                        return true;
                    },
                    {},
                    {}});
    model_ = new TableModel(view_, std::move(cols), this);
    users_ = new DataGrid(QStringLiteral("grdUsers"), this);
    users_->bind(model_);
    users_->setEditable(true);
    // Clicking column 0's title sorts by Code, and any other title sorts by Name. The wait cursor
    // is restored after guarded returns.
    connect(users_, &DataGrid::titleClicked, this, [this](int col, const QString&) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        guarded(
            [&] { view_.setSortName(col == 0 ? QStringLiteral("Code") : QStringLiteral("Name")); },
            this);
        QApplication::restoreOverrideCursor();
    });

    auto* nav = new DBNavigator(
        QStringLiteral("DBNavigator4"), view_, users_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
        this);
    // addUser commits a new user and returns its code. That code then becomes the current row, so
    // the name can be typed straight into the grid.
    nav->onButton(DBNavigator::Insert, [this] { view_.setCurrentCode(addUser(db_)); });
    nav->onButton(DBNavigator::Delete, [this] {
        // Delete does nothing when the view has no current user. Whether the user is really
        // deleted is settled by deleteUser's question.
        if (auto code = view_.currentCode()) deleteUser(db_, ui_, *code);
    });
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("SpeedButton7"));
    save->setText(QStringLiteral("<->"));
    setHint(save,
            QStringLiteral("Сохранить и обновить|Записать пользователей и показать конец списка"));
    connect(save, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                // A failed save becomes a StoreError thrown inside guarded, and the view is then
                // not moved.
                Status st = db_.saveTable(TableId::Users);
                if (!st) throw StoreError(st.message());
                // Calling first() and then last() leaves the current row on the last shown user,
                // which is "the end of the list" named in the hint.
                view_.first();
                view_.last();
            },
            this);
    });
    auto* find = new QToolButton(this);
    find->setObjectName(QStringLiteral("SpeedButton8"));
    find->setText(QStringLiteral("Поиск"));
    setHint(find, QStringLiteral("Поиск|Найти пользователя по первым буквам имени"));
    connect(find, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                // Only view_.rows() are searched, so the search considers just the users this view
                // shows, in its current sort order.
                if (auto code = findUser(db_.tbUsers(), ui_, view_.rows()))
                    view_.setCurrentCode(*code);
            },
            this);
    });

    auto* usersBox = new QGroupBox(QStringLiteral("Пользователи: "), this);
    usersBox->setObjectName(QStringLiteral("gbUsers"));
    auto* ul = new QVBoxLayout(usersBox);
    // The navigator above the list, the other buttons below it, as on the
    // reference books page: the narrower side of the page keeps its buttons
    // in view in a window of 1055 pixels.
    auto* top = new QHBoxLayout;
    top->addWidget(nav);
    top->addStretch(1);
    ul->addWidget(new ScrollingRow(top, usersBox));
    ul->addWidget(users_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(find);
    bottom->addWidget(save);
    // Both this button and the one added to the accounts panel open the same help::Accounts topic.
    bottom->addWidget(helpButton(QStringLiteral("SpeedButton30"), help::Accounts, s.runHelp, this));
    ul->addWidget(new ScrollingRow(bottom, usersBox));

    // The panel gets its own set of services. Which user's accounts it shows is pushed from this
    // page through showUser.
    accounts_ =
        new AccountsPanel(s.db, s.inactiveAccounts, s.ui, s.formats, s.clock, s.options, this);
    accounts_->addButton(
        helpButton(QStringLiteral("SpeedButton31"), help::Accounts, s.runHelp, accounts_));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(usersBox);
    split->addWidget(accounts_);
    // With stretch factors 2 and 3, the users get two fifths of the extra width and the accounts
    // three fifths.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    // The accounts follow the user current here, also after a commit moved
    // it (the current user deleted).
    connect(&view_, &TableView::currentChanged, this,
            [this](int) { accounts_->showUser(view_.currentCode()); });
    // A change in the rows the view shows also re-reads the current code and refreshes the panel.
    connect(&view_, &TableView::shownChanged, this,
            [this] { accounts_->showUser(view_.currentCode()); });
    // The view starts on its first user. The panel is then set directly, without relying on
    // first() to emit a signal.
    view_.first();
    accounts_->showUser(view_.currentCode());
}

void CountsPage::started() {
    // started only sets the accounts grid height. The users grid needs nothing at this point.
    accounts_->applyGridHeight();
}

void CountsPage::entered() {
    // On each entry the panel is refreshed from the view's current user, and showCurrent then runs
    // on that refreshed panel.
    accounts_->showUser(view_.currentCode());
    accounts_->showCurrent();
}

bool CountsPage::left() {
    return guarded(
        [&] {
            // Users are saved before Counts. The first failure throws, so Counts is not written in
            // that case, and left returns what guarded returns.
            for (TableId id : {TableId::Users, TableId::Counts}) {
                Status st = db_.saveTable(id);
                if (!st) throw StoreError(st.message());
            }
        },
        this);
}

}  // namespace velmara
