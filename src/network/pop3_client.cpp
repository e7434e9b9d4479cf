// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/pop3_client.h"

#include <QList>

#include <curl/curl.h>
#include <sys/socket.h>

#include <mutex>

namespace velmara {

namespace {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

int watchCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    return flag && flag->load() ? 1 : 0;
}

}  // namespace

struct Pop3Session::Curl {
    CURL* handle = nullptr;
    QByteArray base;  // "pop3://host:port"
    QByteArray user, password;
    bool connected = false;
};

Pop3Session::Pop3Session(MailBoxAddress address, const std::atomic<bool>* cancel)
    : address_(std::move(address)), cancel_(cancel), curl_(std::make_unique<Curl>()) {
    initCurl();
    QString host = address_.host.trimmed();
    QString scheme = address_.port == 995 ? QStringLiteral("pop3s") : QStringLiteral("pop3");
    for (const QString& s : {QStringLiteral("pop3s"), QStringLiteral("pop3")}) {
        const QString prefix = s + QStringLiteral("://");
        if (host.startsWith(prefix, Qt::CaseInsensitive)) {
            scheme = s;
            host = host.mid(prefix.size());
            break;
        }
    }
    while (host.endsWith(u'/'))
        host.chop(1);
    // An IPv6 address goes in brackets in an address.
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';
    curl_->base =
        (scheme + QStringLiteral("://") + host + u':' + QString::number(address_.port)).toUtf8();
    curl_->user = address_.user.toUtf8();
    curl_->password = address_.password.toUtf8();
}

Pop3Session::~Pop3Session() {
    quit();
}

void Pop3Session::quit() {
    if (curl_->handle) {
        // The cleanup sends QUIT on the open connection; a cancel must not
        // cut that short once the messages are marked.
        curl_easy_setopt(curl_->handle, CURLOPT_NOPROGRESS, 1L);
        curl_easy_cleanup(curl_->handle);
        curl_->handle = nullptr;
    }
    curl_->connected = false;
}

bool Pop3Session::perform(const QString& path, const char* command, bool noBody, QByteArray* body) {
    CURL* h = curl_->handle;
    const QByteArray url = curl_->base + path.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(h, CURLOPT_NOBODY, noBody ? 1L : 0L);
    QByteArray sink;
    curl_easy_setopt(h, CURLOPT_WRITEDATA, body ? body : &sink);
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) return true;
    loginRefused_ = rc == CURLE_LOGIN_DENIED;
    error_ = QString::fromUtf8(*message ? message : curl_easy_strerror(rc));
    if (rc == CURLE_ABORTED_BY_CALLBACK) error_ = QStringLiteral("прервано");
    return false;
}

int Pop3Session::connectAndCount() {
    quit();
    CURL* h = curl_easy_init();
    if (!h) {
        error_ = QStringLiteral("libcurl не запустился");
        return -1;
    }
    curl_->handle = h;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERNAME, curl_->user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, curl_->password.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(address_.connectSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(address_.answerSeconds));
    // A server that stops sending in the middle of a message.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(address_.answerSeconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchCancel);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));

    // Without a message number the address lists the messages, one line each.
    QByteArray list;
    if (!perform(QStringLiteral("/"), nullptr, false, &list)) {
        quit();
        return -1;
    }
    curl_->connected = true;
    int count = 0;
    for (const QByteArray& line : list.split('\n')) {
        if (!line.trimmed().isEmpty()) ++count;
    }
    return count;
}

bool Pop3Session::retrieve(int number, QByteArray& message) {
    message.clear();
    if (!curl_->connected) return false;
    return perform(QStringLiteral("/%1").arg(number), nullptr, false, &message);
}

bool Pop3Session::markDeleted(int number) {
    if (!curl_->connected) return false;
    return perform(QStringLiteral("/%1").arg(number), "DELE", true, nullptr);
}

void Pop3Session::abandon() {
    if (curl_->handle) {
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(curl_->handle, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
            socket != CURL_SOCKET_BAD) {
            // The QUIT of the cleanup then fails on the closed connection.
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    quit();
}

}  // namespace velmara
