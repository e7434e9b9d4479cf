// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages of the main window are given: the run's shared services, so
// that the main window can hand every page the same list. A page keeps only
// the parts it uses and passes rules exactly the parts they take; rules never
// see this list. It names its parts by declaration only, so that it sits
// with the shared widgets below every page. Holds references only:
// everything listed outlives the pages.
#pragma once

#include <QString>

#include <functional>

namespace velmara {

class Clock;
class CurrentUser;
class Database;
class Formats;
class InactiveAccounts;
struct Options;
class OptionsNotifier;
class UserInteraction;
struct IniLayout;

struct PageServices {
    Database& db;
    UserInteraction& ui;
    const Clock& clock;
    const Formats& formats;
    Options& options;
    OptionsNotifier& optionsNotifier;
    CurrentUser& currentUser;
    // The accounts' not-active marks and "nac.adb".
    InactiveAccounts& inactiveAccounts;
    QString programPath;  // ends in '/'
    // This run is the program's first start on this computer.
    bool firstStart = false;
    // The layout of the plan page (velmara.ini), written back at the close.
    IniLayout* layout = nullptr;
    // The main window's RunHelp: shows the help page of a section (numbers
    // in common/help_topics.h). Empty when a page is shown on its own.
    std::function<void(int hlpIndex)> runHelp = {};
    // Closes the main window and starts the program anew over its data
    // folder (after a backup copy replaced it). Empty when a page is shown
    // on its own.
    std::function<void()> restart = {};
};

}  // namespace velmara
