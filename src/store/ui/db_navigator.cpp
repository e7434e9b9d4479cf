// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/db_navigator.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>

#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"
#include "store/table.h"
#include "store/ui/data_grid.h"

namespace velmara {

namespace {
// The caption and the hint of one button.
struct Look {
    const char16_t* text;
    const char16_t* hint;
};
// Each enumerator has its own case; the empty pair is reached only for a value outside the enum.
Look lookOf(DBNavigator::Button b) {
    switch (b) {
        case DBNavigator::First:
            return {u"|◄", u"В начало"};
        case DBNavigator::Prior:
            return {u"◄", u"Назад"};
        case DBNavigator::Next:
            return {u"►", u"Вперед"};
        case DBNavigator::Last:
            return {u"►|", u"В конец"};
        case DBNavigator::Insert:
            return {u"+", u"Добавить"};
        case DBNavigator::Delete:
            return {u"−", u"Удалить"};
        case DBNavigator::Edit:
            return {u"✎", u"Редактировать"};
        case DBNavigator::Post:
            return {u"✔", u"Закончить редактировать"};
        case DBNavigator::Cancel:
            return {u"✖", u"Отменить редактирование"};
    }
    return {u"", u""};
}
// Indexed by the enum value, so the order must match the declaration First..Cancel; for example,
// Edit is 6 and gives "nbEdit".
const char* nameOf(DBNavigator::Button b) {
    static const char* names[] = {"nbFirst",  "nbPrior", "nbNext", "nbLast",  "nbInsert",
                                  "nbDelete", "nbEdit",  "nbPost", "nbCancel"};
    return names[b];
}
}  // namespace

DBNavigator::DBNavigator(const QString& objectName, TableView& view, DataGrid* grid,
                         std::initializer_list<Button> buttons, QWidget* parent)
    : QWidget(parent), view_(view), grid_(grid) {
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Buttons are laid out in the order given. If a button is listed twice, a second widget is
    // made, and `buttons_` keeps only the later one.
    for (Button b : buttons) {
        auto* btn = new QToolButton(this);
        const Look look = lookOf(b);
        btn->setObjectName(QLatin1String(nameOf(b)));
        btn->setText(QString::fromUtf16(look.text));
        setHint(btn, QString::fromUtf16(look.hint));
        btn->setAutoRaise(false);
        btn->setMinimumWidth(28);
        layout->addWidget(btn);
        buttons_[b] = btn;
        // `b` is captured by value, and each click runs its work through `guarded` with this bar
        // passed along.
        connect(btn, &QToolButton::clicked, this, [this, b] {
            guarded(
                [&] {
                    switch (b) {
                        // The four moving buttons act on the view directly and never look at
                        // `actions_`.
                        case First:
                            view_.first();
                            return;
                        case Prior:
                            view_.prior();
                            return;
                        case Next:
                            view_.next();
                            return;
                        case Last:
                            view_.last();
                            return;
                        // Post and Cancel first close an open cell editor, committing the typed
                        // text for Post and reverting it for Cancel. The registered action then
                        // sees the cell's final state.
                        case Post:
                        case Cancel:
                            if (grid_) grid_->finishEditing(b == Post);
                            if (auto it = actions_.find(b); it != actions_.end()) it->second();
                            return;
                        // Insert, Delete and Edit do nothing until `onButton` has given them an
                        // action.
                        default:
                            if (auto it = actions_.find(b); it != actions_.end()) it->second();
                            return;
                    }
                },
                this);
        });
    }
    layout->addStretch(1);

    // The keys of a list work where the list has the focus (a cell being
    // typed keeps Delete for its text).
    if (!grid_) return;
    // Insert and Ctrl+N both trigger the add button. Keys are bound only for buttons present on
    // the bar.
    if (QToolButton* add = button(Insert))
        addKeyCommand(add, grid_,
                      {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)});
    if (QToolButton* del = button(Delete))
        addKeyCommand(del, grid_, {QKeySequence(Qt::Key_Delete)});
    if (QToolButton* edit = button(Edit)) {
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
            // Return and the keypad Enter both open editing. With WidgetShortcut they fire only
            // while the grid itself has the focus.
            auto* enter = new QShortcut(QKeySequence(k), grid_);
            enter->setContext(Qt::WidgetShortcut);
            connect(enter, &QShortcut::activated, edit, [edit] {
                if (edit->isEnabled()) edit->click();
            });
        }
        // Only Return is named in the hint, though Enter works too.
        addKeysToHint(edit, {QKeySequence(Qt::Key_Return)});
    }
}

// A later call for the same button replaces the earlier action. Actions given for First..Last are
// stored but never run, since those clicks return before looking them up.
void DBNavigator::onButton(Button b, std::function<void()> action) {
    actions_[b] = std::move(action);
}

// Null for any button that was not passed to the constructor.
QToolButton* DBNavigator::button(Button b) const {
    auto it = buttons_.find(b);
    return it == buttons_.end() ? nullptr : it->second;
}

}  // namespace velmara
