// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_world.h"

#include <QLocale>

#include <stdexcept>

#include "store/sample_data.h"

namespace velmara::test {

// The order is needed: the data folder must exist before the Database is built over it, and the
// Session comes last because it binds to db, clock and ui. With load false nothing is loaded and
// no current user is set.
TestWorld::TestWorld(QDate today, bool load) : clock(today) {
    if (!createDataFolder(dataPath())) throw std::runtime_error("sample data folder");
    db = std::make_unique<Database>(dataPath());
    if (load && !db->loadAll()) throw std::runtime_error("loading the sample");
    session = std::make_unique<Session>(*db, clock, ui, dir.path());
    // A fixed Russian locale keeps formatted money and dates independent of the machine running
    // the tests.
    session->formats = Formats(QLocale(QLocale::Russian, QLocale::Russia));
    if (load) {
        db->setCurrentUserCode(1);
    }
}

// Members are built in declaration order (ui_, db_, session_), so ui_ and db_ exist before
// session_ binds to them; only the folder and clock are shared with w.
TestWorld::Restart::Restart(const TestWorld& w)
    : db_(std::make_unique<Database>(w.dataPath())),
      session_(std::make_unique<Session>(*db_, w.clock, ui_, w.dir.path())) {
    session_->formats = Formats(QLocale(QLocale::Russian, QLocale::Russia));
}

std::unique_ptr<Database> TestWorld::reopen() const {
    auto d = std::make_unique<Database>(dataPath());
    // A load failure throws, which ends the test instead of handing back an empty database.
    if (!d->loadAll()) throw std::runtime_error("reloading");
    return d;
}

}  // namespace velmara::test
