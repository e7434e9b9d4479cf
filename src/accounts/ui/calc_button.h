// A calculator button beside a number field of the account dialogs.
#pragma once

class QLineEdit;
class QToolButton;
class QWidget;

namespace velmara {

class Formats;
class UserInteraction;

// A button (hint "Калькулятор") that hands the number of `edit` (0 when it
// is empty) to the calculator and writes the result back in the shortest
// form; a text that is no number is reported and the calculator not opened.
QToolButton* makeCalcButton(const char* objectName, QLineEdit* edit, UserInteraction& ui,
                            const Formats& formats, QWidget* parent);

}  // namespace velmara
