// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/web_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace velmara {

bool isSecureAddress(const QUrl& address) {
    return address.isValid() &&
           address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !address.host().isEmpty();
}

WebFetch::WebFetch(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (!reply_) return;
        timedOut_ = true;
        reply_->abort();
    });
}

WebFetch::~WebFetch() {
    if (reply_) {
        // No signal may reach a half-destroyed owner.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void WebFetch::start(const QUrl& address, const NetworkSettings& settings,
                     const QByteArray& accept) {
    if (reply_) cancel();
    address_ = address;
    timedOut_ = cancelled_ = false;
    if (!isSecureAddress(address)) {
        // Queued, so that the caller sees the answer the same way as any other.
        FetchResult r;
        r.outcome = FetchResult::Outcome::Refused;
        r.error = QStringLiteral(
                      "Адрес \"%1\" не защищен: программа обращается к серверам "
                      "только по https.")
                      .arg(address.toDisplayString());
        QMetaObject::invokeMethod(
            this, [this, r] { done(r); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    request.setRawHeader("Accept", accept);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    // Redirects are followed only to https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!settings.trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(settings.trustedCertificates);
        request.setSslConfiguration(ssl);
    }
    reply_ = manager_->get(request);
    const int timeout = settings.timeoutMs > 0 ? settings.timeoutMs : 20000;
    idle_.setInterval(timeout);
    idle_.start();
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        idle_.start();  // the server is alive: the time-out counts from here
        emit progress(got, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &WebFetch::replyFinished);
}

void WebFetch::cancel() {
    if (!reply_) return;
    cancelled_ = true;
    reply_->abort();
}

void WebFetch::replyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    reply_.clear();
    idle_.stop();
    reply->deleteLater();
    FetchResult r;
    const QString host = address_.host();
    if (timedOut_) {
        r.outcome = FetchResult::Outcome::TimedOut;
        r.error = QStringLiteral("Сервер %1 не ответил за %2 с.")
                      .arg(host)
                      .arg((idle_.interval() + 999) / 1000);
    } else if (cancelled_) {
        r.outcome = FetchResult::Outcome::Cancelled;
        r.error = QStringLiteral("Загрузка прервана.");
    } else if (reply->error() != QNetworkReply::NoError) {
        r.outcome = FetchResult::Outcome::Failed;
        r.error = reply->errorString();
    } else {
        r.outcome = FetchResult::Outcome::Ok;
        r.body = reply->readAll();
    }
    done(std::move(r));
}

void WebFetch::done(FetchResult result) {
    emit finished(result);
}

}  // namespace velmara
