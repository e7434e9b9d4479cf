// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/ledger_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/tips_request.h"
#include "common/ui/colors.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"
#include "common/ui/scrolling_row.h"
#include "ledger/exchange_files.h"
#include "ledger/list_filters.h"
#include "ledger/ui/import_button.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/user_choice.h"

namespace velmara {

namespace {

// The remembered choices of a list: its month, year and the two boxes.
struct ListChoices {
    // References into Options, so writing through a ListChoices changes the stored options
    // themselves.
    int& month;
    int& year;
    bool& byMonth;
    bool& allUsers;
};

// Expenses use the Out fields; any other ledger uses the In fields.
ListChoices choicesOf(Options& o, Ledger l) {
    if (l == Ledger::Expenses)
        return {o.seMonthOut, o.seYearOut, o.cbOutListFilter, o.cbOutListAll};
    return {o.seMonthIn, o.seYearIn, o.cbInListFilter, o.cbInListAll};
}

// Text-only tool button. The hint is set only when one is given, so an empty hint leaves none.
QToolButton* button(QWidget* parent, const QString& name, const QString& text,
                    const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!hint.isEmpty()) setHint(b, hint);
    return b;
}

// With the buddy set, the label's mnemonic moves the focus to the control it names.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

// The text is looked up for each row as it is drawn, through db captured by reference, so it
// follows later changes to the referenced tables.
GridColumn lookupColumn(Database& db, TableId id, int lookupIndex, const QString& title,
                        int width) {
    return GridColumn::shown(
        title, [&db, id, lookupIndex](Row r) { return db.lookupText(id, lookupIndex, r); }, width);
}

// Dates are formatted by the given Formats at draw time, as each row is shown.
GridColumn dateColumn(const Formats& f, Table& t, int field, const QString& title, int width) {
    return GridColumn::shown(
        title, [&t, &f, field](Row r) { return f.formatDate(t.date(r, field)); }, width);
}

GridColumn noteColumn(Table& t, int field, const QString& title, int width) {
    return GridColumn::shown(
        title, [&t, field](Row r) { return t.text(r, field); }, width);
}

// The decimal separator is read once, when the column is built, and copied into the lambda.
GridColumn sumColumn(const Formats& formats, Table& t, int field, const QString& title, int width) {
    const QChar sep = formats.decSep();
    return GridColumn::shown(
        title,
        [&t, field, sep](Row r) {
            auto m = t.moneyValue(r, field);
            if (!m) return QString();
            // Always two decimals ("2650,00", "3480,50"); finer parts as stored.
            QString text = m->toString(sep);
            const qsizetype at = text.indexOf(sep);
            if (at < 0) return text + sep + QStringLiteral("00");
            if (text.size() - at - 1 == 1) text += QLatin1Char('0');
            return text;
        },
        width, Qt::AlignRight | Qt::AlignVCenter);
}

// Builds the page from the look: filters, buttons, grid, menu, navigator and keys. It then
// connects them so that every change of user, month, filter or data reaches the list and the month
// total.
LedgerPage::LedgerPage(const PageServices& s, Ledger l, LedgerPageLook look,
                       std::span<int> columnWidths, QWidget* parent)
    : Page(look.page, parent),
      db_(s.db),
      ui_(s.ui),
      formats_(s.formats),
      clock_(s.clock),
      options_(s.options),
      programPath_(s.programPath),
      currentUser_(s.currentUser),
      ledger_(l),
      view_(ledgerTable(s.db, l)),
      usersView_(s.db.tbUsers()),
      look_(std::move(look)),
      widths_(columnWidths) {
    // The file keeps creation order; only the first start, which moves the
    // sample records to today, shows them by date.
    if (s.firstStart) view_.setSortName(QStringLiteral("Date"));

    // ---- the user, the month and the filters
    users_ = new QComboBox(this);
    users_->setObjectName(look_.userChoice);
    users_->setMinimumWidth(160);
    year_ = new QSpinBox(this);
    year_->setObjectName(look_.year);
    // The year spin box allows 1800 to 2099; a stored year outside that range is clamped when
    // shown.
    year_->setRange(1800, 2099);
    month_ = new QSpinBox(this);
    month_->setObjectName(look_.month);
    month_->setRange(1, 12);
    byMonth_ = new QCheckBox(QStringLiteral("Фильтровать"), this);
    byMonth_->setObjectName(look_.byMonth);
    setHint(byMonth_, QStringLiteral("|Фильтровать таблицу по полям: месяц, год"));
    allUsers_ = new QCheckBox(look_.allUsersCaption, this);
    allUsers_->setObjectName(look_.allUsers);
    setHint(allUsers_,
            QStringLiteral("| Если не выбрано, то таблица фильтруется по полю \"пользователь\""));

    auto* total = button(this, look_.total, QString(), look_.totalHint);
    total->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    total->setToolButtonStyle(Qt::ToolButtonIconOnly);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(look_.totalLabel);
    totalValue_ = new QLabel(this);
    totalValue_->setObjectName(look_.totalValue);
    QFont bold = totalValue_->font();
    bold.setBold(true);
    totalValue_->setFont(bold);

    // ---- the buttons
    auto* add = button(this, look_.add, QStringLiteral("Добавить"), look_.addHint);
    auto* edit = button(this, look_.edit, QStringLiteral("Изменить"),
                        QStringLiteral("Редактировать текущую запись"));
    auto* remove = button(this, look_.remove, QStringLiteral("Удалить"),
                          QStringLiteral("Удалить текущую запись"));
    auto* find = button(this, look_.find, QStringLiteral("Поиск"), QStringLiteral("Поиск"));
    QToolButton* tips = nullptr;
    if (!look_.tips.isEmpty()) {
        tips = button(this, look_.tips, QStringLiteral("Совет"), QStringLiteral("Показать совет"));
    }
    QToolButton* help = helpButton(look_.help, look_.helpIndex, s.runHelp, this);
    QToolButton* refresh = nullptr;
    if (!look_.refresh.isEmpty()) {
        refresh = button(this, look_.refresh, QStringLiteral("<->"), QStringLiteral("Обновить"));
    }

    // ---- the grid
    model_ = new TableModel(view_, look_.columns, this);
    model_->setEditable(false);
    // With "no table colour" set, rows alternate by their position in the shown list: index 0, 2,
    // 4 (the 1st, 3rd, 5th record) are grey. Otherwise a row the look colours gets that background
    // with black text, kept even when the row is selected.
    model_->setRowStyle([this](Row r, int index) {
        RowStyle st;
        if (options_.cbNoTableColor) {
            // Plain rows: every odd record (1, 3, 5, ... of the shown list) grey.
            if (index % 2 == 0) st.background = kPlainOddRow;
            return st;
        }
        if (auto c = look_.color ? look_.color(r) : std::nullopt) {
            st.background = toQColor(*c);
            st.foreground = QColor(Qt::black);
            st.keepWhenSelected = true;
        }
        return st;
    });
    grid_ = new DataGrid(look_.grid, this);
    grid_->bind(model_);
    grid_->setEditable(false);  // records change only through the entry dialog
    applyColumnWidths();
    // Sizes the person drags are written into the options' widths, but only for columns the span
    // covers.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (column >= 0 && column < static_cast<int>(widths_.size()))
                    widths_[static_cast<size_t>(column)] = size;
            });
    connect(grid_, &DataGrid::titleClicked, this,
            [this](int, const QString& title) { sortByTitle(title); });
    // A double click or Enter on a row changes that record.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        run([this] {
            showRecord(editRecord(db_, ui_, clock_.today(), ledger_, view_.currentCode()));
        });
    });
    // The event filter turns Enter on the grid into an edit; see eventFilter.
    grid_->installEventFilter(this);

    menu_ = new QMenu(this);
    menu_->setObjectName(look_.menu);
    QAction* exportAction = menu_->addAction(QStringLiteral("Экспорт списка в файл CSV"));
    exportAction->setObjectName(look_.exportItem);
    // Exports the rows the view currently shows, in the view's order, so the filter and sort
    // apply.
    connect(exportAction, &QAction::triggered, this, [this] {
        run([this] { exportList(db_, ui_, formats_, programPath_, ledger_, view_.rows()); });
    });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });

    // The navigator offers only moving through the records and Post; it has no insert or delete.
    navigator_ = new DBNavigator(look_.navigator, view_, grid_,
                                 {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                  DBNavigator::Last, DBNavigator::Post},
                                 this);

    // ---- the keys: adding and finding from anywhere on the page, deleting
    // where the list has the focus, Enter on the list edits
    addKeyCommand(add, this, {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)});
    // Insert, Ctrl+N and Ctrl+F work anywhere on the page, but Delete only while the grid has the
    // focus.
    addKeyCommand(remove, grid_, {QKeySequence(Qt::Key_Delete)});
    // Return only appears in the edit button's hint; eventFilter is what handles the key.
    addKeysToHint(edit, {QKeySequence(Qt::Key_Return)});
    addKeyCommand(find, this, {QKeySequence(Qt::CTRL | Qt::Key_F)});

    // ---- layout
    auto* choices = new QHBoxLayout;
    choices->addWidget(label(this, QStringLiteral("Пользователь:"), users_));
    choices->addWidget(users_);
    choices->addSpacing(12);
    choices->addWidget(label(this, QStringLiteral("Год:"), year_));
    choices->addWidget(year_);
    choices->addWidget(label(this, QStringLiteral("Месяц:"), month_));
    choices->addWidget(month_);
    choices->addSpacing(12);
    choices->addWidget(byMonth_);
    choices->addWidget(allUsers_);
    choices->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->addWidget(add);
    actions->addWidget(edit);
    actions->addWidget(remove);
    // The statement import books records of both lists; the page shows its
    // own kind's last one.
    actions->addWidget(makeStatementImportButton(
        db_, ui_, ledger_, [this](std::optional<int32_t> code) { showRecord(code); }, this));
    actions->addSpacing(12);
    actions->addWidget(find);
    if (refresh) actions->addWidget(refresh);
    actions->addWidget(help);
    if (tips) actions->addWidget(tips);
    actions->addSpacing(12);
    actions->addWidget(navigator_);
    actions->addStretch(1);
    // The month total beside the buttons: both rows then fit a window of
    // about 1000 pixels; narrower windows scroll the rows, not the list.
    actions->addWidget(total);
    actions->addWidget(totalLabel_);
    actions->addWidget(totalValue_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ScrollingRow(choices, this));
    layout->addWidget(new ScrollingRow(actions, this));
    layout->addWidget(grid_, 1);

    // ---- what the controls do
    connect(users_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Ignores changes made while the page fills or shows the choice, and index −1 when the
        // choice is empty.
        if (showing_ || index < 0) return;
        const int user = users_->itemData(index).toInt();
        // Setting the user emits CurrentUser::changed, which redraws the choice, re-applies the
        // filter when this list follows the user, and redraws the total.
        run([&] { currentUser_.set(user); });
    });
    // The filter is re-applied only when setListMonth returns true. The choices are then shown
    // again from the options, so the spin boxes show the values the options hold.
    auto monthChanged = [this] {
        if (showing_) return;
        if (setListMonth(options_, ledger_, month_->value(), year_->value())) applyFilter();
        showChoices();
        showTotal();
    };
    connect(year_, &QSpinBox::valueChanged, this, monthChanged);
    connect(month_, &QSpinBox::valueChanged, this, monthChanged);
    // clicked fires only on the person's click, not on showChoices' setChecked, so no showing_
    // check is needed.
    connect(byMonth_, &QCheckBox::clicked, this, [this](bool on) {
        setListFilterByMonth(options_, ledger_, on);
        applyFilter();
        showChoices();
    });
    connect(allUsers_, &QCheckBox::clicked, this, [this](bool on) {
        setListAllUsers(options_, ledger_, on);
        // The income list keeps its current record here.
        const auto keep = view_.currentCode();
        applyFilter();
        // The income list goes back to the kept record; the expense list stays at its last record.
        if (ledger_ == Ledger::Incomes && keep) view_.setCurrentCode(*keep);
        showChoices();
    });
    connect(total, &QToolButton::clicked, this, [this] { showTotal(); });
    connect(add, &QToolButton::clicked, this,
            [this] { run([this] { showRecord(addRecord(db_, ui_, clock_.today(), ledger_)); }); });
    connect(edit, &QToolButton::clicked, this, [this] {
        run([this] {
            showRecord(editRecord(db_, ui_, clock_.today(), ledger_, view_.currentCode()));
        });
    });
    connect(remove, &QToolButton::clicked, this,
            [this] { run([this] { deleteRecord(db_, ui_, ledger_, view_.currentCode()); }); });
    connect(find, &QToolButton::clicked, this, [this] {
        run([this] {
            auto text =
                ui_.prompt(QStringLiteral("Поиск"), QStringLiteral("Примечание:"), QString());
            if (!text) return;
            // The search runs over the shown rows only. When no record matches, the current record
            // does not change.
            if (auto code = findByNote(view_.table(), view_.rows(), ledger_, *text))
                view_.setCurrentCode(*code);
        });
    });
    if (tips) {
        // The tips shown on request come back at start too, unless the
        // person ticks "Больше не показывать" again.
        connect(tips, &QToolButton::clicked, this, [this] {
            run([this] {
                // The flag is set before the tips run, so it is already on while the tips dialog
                // is open.
                options_.isSovetShow = true;
                ui_.run(TipsRequest{});
            });
        });
    }
    if (refresh) {
        connect(refresh, &QToolButton::clicked, this, [this] {
            run([this] {
                refreshIncomeList(db_);
                // After the refresh the list goes to its last record.
                view_.last();
            });
        });
    }

    // The user choice follows the current user, whoever changes it, and the
    // list of names follows the users table.
    connect(&currentUser_, &CurrentUser::changed, this, [this](int) { showCurrentUser(); });
    connect(&usersView_, &TableView::shownChanged, this, [this] { fillUsers(); });
    connect(&usersView_, &TableView::rowChanged, this, [this](int) { fillUsers(); });
    // Another current user: this list re-applies its own filter.
    connect(&currentUser_, &CurrentUser::changed, this, [this](int) {
        if (listFollowsUser(options_, ledger_)) applyFilter();
    });

    // The month total always matches the records: after every change of
    // any list (an add, an edit, a delete, an import, a repayment) and every
    // change of the filter or the user.
    connect(&db_, &Database::committed, this, [this] { showTotal(); });
    connect(&currentUser_, &CurrentUser::changed, this, [this](int) { showTotal(); });
    connect(byMonth_, &QCheckBox::clicked, this, [this] { showTotal(); });
    connect(allUsers_, &QCheckBox::clicked, this, [this] { showTotal(); });

    fillUsers();
    showChoices();
}

// Runs each time the page is shown: the users and choices may have changed elsewhere, and the list
// goes to its last record.
void LedgerPage::entered() {
    fillUsers();
    showChoices();
    view_.last();
    model_->refresh();  // the drawing options may have changed meanwhile
}

// Runs once at start and is the only place that applies the filter and the stored column widths
// together with the first total.
void LedgerPage::started() {
    // The list shows what the options and the current user ask for, at its
    // end.
    fillUsers();
    showChoices();
    applyFilter();
    applyColumnWidths();
    showTotal();
}

// Every filter change ends at the last record. A failing filter is handled by run and leaves the
// list as it was.
void LedgerPage::applyFilter() {
    run([this] {
        applyListFilter(view_, listFilterOf(options_, ledger_, currentUserCode(db_)));
        view_.last();
    });
}

// An add or edit that books nothing returns no code and leaves the current record where it was.
void LedgerPage::showRecord(std::optional<int32_t> code) {
    if (code) view_.setCurrentCode(*code);
}

// Enter on the grid is always consumed, even on an empty list, so it reaches nothing else. It
// edits only when the list has rows.
bool LedgerPage::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (model_->rowCount() > 0) {
                run([this] {
                    showRecord(editRecord(db_, ui_, clock_.today(), ledger_, view_.currentCode()));
                });
            }
            return true;
        }
    }
    return Page::eventFilter(watched, e);
}

// All actions of the page go through guarded with the page as parent.
void LedgerPage::run(const std::function<void()>& rule) {
    guarded(rule, this);
}

void LedgerPage::fillUsers() {
    // The old flag is restored rather than cleared, so a call made while showChoices or another
    // fill is running does not end that caller's guard early.
    const bool was = showing_;
    showing_ = true;
    {
        // Blocking the signals keeps the refill's index changes from being read as the person
        // choosing a user.
        QSignalBlocker block(users_);
        fillUserChoice(users_, db_.tbUsers());
    }
    showing_ = was;
    showCurrentUser();
}

void LedgerPage::showCurrentUser() {
    const bool was = showing_;
    showing_ = true;
    {
        QSignalBlocker block(users_);
        // findData gives −1 when the current user's code is not in the list, and the choice then
        // shows nothing.
        users_->setCurrentIndex(users_->findData(currentUserCode(db_)));
    }
    showing_ = was;
}

void LedgerPage::showChoices() {
    const bool was = showing_;
    showing_ = true;
    const ListChoices c = choicesOf(options_, ledger_);
    {
        // Both spin boxes are blocked, so setting the year before the month does not run
        // monthChanged with the new year and the old month.
        QSignalBlocker b1(year_), b2(month_);
        year_->setValue(c.year);
        month_->setValue(c.month);
    }
    // setChecked does not emit clicked, so the check boxes' handlers do not run here.
    byMonth_->setChecked(c.byMonth);
    allUsers_->setChecked(c.allUsers);
    showing_ = was;
}

void LedgerPage::showTotal() {
    run([this] {
        // Expenses use GetCurMonthRSum and incomes GetCurMonthGSum; both read their month from the
        // options.
        const MonthTotalText t = ledger_ == Ledger::Expenses
                                     ? GetCurMonthRSum(db_, options_, formats_)
                                     : GetCurMonthGSum(db_, options_, formats_);
        totalLabel_->setText(t.label);
        totalValue_->setText(t.value);
    });
}

// A stored width above 0 wins; 0, or a column beyond the span, takes the look's width. For
// example, stored {0, 120} with defaults 180 and 110 gives 180 and 120, and the span becomes {180,
// 120}.
void LedgerPage::applyColumnWidths() {
    const auto& cols = model_->columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const int stored = i < widths_.size() ? widths_[i] : 0;
        const int width = stored > 0 ? stored : cols[i].width;
        grid_->setColumnWidth(static_cast<int>(i), width);
        // The options keep what the grid shows, so that the close stores
        // the real widths and not 0 for the columns nobody resized.
        if (i < widths_.size()) widths_[i] = width;
    }
}

void LedgerPage::sortByTitle(const QString& title) {
    const QString field = sortFieldForTitle(ledger_, title);
    // A title with no sort field, for the given ledger, leaves the order as it is.
    if (field.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored after run returns, because run goes through guarded rather than
    // letting the action escape.
    run([&] { view_.setSortName(field); });
    QApplication::restoreOverrideCursor();
}

}  // namespace velmara
