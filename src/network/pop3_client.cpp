// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/pop3_client.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

#include "network/network_errors.h"

namespace velmara {

namespace {

using Clock = std::chrono::steady_clock;

// A status line or a line of a listing is short (512 bytes by the
// protocol); this leaves room for servers that say more.
constexpr qint64 kLineLimit = 64 * 1024;
// LIST and UIDL of a large mail box.
constexpr qint64 kListingLimit = 16 << 20;
// How often a wait looks at the cancel flag.
constexpr int kCancelPollMs = 200;
// How long abandon() waits for the answer to RSET.
constexpr int kResetSeconds = 3;

// libcurl's global init must run once per process, before any handle is made. call_once keeps that
// true even when sessions are built on several threads at the same moment.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// This is libcurl's progress callback. A nonzero return aborts the transfer with
// CURLE_ABORTED_BY_CALLBACK, which is how setting the flag stops connect(). A null flag never
// aborts.
int watchCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    return flag && flag->load() ? 1 : 0;
}

// The address libcurl connects to: "pop3://host:port" or "pop3s://…".
QByteArray curlAddress(const MailBoxAddress& a) {
    QString host = a.host.trimmed();
    QString scheme = a.port == 995 ? QStringLiteral("pop3s") : QStringLiteral("pop3");
    for (const QString& s : {QStringLiteral("pop3s"), QStringLiteral("pop3")}) {
        const QString prefix = s + QStringLiteral("://");
        if (host.startsWith(prefix, Qt::CaseInsensitive)) {
            scheme = s;
            host = host.mid(prefix.size());
            break;
        }
    }
    // Trailing slashes are removed so that ":port" can follow the host directly.
    while (host.endsWith(u'/'))
        host.chop(1);
    // An IPv6 address goes in brackets in an address.
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    return (scheme + QStringLiteral("://") + host + u':' + QString::number(a.port)).toUtf8();
}

// Only a whole non-negative integer counts. An empty field, trailing text or a minus sign gives
// false.
bool parseNumber(const QByteArray& text, qint64& out) {
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= 0;
}

}  // namespace

struct Pop3Session::Connection {
    CURL* handle = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;
    QByteArray in;     // received, not yet taken
    qsizetype at = 0;  // where the untaken part of `in` begins
    // This marks when the current answer has been silent too long. send() and every received chunk
    // move it forward by answerSeconds.
    Clock::time_point idleUntil;

    // Closes the connection without a word to the server: libcurl's cleanup
    // would send QUIT, which must not reach the server, so the socket is shut
    // first and that QUIT goes nowhere.
    void drop() {
        if (socket != CURL_SOCKET_BAD) ::shutdown(socket, SHUT_RDWR);
        if (handle) curl_easy_cleanup(handle);
        handle = nullptr;
        socket = CURL_SOCKET_BAD;
        // Buffered bytes belong to the dropped connection and must never be read as answers on a
        // later one.
        in.clear();
        at = 0;
    }
};

// Stores the address and the flag pointer only; nothing touches the network until connect(). The
// flag is read until the session ends, so it must outlive the session.
Pop3Session::Pop3Session(MailBoxAddress address, const std::atomic<bool>* cancel)
    : address_(std::move(address)), cancel_(cancel), c_(std::make_unique<Connection>()) {
    initCurl();
}

Pop3Session::~Pop3Session() {
    // Passing false skips RSET, so destruction never waits for the server. Since no QUIT is sent,
    // nothing marked is deleted.
    abandon(false);
}

bool Pop3Session::open() const {
    return c_->handle != nullptr;
}

// Returns false so callers can write "return fail(...)". The kind and cause stay until connect()
// clears them.
bool Pop3Session::fail(Failure kind, const QString& why) {
    failure_ = kind;
    error_ = why;
    return false;
}

bool Pop3Session::connect() {
    // Dropping first lets the same object connect again after a failure. The old connection, its
    // buffer and the previous cause are all gone.
    c_->drop();
    failure_ = Failure::None;
    error_.clear();
    // The session deadline starts here and also covers the login. It is at least one second, even
    // when sessionSeconds is zero or negative.
    deadline_ = Clock::now() + std::chrono::seconds(std::max(1, address_.sessionSeconds));
    CURL* h = curl_easy_init();
    if (!h) return fail(Failure::Connect, curlReason(CURLE_FAILED_INIT));
    c_->handle = h;
    const QByteArray url = curlAddress(address_);
    const QByteArray user = address_.user.toUtf8();
    const QByteArray password = address_.password.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // CURLUSESSL_TRY uses STARTTLS when the server offers it and stays plain otherwise. A "pop3s"
    // address uses TLS from the start.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // libcurl connects, reads the greeting, takes up TLS and logs in, and
    // then hands the connection over: the rest of the session is ours.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(address_.connectSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(address_.answerSeconds));
    // The limit for this whole connect step is the sum of the two times; the defaults give 20 + 30
    // = 50 seconds.
    curl_easy_setopt(h, CURLOPT_TIMEOUT,
                     static_cast<long>(address_.connectSeconds + address_.answerSeconds));
    // Progress callbacks are off by default. Turning them on is what lets watchCancel run during
    // the connect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchCancel);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));
    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        c_->drop();
        // The cancel flag is checked first, so an abort or cut that comes while the flag is set is
        // reported as a cancel, not as a network failure.
        if (cancel_ && cancel_->load()) return fail(Failure::Cancelled, curlReason(rc));
        if (rc == CURLE_LOGIN_DENIED) return fail(Failure::Login, curlReason(rc));
        if (rc == CURLE_OPERATION_TIMEDOUT) return fail(Failure::Timeout, curlReason(rc));
        return fail(Failure::Connect, curlReason(rc));
    }
    curl_socket_t socket = CURL_SOCKET_BAD;
    // With CONNECT_ONLY, the socket must be fetched afterwards for poll(). A session without a
    // valid socket could never wait, so this counts as a failed connect.
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD) {
        c_->drop();
        return fail(Failure::Connect, curlReason(CURLE_COULDNT_CONNECT));
    }
    c_->socket = socket;
    return true;
}

// Waits at most kCancelPollMs for the socket, then returns so the caller's loop rechecks the flag
// and both deadlines. The poll result is not inspected: the next curl_easy_send or curl_easy_recv
// shows whether the socket was ready.
bool Pop3Session::waitFor(bool write) {
    const auto now = Clock::now();
    if (cancel_ && cancel_->load()) return fail(Failure::Cancelled, QStringLiteral("прервано"));
    if (now >= deadline_) {
        // The minutes are rounded up; 900 s gives 15, and 61 s gives 2.
        return fail(Failure::Timeout, QStringLiteral("обмен с сервером длится дольше %1 мин.")
                                          .arg((address_.sessionSeconds + 59) / 60));
    }
    if (now >= c_->idleUntil) {
        return fail(Failure::Timeout,
                    QStringLiteral("сервер не отвечает %1 с.").arg(address_.answerSeconds));
    }
    // Waits until whichever limit is nearer, but never less than 1 ms or more than 200 ms. With 5
    // ms left it waits 5 ms; with 3 s left it waits 200 ms.
    const auto until = std::min(c_->idleUntil, deadline_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    pollfd p{c_->socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 1, kCancelPollMs)));
    return true;
}

bool Pop3Session::send(const QByteArray& command) {
    if (!open()) return fail(Failure::Cut, curlReason(CURLE_SEND_ERROR));
    const QByteArray line = command + "\r\n";
    // The answer clock starts at the send. A server that accepts the command but never answers
    // times out answerSeconds later.
    c_->idleUntil = Clock::now() + std::chrono::seconds(address_.answerSeconds);
    qsizetype sent = 0;
    // curl_easy_send may take only part of the line, so the loop resumes from the first byte not
    // yet sent.
    while (sent < line.size()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(c_->handle, line.constData() + sent,
                                           static_cast<size_t>(line.size() - sent), &n);
        // CURLE_AGAIN means the socket cannot take more yet. The code waits for it to become
        // writable, still bounded by the flag and both deadlines.
        if (rc == CURLE_AGAIN) {
            if (!waitFor(true)) return false;
            continue;
        }
        if (rc != CURLE_OK) return fail(Failure::Cut, curlReason(rc));
        sent += static_cast<qsizetype>(n);
    }
    return true;
}

bool Pop3Session::readLine(QByteArray& line, qint64 limit) {
    if (!open()) return fail(Failure::Cut, curlReason(CURLE_RECV_ERROR));
    Connection& c = *c_;
    // The search starts at the untaken part. After each receive it starts only at the new bytes,
    // so a long line is never rescanned from its beginning.
    qsizetype searchFrom = c.at;
    for (;;) {
        const qsizetype end = c.in.indexOf('\n', searchFrom);
        if (end >= 0) {
            qsizetype stop = end;
            // A bare LF also ends a line. A CR is removed only when it stands directly before the
            // LF inside this line.
            if (stop > c.at && c.in.at(stop - 1) == '\r') --stop;
            line = c.in.mid(c.at, stop - c.at);
            c.at = end + 1;
            // The taken prefix is cut off only when it is over 64 KiB and over half the buffer,
            // e.g. at = 70000 in a 100000-byte buffer. This keeps removals rare while stopping a
            // long answer from growing the buffer without end.
            if (c.at > (1 << 16) && c.at * 2 > c.in.size()) {
                c.in.remove(0, c.at);
                c.at = 0;
            }
            return true;
        }
        searchFrom = c.in.size();
        // The limit counts all untaken bytes, not only this line, and is checked before each
        // receive. The buffer can therefore go past it by up to one receive.
        if (c.in.size() - c.at > limit) {
            return fail(Failure::TooLarge, QStringLiteral("ответ сервера слишком велик"));
        }
        char buffer[64 * 1024];
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(c.handle, buffer, sizeof buffer, &n);
        if (rc == CURLE_AGAIN) {
            if (!waitFor(false)) return false;
            continue;
        }
        if (rc != CURLE_OK) return fail(Failure::Cut, curlReason(rc));
        // A successful receive of zero bytes means the server closed the connection.
        if (n == 0) return fail(Failure::Cut, curlReason(CURLE_RECV_ERROR));
        c.in.append(buffer, static_cast<qsizetype>(n));
        // Only received data resets the silence clock. A server that trickles bytes keeps the
        // answer alive until the session deadline.
        c.idleUntil = Clock::now() + std::chrono::seconds(address_.answerSeconds);
    }
}

// The command is used only in the cause text, which names the part before its first space; "RETR
// 5" is reported as RETR.
bool Pop3Session::status(const QByteArray& command, QByteArray* rest) {
    QByteArray line;
    if (!readLine(line, kLineLimit)) return false;
    if (line.startsWith("+OK")) {
        if (rest) *rest = line.mid(3).trimmed();
        return true;
    }
    if (line.startsWith("-ERR")) {
        return fail(Failure::Refused,
                    QStringLiteral("сервер отказался выполнить команду %1")
                        .arg(QString::fromLatin1(command.left(command.indexOf(' ')))));
    }
    // Any other line is not a POP3 status line, so the answer counts as a protocol failure.
    return fail(Failure::Protocol,
                QStringLiteral("сервер ответил на команду %1 не по протоколу POP3")
                    .arg(QString::fromLatin1(command.left(command.indexOf(' ')))));
}

bool Pop3Session::readMultiLine(QByteArray& out, qint64 limit) {
    out.clear();
    QByteArray line;
    for (;;) {
        // Each line may take up to the room left plus its CR LF, and never less than kLineLimit.
        // With a 1 MiB limit and 1000 bytes gathered, a line may be 1048576 − 1000 + 2 bytes.
        if (!readLine(line, std::max<qint64>(kLineLimit, limit - out.size() + 2))) return false;
        // Only a line that is exactly "." ends the answer. A line ".." becomes the content "."
        // once the stuffing is undone.
        if (line == ".") return true;
        // Dot-stuffing: a line of the content that begins with "." was sent
        // with one more.
        const qsizetype skip = line.startsWith('.') ? 1 : 0;
        out.append(line.constData() + skip, line.size() - skip);
        out.append("\r\n", 2);
        // The size is checked after each line, so the output can pass the limit by at most one
        // line before the call fails.
        if (out.size() > limit) {
            return fail(Failure::TooLarge, QStringLiteral("ответ сервера слишком велик"));
        }
    }
}

std::optional<std::vector<Pop3Message>> Pop3Session::list() {
    QByteArray listing;
    // The LIST status line must be read before the listing. A -ERR stops here with Refused.
    if (!send("LIST") || !status("LIST") || !readMultiLine(listing, kListingLimit)) {
        return std::nullopt;
    }
    std::vector<Pop3Message> messages;
    for (const QByteArray& raw : listing.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) continue;
        // simplified() collapses runs of blanks, so "1   1200" splits into exactly two fields.
        const QList<QByteArray> parts = line.simplified().split(' ');
        qint64 number = 0, size = 0;
        // A single malformed line fails the whole list rather than dropping one message. These
        // numbers are later sent in RETR and DELE.
        if (parts.size() < 2 || !parseNumber(parts[0], number) || !parseNumber(parts[1], size) ||
            number < 1 || number > INT32_MAX) {
            fail(Failure::Protocol,
                 QStringLiteral("сервер прислал список писем не по протоколу POP3"));
            return std::nullopt;
        }
        messages.push_back(Pop3Message{static_cast<int>(number), size, {}});
    }
    // Sorting puts duplicates next to each other and lets UIDL lines be matched by binary search.
    std::sort(messages.begin(), messages.end(),
              [](const Pop3Message& a, const Pop3Message& b) { return a.number < b.number; });
    for (size_t i = 1; i < messages.size(); ++i) {
        if (messages[i].number == messages[i - 1].number) {
            fail(Failure::Protocol,
                 QStringLiteral("сервер прислал список писем не по протоколу POP3"));
            return std::nullopt;
        }
    }
    // An empty mail box returns at once, and UIDL is never sent.
    if (messages.empty()) return messages;

    // The unique ids, when the server has them (an optional command).
    if (!send("UIDL")) return std::nullopt;
    // Only a -ERR is forgiven, since it means the server has no UIDL. Clearing the failure makes
    // the list a success whose uids are all empty. A cut or a timeout still fails it.
    if (!status("UIDL")) {
        if (failure_ != Failure::Refused) return std::nullopt;
        failure_ = Failure::None;
        error_.clear();
        return messages;
    }
    QByteArray ids;
    if (!readMultiLine(ids, kListingLimit)) return std::nullopt;
    for (const QByteArray& raw : ids.split('\n')) {
        const QList<QByteArray> parts = raw.simplified().split(' ');
        qint64 number = 0;
        // UIDL lines are read leniently. Unparsable lines and numbers missing from LIST are
        // skipped, so those uids stay empty; a later line for the same number overwrites the
        // earlier one.
        if (parts.size() < 2 || !parseNumber(parts[0], number)) continue;
        auto it = std::lower_bound(messages.begin(), messages.end(), number,
                                   [](const Pop3Message& m, qint64 n) { return m.number < n; });
        if (it != messages.end() && it->number == number) it->uid = parts[1];
    }
    return messages;
}

bool Pop3Session::retrieve(int number, qint64 limit, QByteArray& message) {
    message.clear();
    const QByteArray command = "RETR " + QByteArray::number(number);
    if (!send(command) || !status(command)) return false;
    if (!readMultiLine(message, limit)) {
        if (failure_ == Failure::TooLarge) {
            // The cause gives the limit in whole MiB; 32 << 20 gives "письмо больше 32 МБ", and a
            // limit under 1 MiB shows 0.
            error_ = QStringLiteral("письмо больше %1 МБ").arg(limit >> 20);
        }
        // A partial message is never handed back to the caller.
        message.clear();
        return false;
    }
    return true;
}

bool Pop3Session::markDeleted(int number) {
    const QByteArray command = "DELE " + QByteArray::number(number);
    // The server only marks the message here. It is deleted only after a confirmed quit().
    return send(command) && status(command);
}

bool Pop3Session::quit() {
    // If the send fails, the status is not read.
    const bool confirmed = send("QUIT") && status("QUIT");
    // The connection is dropped even after a confirmed QUIT, so the session is closed whatever the
    // answer.
    c_->drop();
    // A -ERR keeps its own cause. Any other failure is wrapped, e.g. "сервер не подтвердил
    // завершение сеанса (сервер не отвечает 30 с.)".
    if (!confirmed && failure_ != Failure::Refused) {
        error_ = QStringLiteral("сервер не подтвердил завершение сеанса (%1)").arg(error_);
    }
    return confirmed;
}

void Pop3Session::abandon(bool reset) {
    // Nothing happens when the session never connected or is already dropped. A second call, or
    // the destructor after quit(), therefore does nothing.
    if (!open()) return;
    // Unmarking helps with a server that would take a dropped connection for
    // a QUIT; it is worth a try only while the connection still works.
    if (reset && failure_ != Failure::Cut && failure_ != Failure::Timeout &&
        failure_ != Failure::Protocol && failure_ != Failure::TooLarge) {
        // The caller must still see the cause that led to abandoning, not the result of RSET. The
        // failure state is saved here and restored afterwards.
        const Failure keptFailure = failure_;
        const QString keptError = error_;
        const std::atomic<bool>* keptCancel = cancel_;
        const int keptAnswer = address_.answerSeconds;
        // If the flag stayed in place, an already set flag would make waitFor fail before RSET
        // went out.
        cancel_ = nullptr;  // the reset is part of stopping
        // RSET gets a short answer window. deadline_ is left unchanged, so a session whose
        // deadline has passed does not wait for RSET.
        address_.answerSeconds = kResetSeconds;
        if (send("RSET")) status("RSET");
        address_.answerSeconds = keptAnswer;
        cancel_ = keptCancel;
        failure_ = keptFailure;
        error_ = keptError;
    }
    // Reached on every path through the method, so the connection is always dropped without QUIT.
    c_->drop();
}

}  // namespace velmara
