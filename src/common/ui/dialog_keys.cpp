// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/dialog_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace velmara {

namespace {

// These keys pass through number fields because they move, delete, change focus or use the
// clipboard and undo. A key with empty text, such as Shift alone or a function key, types nothing
// and passes too.
bool editingKey(const QKeyEvent& k) {
    switch (k.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            break;
    }
    return k.matches(QKeySequence::Copy) || k.matches(QKeySequence::Paste) ||
           k.matches(QKeySequence::Cut) || k.matches(QKeySequence::SelectAll) ||
           k.matches(QKeySequence::Undo) || k.matches(QKeySequence::Redo) || k.text().isEmpty();
}

bool digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool holds(const std::vector<QObject*>& edits, const QObject* o) {
    return std::find(edits.begin(), edits.end(), o) != edits.end();
}

// Whether `key` pressed in a sum field is dropped.
bool sumKeyDropped(const QKeyEvent& key, QChar decSep) {
    if (editingKey(key)) return false;
    const QString t = key.text();
    // Only a keystroke that types exactly one character is judged: "7" or the separator passes,
    // while "-" or "e" is dropped.
    return !(t.size() == 1 && (digit(t[0]) || t[0] == decSep));
}

// Whether `key` pressed in a whole-number field (a count of months) is dropped.
bool wholeNumberKeyDropped(const QKeyEvent& key) {
    if (editingKey(key)) return false;
    const QString t = key.text();
    return !(t.size() == 1 && digit(t[0]));
}

}  // namespace

// The dialog becomes the parent, so the filter is deleted with it. Filtering every child as well
// catches keys at the focused control before that control can use them.
DialogKeys::DialogKeys(QWidget* dialog, QChar decSep, std::function<void()> confirm,
                       std::function<void()> cancel)
    : QObject(dialog), decSep_(decSep), confirm_(std::move(confirm)), cancel_(std::move(cancel)) {
    dialog->installEventFilter(this);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The pointers are only compared against `watched` and are never dereferenced.
void DialogKeys::numbersOnly(QLineEdit* edit) {
    sumEdits_.push_back(edit);
}

void DialogKeys::wholeNumbersOnly(QLineEdit* edit) {
    wholeEdits_.push_back(edit);
}

void DialogKeys::onOtherKey(std::function<bool(QObject*, int)> handle) {
    otherKey_ = std::move(handle);
}

// Enter and Esc are handled before anything else, so neither otherKey_ nor the number rules ever
// see them. Returning true keeps the control from acting on them too.
bool DialogKeys::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    const auto* k = static_cast<const QKeyEvent*>(e);
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            confirm_();
            return true;
        case Qt::Key_Escape:
            cancel_();
            return true;
        default:
            break;
    }
    // The custom handler runs before the number rules, so it can take a key that a number field
    // would drop.
    if (otherKey_ && otherKey_(watched, k->key())) return true;
    // A true result swallows the key and false lets the control type it. A control in neither list
    // falls through to the default filter.
    if (holds(sumEdits_, watched)) return sumKeyDropped(*k, decSep_);
    if (holds(wholeEdits_, watched)) return wholeNumberKeyDropped(*k);
    return QObject::eventFilter(watched, e);
}

}  // namespace velmara
