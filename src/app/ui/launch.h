// SPDX-License-Identifier: GPL-3.0-or-later
// The program's run once its command line was accepted: the lock of the
// data folder, the person's dialogs and the main window. main() calls it;
// so does the start benchmark, so that what it measures is the real start.
#pragma once

#include "app/ui/start.h"

namespace velmara {

// Takes the data folder's lock (see takeProgramLock), connects the dialogs
// of the running program and runs it over ProgramPath() until its window
// closes. `windowMade` is called after the program's own connections, for
// a caller that watches the window. Needs the QApplication to exist.
int launchProgram(const WindowMade& windowMade = {});

}  // namespace velmara
