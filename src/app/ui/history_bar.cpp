// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/history_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/history_actions.h"
#include "common/ui/guard.h"
#include "store/database.h"

namespace velmara {

HistoryBar::HistoryBar(Database& db, UserInteraction& ui, QWidget* parent)
    : QWidget(parent), db_(db), ui_(ui) {
    setObjectName(QStringLiteral("pnHistory"));
    // Each action is added to the bar itself because a QAction's shortcut only works once the
    // action belongs to a widget. The window context then lets Ctrl+Z act from any page.
    auto make = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        // The whole window: the actions work whatever page is shown.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    undo_ = make("acUndo", QStringLiteral("Отменить"));
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo_ = make("acRedo", QStringLiteral("Вернуть"));
    // Redo answers to both usual keys. The list action gets no shortcut.
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    list_ = make("acHistory", QStringLiteral("История операций"));
    // The bar refreshes right after each action as well as on a commit. That way the states also
    // follow an action that committed nothing, such as a list closed without a choice.
    connect(undo_, &QAction::triggered, this, [this] {
        guarded([&] { undoLast(db_, ui_); }, this);
        refresh();
    });
    connect(redo_, &QAction::triggered, this, [this] {
        guarded([&] { redoLast(db_, ui_); }, this);
        refresh();
    });
    connect(list_, &QAction::triggered, this, [this] {
        guarded([&] { undoFromList(db_, ui_); }, this);
        refresh();
    });

    list_->setIconText(QStringLiteral("История"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Through setDefaultAction each button takes its text, tooltip and enabled state from its
    // action. So refresh() updates the buttons too, and the list button shows the shorter icon
    // text set above.
    for (auto [action, name] :
         {std::pair{undo_, "btUndo"}, std::pair{redo_, "btRedo"}, std::pair{list_, "btHistory"}}) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        // No taller than a line of the status bar.
        b->setMaximumHeight(b->fontMetrics().height() + 2);
        row->addWidget(b);
    }
    // Every commit may change what undo and redo would take; an undo itself
    // is one.
    connect(&db_, &Database::committed, this, &HistoryBar::refresh);
    refresh();
}

// An action is enabled only when the data can be written: not read-only and loaded without error.
// There must also be a step to take. The tooltip adds the keys; the status tip shows the plain
// text.
void HistoryBar::refresh() {
    const auto toUndo = db_.history().nextUndo();
    const auto toRedo = db_.history().nextRedo();
    const bool writable = !db_.readOnly() && !db_.DBLoadError();
    const QString undoHint = undoText(db_) + QStringLiteral(" (Ctrl+Z)");
    const QString redoHint = redoText(db_) + QStringLiteral(" (Ctrl+Shift+Z, Ctrl+Y)");
    undo_->setEnabled(writable && toUndo.has_value());
    undo_->setToolTip(undoHint);
    undo_->setStatusTip(undoText(db_));
    redo_->setEnabled(writable && toRedo.has_value());
    redo_->setToolTip(redoHint);
    redo_->setStatusTip(redoText(db_));
    list_->setToolTip(QStringLiteral("История операций: отмена нескольких операций сразу"));
}

}  // namespace velmara
