/*
 * Filters key presses for an account dialog and all of its controls. Enter and Return call
 * `confirm`, and Esc calls `cancel`. In the line edits registered through numbersOnly, every key
 * producing text other than a digit or the decimal separator is dropped, while editing, moving and
 * copy keys pass. Build the dialog's controls first: only the controls that exist when the object
 * is made are watched.
 */
#include "accounts/ui/dialog_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace velmara {

DialogKeys::DialogKeys(QWidget* dialog, QChar decSep, std::function<void()> confirm,
                       std::function<void()> cancel)
    : QObject(dialog), decSep_(decSep), confirm_(std::move(confirm)), cancel_(std::move(cancel)) {
    // Controls created after this constructor get no filter, so their Enter and Esc keys are
    // handled as usual.
    dialog->installEventFilter(this);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        w->installEventFilter(this);
}

void DialogKeys::numbersOnly(QLineEdit* edit) {
    numberEdits_.push_back(edit);
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
        // Returning true consumes the key, so the focused control never sees it and the action
        // runs once, whichever control has the focus.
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
    // Key presses on objects not registered through numbersOnly go on to their normal handling.
    if (std::find(numberEdits_.begin(), numberEdits_.end(), watched) == numberEdits_.end()) {
        return QObject::eventFilter(watched, e);
    }
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return false;
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll) ||
        k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo)) {
        return false;
    }
    const QString text = k->text();
    if (text.isEmpty()) return false;  // moving keys: arrows, Home, End
    // A key that produces several characters at once is swallowed as a whole.
    if (text.size() != 1) return true;
    const QChar c = text[0];
    // For example, with ',' as the separator, '7' and ',' get through, while '.', '-' and letters
    // are dropped.
    const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == decSep_;
    return !allowed;  // anything else is swallowed
}

}  // namespace velmara
