// The users of the household: deleting one with everything that belongs to
// them, finding one by name, and the start-password option.
#pragma once

#include <QDate>

#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;
struct Options;

// Asks "Удаление пользователя повлечет удаление ..." and on Yes deletes the
// user's accounts, incomes and expenses (no balance changes: the money goes
// with the accounts) and then the user, as one operation; the files
// "counts.adb" and "users.adb" are written afterwards. Credits, debts,
// repayments and reminders stay. Returns false when the answer was No.
bool deleteUser(Database& db, UserInteraction& ui, bool reportRun, Row user);

// Adds a user with the next code; the name is typed into the grid.
Row addUser(Database& db, QDate today);

// Renames a user (typed into the grid); refuses names that do not fit.
void renameUser(Database& db, Row user, const QString& name);

// Asks "Поиск пользователя:" and makes the first user whose name begins with
// the answer current. False when nothing was asked for or found.
bool findUser(Database& db, UserInteraction& ui);

// The users grid moved: the accounts table shows that user's accounts.
void showAccountsOf(Database& db, bool reportRun, std::optional<Row> user);

// The start-password check box was switched on or off by the person. Runs
// the dialogs and messages and returns the state the box must show.
bool switchStartPassword(UserInteraction& ui, Options& options, bool on);

}  // namespace velmara
