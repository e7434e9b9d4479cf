// SPDX-License-Identifier: GPL-3.0-or-later
// The users of the household: deleting one with everything that belongs to
// them, finding one by name, and the start-password option.
#pragma once

#include <QDate>

#include <optional>
#include <vector>

#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;
struct Options;

// Asks "Удаление пользователя повлечет удаление ..." and on Yes deletes the
// user's accounts, incomes and expenses (no balance changes: the money goes
// with the accounts) and then the user, as one operation; the files
// "counts.adb" and "users.adb" are written afterwards. Credits, debts,
// repayments and reminders stay. Returns false when the answer was No
// (or no such user exists).
bool deleteUser(Database& db, UserInteraction& ui, int userCode);

// What a new user holds besides the Code: not an administrator.
FieldValues newUserValues();

// Adds a user with the next code (committed) and returns the code; the name
// is typed into the grid.
int addUser(Database& db);

// Renames a user (typed into the grid); refuses names that do not fit.
void renameUser(Database& db, Row user, const QString& name);

// Asks "Поиск пользователя:" and returns the Code of the first of `shown`
// (the page's users, in their order) whose name begins with the answer,
// ignoring letter case; nullopt when nothing was asked for or found.
std::optional<int32_t> findUser(const Table& users, UserInteraction& ui,
                                const std::vector<Row>& shown);

// The start-password check box was switched on or off by the person. Runs
// the dialogs and messages and returns the state the box must show.
bool switchStartPassword(UserInteraction& ui, Options& options, bool on);

}  // namespace velmara
