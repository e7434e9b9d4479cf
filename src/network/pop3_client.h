// SPDX-License-Identifier: GPL-3.0-or-later
// One POP3 session with one mail box: log in, list the messages with their
// sizes and unique ids, retrieve a message, mark messages for deletion, and
// either quit (the server then deletes what is marked) or abandon (the
// server deletes nothing).
//
// libcurl makes the connection and logs in (TLS as the address asks:
// "pop3s://" or port 995, otherwise STARTTLS whenever the server offers it);
// the conversation after the login is ours, on that one connection, so that
// the rules a fetch depends on hold:
// - one connection per session: nothing ever connects or logs in again
//   behind the caller's back; a connection that is lost stays lost;
// - a message is complete only when its terminating line arrived; a cut or a
//   message beyond the size limit is a failure, never a shorter message;
// - every answer is checked: a refused command, a missing or malformed
//   answer is a failure with its cause;
// - quit() is true only when the server confirmed QUIT; abandon() first
//   unmarks (RSET) and then drops the connection without QUIT, which a POP3
//   server takes as "delete nothing".
// Every wait is bounded: by the time-out for each answer, by the deadline of
// the whole session, and by the cancel flag, which is looked at at least
// every 200 ms.
//
// Blocking; meant for a worker thread. It shows nothing and asks no one.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmara {

struct MailBoxAddress {
    QString host;  // a name or address, or "pop3://…", "pop3s://…"
    int port = 110;
    QString user;
    QString password;
    int connectSeconds = 20;         // to get the connection, the greeting and the login
    int answerSeconds = 30;          // the longest silence in one answer
    int sessionSeconds = 15 * 60;    // the whole session, however the server trickles
    qint64 messageLimit = 32 << 20;  // the largest message taken (bytes)
};

// A message of the mail box as LIST and UIDL give it.
struct Pop3Message {
    int number = 0;   // 1-based, as the commands take it
    qint64 size = 0;  // as the server counts it
    QByteArray uid;   // the server's unique id; empty when it gives none
};

class Pop3Session {
  public:
    enum class Failure {
        None,
        Connect,    // no connection or no greeting
        Login,      // the server refused the user name or password
        Timeout,    // the server fell silent, or the session's deadline passed
        Cut,        // the connection ended in the middle of an answer
        Refused,    // the server answered -ERR
        TooLarge,   // an answer (a message) beyond its limit
        Protocol,   // an answer that is not POP3
        Cancelled,  // the cancel flag was set
    };

    // `cancel`, when given, stops any wait once it is set.
    explicit Pop3Session(MailBoxAddress address, const std::atomic<bool>* cancel = nullptr);
    // Drops a session still open without QUIT: nothing marked is deleted.
    ~Pop3Session();
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // Connects and logs in.
    bool connect();
    // The messages with their sizes (LIST) and, when the server has UIDL,
    // their unique ids.
    std::optional<std::vector<Pop3Message>> list();
    // The whole message `number` (dot-stuffing undone, CR LF line ends);
    // `limit` bounds its size.
    bool retrieve(int number, qint64 limit, QByteArray& message);
    bool markDeleted(int number);
    // QUIT: true only when the server confirmed it (it has then deleted
    // what was marked). The connection is closed either way.
    bool quit();
    // RSET (unless `reset` is false), then the connection dropped without
    // QUIT: nothing is deleted.
    void abandon(bool reset = true);
    bool open() const;

    Failure failure() const { return failure_; }
    // Why the last step failed, in Russian.
    const QString& error() const { return error_; }

  private:
    struct Connection;
    bool fail(Failure kind, const QString& why);
    bool send(const QByteArray& command);
    // One line of the answer, without its line end; `limit` bounds it.
    bool readLine(QByteArray& line, qint64 limit);
    // The status line of an answer: true for +OK.
    bool status(const QByteArray& command, QByteArray* rest = nullptr);
    // The lines of a multi-line answer up to the terminating ".", with
    // dot-stuffing undone, each followed by CR LF.
    bool readMultiLine(QByteArray& out, qint64 limit);
    bool waitFor(bool write);

    MailBoxAddress address_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<Connection> c_;
    std::chrono::steady_clock::time_point deadline_;
    Failure failure_ = Failure::None;
    QString error_;
};

}  // namespace velmara
