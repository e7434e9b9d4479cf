// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard commands of a page or a window: a key presses a button while the
// focus is inside the button's part of the window, and the button's hint
// names its keys, so that a person learns them where the mouse would go.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace velmara {

// The keys as the hints write them: "Insert, Ctrl+N".
QString keysText(const QList<QKeySequence>& keys);

// Adds " (keys)" to the short and the long part of `w`'s hint.
void addKeysToHint(QWidget* w, const QList<QKeySequence>& keys);

// Each of `keys` clicks `button` (when it is shown and enabled) while the
// focus is in `scope` or one of its children; the hint names the keys. A
// text field keeps the keys it edits with (Delete, Home, ...).
void addKeyCommand(QAbstractButton* button, QWidget* scope, const QList<QKeySequence>& keys);

// Tab visits `widgets` in the order given (reading order, for a window
// whose controls were made in another order).
void chainTabOrder(std::initializer_list<QWidget*> widgets);

}  // namespace velmara
