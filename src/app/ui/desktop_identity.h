// SPDX-License-Identifier: GPL-3.0-or-later
// How the program presents itself to the desktop: the application id that
// ties its windows to its desktop entry (the Wayland app id, the startup
// notification), its version, its icon on every window, and Qt's own texts
// (the file, colour and print dialogs, the standard buttons) in Russian from
// Qt's translations.
#pragma once

#include <QIcon>

namespace velmara {

// The program's icon in every size built into it (16 to 256 pixels).
QIcon programIcon();

// Sets all of the above on the running QApplication. Safe to call again: Qt's
// translation is installed once.
void applyDesktopIdentity();

}  // namespace velmara
