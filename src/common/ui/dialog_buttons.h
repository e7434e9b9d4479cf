// SPDX-License-Identifier: GPL-3.0-or-later
// "Выбор" and "Отказ" of the small entry dialogs. Neither is a default
// button: Enter and Esc are the dialog's own keys (DialogKeys), so a press of
// Enter in any field confirms through the same check as a click on "Выбор".
#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace velmara {

struct ChoiceButtons {
    QPushButton* ok = nullptr;      // "Выбор", runs `confirm`
    QPushButton* cancel = nullptr;  // "Отказ", runs `cancel`
};

// Both buttons are children of `parent`, named `okName` and `cancelName`.
ChoiceButtons makeChoiceButtons(QWidget* parent, const char* okName, const char* cancelName,
                                std::function<void()> confirm, std::function<void()> cancel);

// A row with the two buttons at its right end, for the caller's layout.
QHBoxLayout* buttonRow(const ChoiceButtons& buttons);

}  // namespace velmara
