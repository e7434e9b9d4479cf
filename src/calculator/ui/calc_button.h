// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator button beside a number field, the same in every dialog
// that has one (hint "Калькулятор").
#pragma once

#include <QChar>

class QLineEdit;
class QToolButton;
class QWidget;

namespace velmara {

class UserInteraction;

// What the field shows when the calculator is closed with "Отказ".
enum class CalcCancel {
    KeepsText,        // the text as it was typed
    ShowsNumberRead,  // the number read from it, in the shortest form (0 when empty)
};

// Hands the number of `field` (0 when it is empty) to the calculator and
// writes its result back in the shortest general format. A text that is no
// number is named in a message and the calculator is not opened.
void calculateInto(UserInteraction& ui, QLineEdit& field, QChar decSep,
                   CalcCancel onCancel = CalcCancel::KeepsText);

// A button named `objectName` that runs calculateInto for `field`; a fault
// inside is reported on the button's window.
QToolButton* makeCalcButton(const char* objectName, QLineEdit* field, UserInteraction& ui,
                            QChar decSep, QWidget* parent,
                            CalcCancel onCancel = CalcCancel::KeepsText);

}  // namespace velmara
