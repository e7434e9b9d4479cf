// SPDX-License-Identifier: GPL-3.0-or-later
// A POP3 session with one mail box, through libcurl: log in, list, retrieve
// a message, mark one for deletion, and quit, which makes the server delete
// what is marked, or drop the connection, which makes it delete nothing. TLS is used as the address
// asks
// ("pop3s://" or port 995) and otherwise taken up by STARTTLS whenever the
// server offers it.
//
// Blocking: every call waits for the server (within the time-outs). It is
// meant for a worker thread; it shows nothing and asks no one. One session
// keeps one connection, so marks for deletion stay in force until quit().
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace velmara {

struct MailBoxAddress {
    QString host;  // a name or address, or "pop3://…", "pop3s://…"
    int port = 110;
    QString user;
    QString password;
    int connectSeconds = 20;  // to get the connection and the greeting
    int answerSeconds = 30;   // for each answer of the server
};

class Pop3Session {
  public:
    // `cancel`, when given, is watched during transfers: once it is set the
    // transfer under way ends with an error.
    explicit Pop3Session(MailBoxAddress address, const std::atomic<bool>* cancel = nullptr);
    ~Pop3Session();  // quits when connected
    Pop3Session(const Pop3Session&) = delete;
    Pop3Session& operator=(const Pop3Session&) = delete;

    // Connects, logs in and lists the messages: their number, or -1 (see
    // lastError()).
    int connectAndCount();
    // Message `number` (1-based) as the server sent it; false on failure.
    bool retrieve(int number, QByteArray& message);
    bool markDeleted(int number);
    // Drops the connection without QUIT: the server deletes nothing of
    // this session (a POP3 server removes messages only after QUIT).
    void abandon();
    // Ends the session: the server deletes what is marked. Also done by the
    // destructor.
    void quit();

    // The last failure, in libcurl's words, and whether the server refused
    // the login.
    QString lastError() const { return error_; }
    bool loginRefused() const { return loginRefused_; }

  private:
    struct Curl;
    bool perform(const QString& path, const char* command, bool noBody, QByteArray* body);

    MailBoxAddress address_;
    const std::atomic<bool>* cancel_;
    std::unique_ptr<Curl> curl_;
    QString error_;
    bool loginRefused_ = false;
};

}  // namespace velmara
