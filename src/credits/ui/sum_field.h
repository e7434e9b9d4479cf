// What the sum fields of the credit dialogs share: they take only digits,
// Backspace and the decimal separator, and their calculator button hands the
// field's number to the calculator and its result back.
#pragma once

#include <QChar>

class QKeyEvent;
class QLineEdit;

namespace velmara {

class UserInteraction;

// Whether a key pressed in a sum field is dropped. Moving, deleting,
// copying and pasting keys pass; pasted text is checked on "Выбор".
bool sumKeyDropped(const QKeyEvent& key, QChar decSep);
// Whether a key pressed in a whole-number field (the months) is dropped.
bool countKeyDropped(const QKeyEvent& key);

// The calculator button beside `field`: its number (0 when empty) goes to
// the calculator; the result comes back in the general format. A field that
// holds no number is named in a message and stays as it is.
void calculateInto(UserInteraction& ui, QLineEdit& field, QChar decSep);

}  // namespace velmara
