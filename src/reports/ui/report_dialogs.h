// SPDX-License-Identifier: GPL-3.0-or-later
// The report page's dialogs, registered with the program's dialogs.
#pragma once

namespace velmara {

class QtInteraction;

void registerReportDialogs(QtInteraction& qt);

}  // namespace velmara
