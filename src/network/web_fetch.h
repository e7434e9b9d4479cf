// SPDX-License-Identifier: GPL-3.0-or-later
// One GET of an HTTPS address, without blocking the event loop and with
// every bound a hostile server could stretch:
// - the size: an answer announced or found larger than the limit is given
//   up as soon as that is known, whether it is kept in memory or written
//   to a file as it arrives;
// - the time: a server that sends nothing for NetworkSettings::timeoutMs is
//   given up, and so is one that is still sending when the request's total
//   time is over (a server trickling a byte now and then);
// - the address: addresses that are not https are refused before anything is
//   sent, and redirects are followed only to https.
// The progress of the body is announced, the request can be cancelled, and
// every failure comes with a Russian message. `finished` is emitted exactly
// once per start(), also for a refusal, a cancel or a time-out; the object
// may be started again after it.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "network/network_settings.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace velmara {

struct FetchResult {
    enum class Outcome { Ok, Refused, Failed, TimedOut, TooLarge, Cancelled };
    Outcome outcome = Outcome::Failed;
    QByteArray body;    // when no sink was given
    qint64 size = 0;    // bytes of the body
    QByteArray sha256;  // of the body, as it arrived
    QString error;      // for the person, in Russian; empty when Ok
    bool ok() const { return outcome == Outcome::Ok; }
};

struct FetchLimits {
    qint64 maxBytes = 1 << 20;
    int totalMs = 60000;
};

class WebFetch : public QObject {
    Q_OBJECT

  public:
    explicit WebFetch(QObject* parent = nullptr);
    ~WebFetch() override;

    // Starts the GET; `accept` is sent as the Accept header. With `sink`,
    // the body is written there as it arrives instead of being kept.
    void start(const QUrl& address, const NetworkSettings& settings,
               const QByteArray& accept = QByteArrayLiteral("*/*"), FetchLimits limits = {},
               QIODevice* sink = nullptr);
    bool running() const { return !reply_.isNull(); }
    // Gives the running request up; `finished` follows with Cancelled.
    void cancel();

  signals:
    // Bytes received so far and the whole size (-1 while unknown).
    void progress(qint64 received, qint64 total);
    void finished(const velmara::FetchResult& result);

  private:
    enum class Stop { None, Idle, Total, TooLarge, Cancelled, Sink };
    void done(FetchResult result);
    void replyFinished();
    void take();
    void stop(Stop why);

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    QTimer idle_;
    QTimer total_;
    QUrl address_;
    FetchLimits limits_;
    QIODevice* sink_ = nullptr;
    QByteArray body_;
    qint64 size_ = 0;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    Stop stop_ = Stop::None;
};

// The "https" check every network service makes before it asks.
bool isSecureAddress(const QUrl& address);

// A size for the person: "1 МБ", "64 КБ".
QString sizeText(qint64 bytes);

}  // namespace velmara
