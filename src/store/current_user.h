// SPDX-License-Identifier: GPL-3.0-or-later
// The user the program works for: the one whose records the lists show and
// for whom new records are made.
//
// One CurrentUser lives for the run beside the Database it is made over. Its
// code is kept in tbUs (the never-stored one-row table other rules read
// through currentUserCode), and every change is announced by `changed`, so
// that each page that follows the user re-applies its own filter; nothing
// here knows those pages.
#pragma once

#include <QObject>

namespace velmara {

class Database;

class CurrentUser : public QObject {
    Q_OBJECT

  public:
    explicit CurrentUser(Database& db, QObject* parent = nullptr);

    // The code in tbUs, 0 when none was chosen yet.
    int code() const;
    // Makes `user` current: tbUs first (so that listeners read it), then
    // `changed`. Announced even when the code stays, as choosing the same
    // user again re-applies the filters.
    void set(int user);

  signals:
    void changed(int user);

  private:
    Database& db_;
};

}  // namespace velmara
