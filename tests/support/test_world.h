// SPDX-License-Identifier: GPL-3.0-or-later
// A complete little world for a test: a temporary program folder with the
// sample data folder, the database over it (loaded), a fixed clock, a
// scripted interaction and a Session over all of them.
#pragma once

#include <memory>

#include "app/session.h"
#include "common/clock.h"
#include "store/database.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"

namespace velmara::test {

class TestWorld {
  public:
    // `today` is the fixed date of the clock. With `load` the tables are
    // loaded (as createProgram would, without the rest of the start).
    explicit TestWorld(QDate today = QDate(2013, 3, 15), bool load = true);

    QString programPath() const { return dir.path(); }
    QString dataPath() const { return dir.path() + QStringLiteral("base/"); }
    // A fresh Database over the same folder, loaded: what a restart would see.
    std::unique_ptr<Database> reopen() const;

    // The next run of the program over the same folder: a database of its
    // own (not loaded), its own scripted person and session.
    class Restart {
      public:
        explicit Restart(const TestWorld& w);
        Database& db() { return *db_; }
        Session& s() { return *session_; }
        ScriptedInteraction& ui() { return ui_; }

      private:
        ScriptedInteraction ui_;
        std::unique_ptr<Database> db_;
        std::unique_ptr<Session> session_;
    };

    TempFolder dir;
    FixedClock clock;
    ScriptedInteraction ui;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;
    Session& s() { return *session; }
};

}  // namespace velmara::test
