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
    Table& us = db_.tbUs();
    if (us.liveCount() == 0) {
        us.insert({{F::Us::Code, user}});
    } else {
        us.setValue(us.allRows().front(), F::Us::Code, user);
    }
    us.acceptChanges();  // never stored
    emit changed(user);
}

}  // namespace velmara
