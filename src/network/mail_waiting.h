// SPDX-License-Identifier: GPL-3.0-or-later
// The statements received by mail, in the table tbMailIn ("mailin.adb" in the
// data folder): each with the id of the message it came in and its place in
// that message, and its state — waiting for its entry dialog, booked, or
// cancelled by the person.
//
// This is what makes a statement count once, whatever fails:
// - a fetch stores the statements of its messages here, in one commit,
//   before it lets the server delete a single message;
// - a statement already here (the same message id and place) is never
//   stored again, so a message that stayed on the server after a failed
//   QUIT is recognised and not offered twice;
// - booking a statement marks it in the same commit as its expense or
//   income (addRecord's `alsoCommit`), so a crash at any moment leaves the
//   record and the mark both or neither.
// Booked and cancelled statements stay as the memory of what was seen.
//
// The rules run on the window's thread, like every change of the tables.
#pragma once

#include <QDate>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

#include "common/status.h"
#include "network/mail_statements.h"

namespace velmara {

class Database;
class Operation;

enum class MailState { Waiting = 0, Booked = 1, Cancelled = 2 };

// A statement as a fetch hands it over. Its sum is written with "." as the
// decimal mark, whatever the person's number format.
struct ReceivedStatement {
    QString msgId;  // the message's id (see mailMessageId)
    int part = 1;   // the statement's place in the message, from 1
    QDate date;     // the message's date
    MailStatement statement;
    friend bool operator==(const ReceivedStatement&, const ReceivedStatement&) = default;
};

// A statement waiting for its dialog.
struct WaitingStatement {
    int32_t code = 0;  // its record in tbMailIn
    QDate date;
    MailStatement statement;  // the sum with "."
};

// The id a message is known by: the server's unique id (UIDL) within the
// mail box `box` ("user@host:port"), else its Message-ID, else a digest of
// its bytes.
QString mailMessageId(const QString& box, const QByteArray& uidl, const QString& messageId,
                      const QByteArray& raw);
// The id of a message by its UIDL alone (known before the message is
// retrieved); empty when the server gave none.
QString mailUidlId(const QString& box, const QByteArray& uidl);

// Whether the table holds only what the program writes there; otherwise a
// message naming the record and the field (the table is then left as it is:
// no fetch stores into it and no statement is offered from it).
Status checkMailList(const Database& db);

// The ids of every message whose statements are stored, whatever their state.
QSet<QString> knownMailMessages(const Database& db);

// Stores the statements in one operation, leaving out those already stored;
// how many were added. Throws StoreError when the commit fails (nothing is
// then stored).
int storeReceivedStatements(Database& db, const std::vector<ReceivedStatement>& statements);

// The waiting statements in the order they came.
std::vector<WaitingStatement> waitingStatements(const Database& db);

// Within the operation that adds its record: the statement is booked.
void markStatementBooked(Operation& op, int32_t code);
// The person cancelled the statement's dialog: one operation of its own.
void cancelStatement(Database& db, int32_t code);

// A data folder of an earlier version kept its waiting statements in
// "mail_pending.json". They are taken over into the table (once: each keeps
// its id there) and the file is removed. A file that is not what that
// version wrote is left as it is and reported.
QString legacyPendingFileName();
Status takeOverLegacyPendingFile(Database& db);

}  // namespace velmara
