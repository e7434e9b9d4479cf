// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ui/reminders_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "reminders/reminders.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"

namespace velmara {

namespace {

// The button is owned by `parent`. The hint is passed to setHint as given.
QToolButton* toolButton(const QString& name, const QString& text, const QString& hint,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    setHint(b, hint);
    return b;
}

}  // namespace

// view_ is built over tbShow and starts in Code order; a click on a column title changes the order
// later through sortBy.
RemindersPanel::RemindersPanel(Database& db, UserInteraction& ui,
                               const std::function<void(int)>& runHelp, QWidget* parent)
    : QWidget(parent), db_(db), ui_(ui), view_(db.tbShow()) {
    setObjectName(QStringLiteral("pShowList"));
    view_.setSortName(QStringLiteral("Code"));
    // The column lambdas capture this table by reference. It belongs to db_, which the panel holds
    // by reference and which must outlive the model.
    Table& show = db_.tbShow();

    std::vector<GridColumn> cols;
    GridColumn message = GridColumn::shown(
        QStringLiteral("Напоминание"), [&show](Row r) { return show.text(r, F::Show::Message); },
        320);
    // An edit of the message cell is handed to setReminderMessage, and its return value is what
    // the column reports back to the model.
    message.setText = [this](Row r, const QString& t) {
        return setReminderMessage(db_, ui_, r, t);
    };
    cols.push_back(std::move(message));
    GridColumn day = GridColumn::shown(
        QStringLiteral("С числа"),
        [&show](Row r) {
            // A day that is not set shows as an empty cell, not as 0.
            auto d = show.intValue(r, F::Show::DayOfMonth);
            return d ? QString::number(*d) : QString();
        },
        70, Qt::AlignRight | Qt::AlignVCenter);
    day.setText = [this](Row r, const QString& t) { return setReminderDay(db_, ui_, r, t); };
    cols.push_back(std::move(day));
    GridColumn active = GridColumn::shown(
        QStringLiteral("Активно"), [&show](Row r) { return reminderActiveText(show, r); }, 70);
    active.setText = [this](Row r, const QString& t) { return setReminderActiveText(db_, r, t); };
    cols.push_back(std::move(active));

    auto* model = new TableModel(view_, std::move(cols), this);
    grid_ = new DataGrid(QStringLiteral("grdShow"), this);
    grid_->bind(model);
    grid_->setEditable(true);
    grid_->setTabWalksCells(true);
    setHint(grid_, QStringLiteral("Напоминания|Текст, число месяца, с которого напоминание "
                                  "показывается при запуске, и \"Да\" или \"Нет\""));
    // A title click passes the column index to sortBy; the title text is not used.
    connect(grid_, &DataGrid::titleClicked, this, [this](int col, const QString&) { sortBy(col); });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* again = menu_->addAction(QStringLiteral("Напомнить снова в этом месяце"));
    again->setObjectName(QStringLiteral("N5"));
    connect(again, &QAction::triggered, this, [this] {
        // Any cell edit still open in the grid is finished before the record changes, so the
        // editor does not write into a row the action alters. Delete passes false here, while the
        // other actions pass true.
        grid_->finishEditing(true);
        guarded([&] { makeReminderDueAgain(db_, view_.currentCode()); }, this);
    });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });

    auto* nav = new DBNavigator(
        QStringLiteral("DBNavigator11"), view_, grid_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
        this);
    nav->onButton(DBNavigator::Insert, [this] {
        grid_->finishEditing(true);
        guarded(
            [&] {
                // Making the new record current by its Code moves the grid onto it.
                const int32_t code = addReminder(db_);
                view_.setCurrentCode(code);
            },
            this);
    });
    nav->onButton(DBNavigator::Delete, [this] {
        grid_->finishEditing(false);
        guarded([&] { deleteReminder(db_, ui_, view_.currentCode()); }, this);
    });
    auto* save = toolButton(QStringLiteral("SpeedButton39"), QStringLiteral("Сохранить"),
                            QStringLiteral("Сохранить|Записать напоминания на диск"), this);
    connect(save, &QToolButton::clicked, this, [this] {
        grid_->finishEditing(true);
        guarded([&] { saveReminders(db_); }, this);
    });
    auto* find =
        toolButton(QStringLiteral("SpeedButton40"), QStringLiteral("Поиск"),
                   QStringLiteral("Поиск|Найти напоминание по первым буквам текста"), this);
    connect(find, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                // The search runs over the rows of the view in their current order. When nothing
                // is found the current record stays as it was.
                if (auto c = findReminder(db_, ui_, view_.rows())) view_.setCurrentCode(*c);
            },
            this);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(nav);
    top->addWidget(find);
    top->addWidget(save);
    top->addStretch(1);
    top->addWidget(helpButton(QStringLiteral("SpeedButton35"), help::Reminders, runHelp, this));
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    auto* note = new QLabel(QStringLiteral("Напоминание показывается один раз в месяц при первом "
                                           "запуске программы, начиная с указанного числа."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The panel starts on the last row of the view's order.
    view_.last();
}

// Column indexes map to fields in the order of the grid's columns: clicking "Активно" (index 2)
// sorts by "Active". Any index outside 0..2 is ignored.
void RemindersPanel::sortBy(int column) {
    static const char* fields[] = {"Message", "DayOfMonth", "Active"};
    if (column < 0 || column > 2) return;
    // The wait cursor is set once and restored once, after guarded returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { view_.setSortName(QLatin1String(fields[column])); }, this);
    QApplication::restoreOverrideCursor();
}

}  // namespace velmara
