// Registers the program's modal dialogs with the launcher.
#pragma once

namespace velmara {

struct Session;
class QtInteraction;

void registerDialogs(QtInteraction& ui, Session& s);

}  // namespace velmara
