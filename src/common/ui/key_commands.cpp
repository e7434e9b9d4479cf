// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/key_commands.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace velmara {

// Joins the keys' platform names with ", " after renaming three keys; Ctrl+N and Insert give
// "Ctrl+N, Insert".
QString keysText(const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& k : keys) {
        // Qt writes the Insert key "Ins"; the keyboards say "Insert".
        QString name = k.toString(QKeySequence::NativeText);
        // Only the bare key matches, so a combination such as Shift+Insert keeps Qt's own name.
        if (k == QKeySequence(Qt::Key_Insert)) name = QStringLiteral("Insert");
        if (k == QKeySequence(Qt::Key_Delete)) name = QStringLiteral("Delete");
        if (k == QKeySequence(Qt::Key_Return)) name = QStringLiteral("Enter");
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

void addKeysToHint(QWidget* w, const QList<QKeySequence>& keys) {
    // An empty list leaves the hint as it is, with no " ()" appended.
    if (keys.isEmpty()) return;
    const QString suffix = QStringLiteral(" (") + keysText(keys) + QLatin1Char(')');
    w->setToolTip(w->toolTip() + suffix);
    // A control without a long hint gets none here, so the status panel does not show the keys
    // alone.
    if (!w->statusTip().isEmpty()) w->setStatusTip(w->statusTip() + suffix);
}

void addKeyCommand(QAbstractButton* button, QWidget* scope, const QList<QKeySequence>& keys) {
    for (const QKeySequence& k : keys) {
        // Each shortcut is a child of scope and lives as long as scope does; the context limits it
        // to focus inside scope.
        auto* shortcut = new QShortcut(k, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            // The check runs at each key press, so the key works again once the button is shown or
            // enabled again.
            if (button->isVisible() && button->isEnabled()) button->click();
        });
    }
    addKeysToHint(button, keys);
}

void chainTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* before = nullptr;
    for (QWidget* w : widgets) {
        // Null entries are skipped without breaking the chain: a, null, b links a straight to b.
        if (!w) continue;
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

}  // namespace velmara
