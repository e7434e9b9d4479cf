// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/current_user.h"

#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

CurrentUser::CurrentUser(Database& db, QObject* parent) : QObject(parent), db_(db) {}

int CurrentUser::code() const {
    return currentUserCode(db_);
}

void CurrentUser::set(int user) {
    // tbUs is written before the signal is emitted, so each listener that calls code() already
    // reads `user`.
    db_.setCurrentUserCode(user);
    emit changed(user);
}

}  // namespace velmara
