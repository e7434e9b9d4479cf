// SPDX-License-Identifier: GPL-3.0-or-later
// The fetch of the mail box: one POP3 session that either completes or
// changes nothing on the server.
//
// It goes in two stages with the storing of the statements between them:
// 1. collect(): log in, list the messages (with their unique ids), retrieve
//    every message not seen before, read its texts and statements. Nothing
//    is marked for deletion yet; any failure abandons the session, so the
//    server keeps every message.
// 2. the caller stores the statements (storeReceivedStatements, on the
//    window's thread); only when they are durably stored,
// 3. removeFetched(): mark the messages taken for deletion and QUIT. A
//    refused DELE abandons the session (RSET, no QUIT: nothing deleted); a
//    QUIT not confirmed leaves the deletions uncertain. Either way the
//    statements are already stored, and a message that stays on the server
//    is recognised by its id at the next fetch and not offered twice.
// A message larger than the limit is neither retrieved nor deleted; the
// person is told. Messages whose statements were stored by an earlier fetch
// (a QUIT that failed) are deleted without being read again.
//
// Blocking; run off the window's thread. It touches no table and asks no
// one; it reports its way through MailFetchProgress.
#pragma once

#include <QChar>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

#include "network/mail_message.h"
#include "network/mail_waiting.h"
#include "network/pop3_client.h"

namespace velmara {

class Database;

// The mail settings of the options page and what else the fetch needs.
struct MailFetchRequest {
    QString eHost, ePort, eUser, ePWD;
    QChar decSep;  // the decimal separator the statements' sums are read with
    QDate today;   // the date of a message that has none
    int connectSeconds = 20;
    int answerSeconds = 30;
    int sessionSeconds = 15 * 60;
    qint64 messageLimit = 32 << 20;
    QSet<QString> known;  // ids of the messages whose statements are stored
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
    Done,           // the statements are stored (the messages deleted unless told otherwise)
    Failed,         // a message could not be taken whole, or storing failed: nothing deleted
    Cancelled,      // stopped (the window closed): nothing deleted
};

struct MailFetchOutcome {
    MailFetchResult result = MailFetchResult::Failed;
    int messages = 0;                           // on the server
    std::vector<MailText> texts;                // Done: the records of tbMail
    std::vector<ReceivedStatement> statements;  // collected (in order)
    int stored = 0;                             // Done: statements newly stored
    QString error;                              // ConnectFailed, Failed: why, in Russian
    QStringList notices;                        // Done: what the person should know besides
};

class MailFetch {
  public:
    MailFetch(MailFetchRequest request, MailFetchProgress& progress,
              const std::atomic<bool>* cancel = nullptr);
    ~MailFetch();

    // Stage 1. The outcome's result is Done when the statements are ready to
    // be stored (then call removeFetched() or abandon()), anything else when
    // the fetch has ended.
    const MailFetchOutcome& collect();
    // Stage 3, after the statements were stored.
    const MailFetchOutcome& removeFetched();
    // Ends the session without deleting anything; `why` (when not empty)
    // makes the fetch a failure.
    const MailFetchOutcome& abandon(const QString& why = QString());

    const MailFetchOutcome& outcome() const { return outcome_; }

  private:
    friend bool storeFetchedStatements(Database& db, MailFetch& fetch, QString* error);
    const MailFetchOutcome& failed(const QString& why);

    MailFetchRequest request_;
    MailFetchProgress& progress_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<Pop3Session> session_;
    std::vector<int> toDelete_;
    MailFetchOutcome outcome_;
};

// The three stages on one thread, storing into `db` between them (the
// command line, the tests). The same outcome as the window's fetch.
MailFetchOutcome fetchMailBox(Database& db, const MailFetchRequest& request,
                              MailFetchProgress& progress,
                              const std::atomic<bool>* cancel = nullptr);

// Stores the collected statements (the outcome then counts them). False,
// with `error` for the person, when they could not be stored; the caller
// then abandons the fetch with that error, and the server keeps every
// message.
bool storeFetchedStatements(Database& db, MailFetch& fetch, QString* error);

}  // namespace velmara
