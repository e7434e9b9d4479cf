// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide handler of unexpected errors: an action of the person
// that fails is reported with the error's own text, and the program goes on
// with the next event. (The failed operation has already been rolled back by
// the store, so nothing is half done.)
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velmara {

// Runs `action`; on an exception shows its text in a message box and
// returns false.
bool guarded(const std::function<void()>& action, QWidget* parent = nullptr);

// Shows an unexpected error (used by guarded() and by the application's
// event handler).
void showUnexpectedError(const QString& text, QWidget* parent = nullptr);

}  // namespace velmara
