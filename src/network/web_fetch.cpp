// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/web_fetch.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "network/network_errors.h"

namespace velmara {

bool isSecureAddress(const QUrl& address) {
    return address.isValid() &&
           address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !address.host().isEmpty();
}

// Exact multiples of 1 MiB are printed as they are; other sizes of at least 1 MiB round to the
// nearest MiB by adding half of one. For example, 1572864 bytes gives 2 МБ and 1536 bytes gives 2
// КБ.
QString sizeText(qint64 bytes) {
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 МБ").arg(bytes >> 20);
    if (bytes >= (1 << 20)) return QStringLiteral("%1 МБ").arg((bytes + (1 << 19)) >> 20);
    if (bytes >= 1024) return QStringLiteral("%1 КБ").arg((bytes + 512) / 1024);
    return QStringLiteral("%1 байт").arg(bytes);
}

// The manager is a child of this object and goes with it. Both timers are single-shot, so each one
// fires at most once per start.
WebFetch::WebFetch(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    idle_.setSingleShot(true);
    total_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] { stop(Stop::Idle); });
    connect(&total_, &QTimer::timeout, this, [this] { stop(Stop::Total); });
}

WebFetch::~WebFetch() {
    if (reply_) {
        // No signal may reach a half-destroyed owner.
        reply_->disconnect(this);
        // Since the reply was disconnected first, replyFinished never runs for it, and no finished
        // signal is emitted for a fetch ended by destruction.
        reply_->abort();
        reply_->deleteLater();
    }
}

void WebFetch::start(const QUrl& address, const NetworkSettings& settings, const QByteArray& accept,
                     FetchLimits limits, QIODevice* sink) {
    // A pending reply is cancelled before the fields below are reset for the new request.
    if (reply_) cancel();
    address_ = address;
    limits_ = limits;
    sink_ = sink;
    body_.clear();
    size_ = 0;
    hash_.reset();
    stop_ = Stop::None;
    // On refusal no timer starts and reply_ stays null, so cancel does nothing and the queued
    // Refused result is still delivered.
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
    request.setMaximumRedirectsAllowed(5);
    // The extra certificates are added to the default authorities, not put in their place.
    if (!settings.trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(settings.trustedCertificates);
        request.setSslConfiguration(ssl);
    }
    reply_ = manager_->get(request);
    // What arrives is taken at once, so the reply never holds more than a
    // little of the body.
    reply_->setReadBufferSize(64 * 1024);
    // When the setting is zero or negative, the idle time-out is 20 s and the total one 60 s. The
    // idle timer restarts on every downloadProgress; the total timer never does.
    idle_.setInterval(settings.timeoutMs > 0 ? settings.timeoutMs : 20000);
    idle_.start();
    total_.setInterval(limits_.totalMs > 0 ? limits_.totalMs : 60000);
    total_.start();
    // Rejects a reply whose announced Content-Length is too large before any of its body is read.
    // A reply without that header is still limited by the running count in take.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBytes) stop(Stop::TooLarge);
    });
    connect(reply_, &QIODevice::readyRead, this, &WebFetch::take);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        idle_.start();  // the server is alive: the time-out counts from here
        emit progress(got, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &WebFetch::replyFinished);
}

// Once a stop reason is set, nothing more is read, so no bytes are added after an abort has been
// asked for.
void WebFetch::take() {
    if (!reply_ || stop_ != Stop::None) return;
    // A redirect's own body is not the answer.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        reply_->readAll();
        return;
    }
    while (reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(64 * 1024);
        if (chunk.isEmpty()) break;
        size_ += chunk.size();
        // The size is checked before a chunk is stored, so at most maxBytes bytes are ever kept,
        // and a body of exactly maxBytes still passes.
        if (size_ > limits_.maxBytes) {
            stop(Stop::TooLarge);
            return;
        }
        // The hash covers exactly the bytes that go into the sink or body_, so r.sha256 describes
        // what was stored.
        hash_.addData(chunk);
        if (sink_) {
            // A short write, such as one from a full disk, ends the fetch with Stop::Sink.
            if (sink_->write(chunk) != chunk.size()) {
                stop(Stop::Sink);
                return;
            }
        } else {
            body_.append(chunk);
        }
    }
}

void WebFetch::stop(Stop why) {
    // Only the first reason is kept. A time-out that fires after a cancel does not overwrite it,
    // and the abort leads to replyFinished, which reports that first reason.
    if (!reply_ || stop_ != Stop::None) return;
    stop_ = why;
    reply_->abort();
}

void WebFetch::cancel() {
    stop(Stop::Cancelled);
}

void WebFetch::replyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // Drains what is still buffered only for a normal end.
    if (stop_ == Stop::None) take();
    // reply_ is cleared before done, so a listener may call start from the finished signal without
    // cancelling a reply that has already ended.
    reply_.clear();
    idle_.stop();
    total_.stop();
    // deleteLater is used because this code runs inside the reply's own finished signal.
    reply->deleteLater();
    FetchResult r;
    r.size = size_;
    const QString host = address_.host();
    // The stop reason takes precedence over reply->error(), since abort gives every stopped reply
    // the same cancellation error.
    switch (stop_) {
        case Stop::Idle:
            r.outcome = FetchResult::Outcome::TimedOut;
            r.error = QStringLiteral("Сервер %1 не ответил за %2 с.")
                          .arg(host)
                          .arg((idle_.interval() + 999) / 1000);
            break;
        case Stop::Total:
            r.outcome = FetchResult::Outcome::TimedOut;
            r.error = QStringLiteral("Сервер %1 не передал ответ за %2 с.")
                          .arg(host)
                          .arg((total_.interval() + 999) / 1000);
            break;
        case Stop::TooLarge:
            r.outcome = FetchResult::Outcome::TooLarge;
            r.error = QStringLiteral("Ответ сервера %1 больше допустимых %2.")
                          .arg(host, sizeText(limits_.maxBytes));
            break;
        case Stop::Cancelled:
            r.outcome = FetchResult::Outcome::Cancelled;
            r.error = QStringLiteral("Загрузка прервана.");
            break;
        case Stop::Sink:
            r.outcome = FetchResult::Outcome::Failed;
            r.error = QStringLiteral(
                "Не удалось записать загружаемый файл на диск (нет места "
                "или нет доступа).");
            break;
        case Stop::None:
            if (reply->error() != QNetworkReply::NoError) {
                r.outcome = FetchResult::Outcome::Failed;
                const QString why =
                    replyReason(reply->error(),
                                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
                // The reason text has its first letter capitalised and a full stop added.
                r.error = why.left(1).toUpper() + why.mid(1) + u'.';
            } else {
                r.outcome = FetchResult::Outcome::Ok;
                // Only Ok carries a body and a digest. With a sink, body_ was never filled, so the
                // body stays empty.
                r.body = std::move(body_);
                r.sha256 = hash_.result();
            }
            break;
    }
    body_.clear();
    done(std::move(r));
}

// This is the single exit for both replyFinished and the queued refusal, so the caller gets every
// result through the same signal.
void WebFetch::done(FetchResult result) {
    emit finished(result);
}

}  // namespace velmara
