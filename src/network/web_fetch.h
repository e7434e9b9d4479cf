// SPDX-License-Identifier: GPL-3.0-or-later
// One GET of an HTTPS address into memory, without blocking the event loop.
//
// The window keeps painting and answering while the request runs; the
// progress of the body is announced, the request can be cancelled, and a
// server that sends nothing for NetworkSettings::timeoutMs is given up with
// its own message. Addresses that are not https are refused before anything
// is sent. `finished` is emitted exactly once per start(), also for a
// refusal, a cancel or a time-out; the object may be started again after it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "network/network_settings.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace velmara {

struct FetchResult {
    enum class Outcome { Ok, Refused, Failed, TimedOut, Cancelled };
    Outcome outcome = Outcome::Failed;
    QByteArray body;
    QString error;  // for the person, in Russian; empty when Ok
    bool ok() const { return outcome == Outcome::Ok; }
};

class WebFetch : public QObject {
    Q_OBJECT

  public:
    explicit WebFetch(QObject* parent = nullptr);
    ~WebFetch() override;

    // Starts the GET; `accept` is sent as the Accept header.
    void start(const QUrl& address, const NetworkSettings& settings,
               const QByteArray& accept = QByteArrayLiteral("*/*"));
    bool running() const { return !reply_.isNull(); }
    // Gives the running request up; `finished` follows with Cancelled.
    void cancel();

  signals:
    // Bytes received so far and the whole size (-1 while unknown).
    void progress(qint64 received, qint64 total);
    void finished(const velmara::FetchResult& result);

  private:
    void done(FetchResult result);
    void replyFinished();

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    QTimer idle_;
    QUrl address_;
    bool timedOut_ = false;
    bool cancelled_ = false;
};

// The "https" check every network service makes before it asks.
bool isSecureAddress(const QUrl& address);

}  // namespace velmara
