// SPDX-License-Identifier: GPL-3.0-or-later
// Expenses and incomes sent by mail, after the fetch (network/mail_fetch.h):
// on the window's thread, the messages of the Part for the person, the texts
// into tbMail, and one pre-filled entry dialog per waiting statement.
//
// Each statement leaves the waiting list (network/mail_waiting.h) in the
// same commit as the record its dialog made, or on its own when the person
// cancels the dialog; a statement whose record cannot be written keeps
// waiting.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "network/mail_fetch.h"

namespace velmara {

class Database;
class Operation;
class UserInteraction;

// The message for the person, the texts into tbMail, and the statements
// through their dialogs.
void finishMailProcess(Database& db, UserInteraction& ui, const MailFetchOutcome& outcome,
                       QDate today, QChar decSep);

// Goes through the waiting statements in order, one pre-filled entry dialog
// each. A statement whose record cannot be written stays waiting (the
// person is told) and the next one follows. While it runs, a second call
// returns at once; the running one also takes what was stored meanwhile.
void RunAddMailProcess(Database& db, UserInteraction& ui, QDate today, QChar decSep);

// At start: takes over the waiting list of an earlier version, and when
// statements still wait, asks whether to add them now ("Нет" keeps them for
// later).
void offerPendingMail(Database& db, UserInteraction& ui, QDate today, QChar decSep);

// Whether the waiting list can take a fetch: the list of an earlier version
// taken over and the table sound. Otherwise the person is told and false.
bool mailListReady(Database& db, UserInteraction& ui);

// Opens the entry dialog of a new expense (AType 1) or income (AType 2)
// pre-filled with a statement, dated `mailDate` and noted "Добавлено через
// почту"; the Code of the record added, nullopt when the person cancelled.
// `alsoCommit` runs in the operation that adds the record.
std::optional<int32_t> AddMailRecToTable(Database& db, UserInteraction& ui, QDate today, int AType,
                                         const QString& aCat, const QString& SSum,
                                         const QString& aUnCat, QDate mailDate,
                                         const std::function<void(Operation&, int32_t)>& alsoCommit = {});

}  // namespace velmara
