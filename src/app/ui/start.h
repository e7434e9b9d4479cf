// SPDX-License-Identifier: GPL-3.0-or-later
// The run of the program over its folder, exactly as main() starts it, so
// that tests can start the real main window the same way.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmara {

class Clock;
class InstanceLock;
class TMainForm;
class UserInteraction;
struct Session;

// Called once the main window exists, before it is shown: main() connects
// its dialogs (the launcher's, the tips dialog) to the session and the
// window there. Both live until runProgram returns.
using WindowMade = std::function<void(Session&, TMainForm&)>;

// How long a start waits for a copy of the program that still holds the
// data folder, most often one that is closing and still writing its files.
inline constexpr std::chrono::milliseconds kClosingCopyWait{600};

// Sleeps for the given time; tests pass one that does not.
using LockWaitSleep = std::function<void(std::chrono::milliseconds)>;

// Takes the one-program-per-folder lock of `programPath` (made when
// missing). While another program holds it, tries again for up to `wait`
// (a copy that is closing lets go once its files are written); a start with
// no other program waits for nothing. Nothing when it is taken; 0 when
// another program still holds it after the wait (a second start ends
// quietly); 1 when the folder cannot hold the lock file (a read-only disk, a
// file in the folder's place, a path that cannot be made), after telling the
// person why. `sleep` empty sleeps the thread.
std::optional<int> takeProgramLock(const QString& programPath, InstanceLock& lock,
                                   UserInteraction& ui,
                                   std::chrono::milliseconds wait = kClosingCopyWait,
                                   const LockWaitSleep& sleep = {});

// Sets the application's name, completes a restore that a crash cut short,
// makes the data folder from the sample when it is missing (the first
// start), opens the database and the session over it, creates and shows the
// main window and runs the event loop until the window closes; when it
// closed for a restart (a backup copy replaced the data folder), all of it
// again. Returns the exit status: 0 after an ordinary run, 1 when the data
// folder could not be made or the data failed to load (both are reported to
// the person through `ui` first).
int runProgram(const QString& programPath, const Clock& clock, UserInteraction& ui,
               const WindowMade& windowMade = {});

}  // namespace velmara
