// SPDX-License-Identifier: GPL-3.0-or-later
// Expenses and incomes sent by mail: the fetch of every message of the mail
// box over POP3 and the hand-over of the statements found in them to the
// pre-filled entry dialogs.
//
// The fetch (fetchMailBox) blocks on the network and is run off the
// window's thread; it asks the person nothing and reports its way through
// MailFetchProgress. Before it lets the server delete the messages, their
// statements are written to the waiting list (network/mail_pending.h).
// What follows (finishMailProcess, RunAddMailProcess) runs on the window's
// thread: the messages of the Part, then one entry dialog per statement;
// each statement leaves the waiting list once its dialog was confirmed (the
// record committed) or cancelled.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "network/mail_message.h"

namespace velmara {

class Database;
class UserInteraction;

// The mail settings of the options page and what else the fetch needs.
struct MailFetchRequest {
    QString eHost, ePort, eUser, ePWD;
    QString dataPath;  // the data folder, for the waiting list
    QChar decSep;      // the decimal separator the sums are written with
    QDate today;       // the date of a message that has none
    int connectSeconds = 20;
    int answerSeconds = 30;
};

// How the fetch reports its way; called on the fetch's own thread.
class MailFetchProgress {
  public:
    virtual ~MailFetchProgress() = default;
    // A text for the status panel psb.
    virtual void status(const QString& text) = 0;
    // Messages are there: the progress panel is shown at 0.
    virtual void started() = 0;
    // The share of the messages fetched, 0..100.
    virtual void progress(int percent) = 0;
};

enum class MailFetchResult {
    ConnectFailed,  // no connection, the login refused, a port that is no number
    Empty,          // no message on the server
    Done,           // fetched, statements waiting, the messages deleted
    Failed,         // retrieving or deleting failed: nothing deleted, nothing added
    Cancelled,      // stopped (the window closed): nothing deleted, nothing added
};

struct MailFetchOutcome {
    MailFetchResult result = MailFetchResult::Failed;
    int messages = 0;
    std::vector<MailText> texts;  // Done: the records of tbMail
    int statements = 0;           // Done: statements added to the waiting list
    QString error;                // ConnectFailed, Failed: why, for the person
};

// The fetch: logs in, retrieves every message, reads their texts and
// statements, writes the statements to the waiting list and only then
// deletes the messages on the server. Blocking; `cancel` stops it before
// anything is deleted.
MailFetchOutcome fetchMailBox(const MailFetchRequest& request, MailFetchProgress& progress,
                              const std::atomic<bool>* cancel = nullptr);

// On the window's thread after the fetch: the message for the person, the
// texts into tbMail, and the statements through their dialogs.
void finishMailProcess(Database& db, UserInteraction& ui, const MailFetchOutcome& outcome,
                       QDate today, QChar decSep);

// Goes through the waiting list in order, one pre-filled entry dialog per
// statement. A statement whose record cannot be written stays on the list
// (the person is told) and the next one follows. While it runs, a second
// call returns at once; the running one also takes what was added meanwhile.
void RunAddMailProcess(Database& db, UserInteraction& ui, QDate today, QChar decSep);

// At start: when statements of an earlier fetch still wait, asks whether to
// add them now ("Нет" keeps them for later).
void offerPendingMail(Database& db, UserInteraction& ui, QDate today, QChar decSep);

// Opens the entry dialog of a new expense (AType 1) or income (AType 2)
// pre-filled with a statement, dated `mailDate` and noted "Добавлено через
// почту"; the Code of the record added, nullopt when the person cancelled.
std::optional<int32_t> AddMailRecToTable(Database& db, UserInteraction& ui, QDate today, int AType,
                                         const QString& aCat, const QString& SSum,
                                         const QString& aUnCat, QDate mailDate);

}  // namespace velmara
