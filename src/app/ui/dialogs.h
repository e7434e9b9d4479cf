// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the program's modal dialogs with the launcher: each part
// registers its own.
#pragma once

namespace velmara {

struct Session;
class QtInteraction;

void registerDialogs(QtInteraction& ui, Session& s);

}  // namespace velmara
