// SPDX-License-Identifier: GPL-3.0-or-later
// A real HTTPS server on 127.0.0.1 for the network tests, in the test's own
// process: a throw-away certificate for 127.0.0.1 made by `openssl req` at
// test time, fixed answers by path, and a path that accepts the request and
// then never answers. The client trusts the certificate through
// NetworkSettings::trustedCertificates, so the whole TLS check runs.
#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace velmara::test {

class HttpsServer {
  public:
    struct Answer {
        QByteArray body;
        int status = 200;
        bool hang = false;       // accept the request, never answer
        int trickleMs = 0;       // send the body one byte every so many ms
        qint64 streamBytes = 0;  // instead of `body`: this many bytes of `unit` over and over
        QByteArray unit = "x";
        bool noLength = false;  // no Content-Length: the body ends when the connection does
    };
    struct Request {
        QByteArray path;
        QByteArray head;  // request line and headers
    };

    HttpsServer() {
        if (!QSslSocket::supportsSsl()) {
            error_ = "no TLS backend";
            return;
        }
        if (!makeCertificate()) return;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(cert_);
        conf.setPrivateKey(key_);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(conf);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                serve(static_cast<QSslSocket*>(s));
        });
        if (!server_.listen(QHostAddress::LocalHost, 0))
            error_ = server_.errorString().toStdString();
    }

    // Empty when the server runs.
    const std::string& error() const { return error_; }
    void answer(const QByteArray& path, Answer a) { answers_[path] = std::move(a); }
    QUrl url(const QByteArray& path) const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                        .arg(server_.serverPort())
                        .arg(QString::fromLatin1(path)));
    }
    QList<QSslCertificate> certificates() const { return {cert_}; }
    const std::vector<Request>& requests() const { return requests_; }

    // An address on this machine where nothing listens.
    static QUrl closedUrl(const QByteArray& path) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(
            QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(path)));
    }

  private:
    bool makeCertificate() {
        if (!dir_.isValid()) {
            error_ = "no temporary folder";
            return false;
        }
        const QString key = dir_.filePath(QStringLiteral("key.pem"));
        const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), cert});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            error_ = "openssl req failed: " + p.readAllStandardError().toStdString();
            return false;
        }
        QFile kf(key), cf(cert);
        if (!kf.open(QIODevice::ReadOnly) || !cf.open(QIODevice::ReadOnly)) {
            error_ = "certificate files unreadable";
            return false;
        }
        key_ = QSslKey(kf.readAll(), QSsl::Ec);
        cert_ = QSslCertificate(cf.readAll());
        if (key_.isNull() || cert_.isNull()) {
            error_ = "certificate unreadable";
            return false;
        }
        return true;
    }

    void serve(QSslSocket* s) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QIODevice::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QByteArray path = line.size() > 1 ? line[1] : QByteArray();
            requests_.push_back({path, head});
            auto it = answers_.find(path);
            Answer a = it != answers_.end() ? it->second : Answer{"not here", 404, false};
            if (a.hang) return;
            const qint64 length = a.streamBytes > 0 ? a.streamBytes : a.body.size();
            QByteArray answerHead = "HTTP/1.1 " + QByteArray::number(a.status) +
                                    (a.status == 200 ? " OK" : " Error") +
                                    "\r\nContent-Type: application/octet-stream\r\n";
            if (!a.noLength) answerHead += "Content-Length: " + QByteArray::number(length) + "\r\n";
            answerHead += "Connection: close\r\n\r\n";
            s->write(answerHead);
            if (a.trickleMs > 0) {
                trickle(s, a.body, a.trickleMs);
            } else if (a.streamBytes > 0) {
                stream(s, a.unit, a.streamBytes);
            } else {
                s->write(a.body);
                s->disconnectFromHost();
            }
        });
    }

    // One byte now and then, as long as the client listens.
    static void trickle(QSslSocket* s, const QByteArray& body, int everyMs) {
        auto* timer = new QTimer(s);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, s, [s, timer, body, at] {
            if (*at >= body.size()) {
                timer->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(body.mid((*at)++, 1));
        });
        timer->start(everyMs);
    }

    // `total` bytes of `unit` repeated, written as the client takes them, so
    // the server never holds more than a little of it.
    static void stream(QSslSocket* s, const QByteArray& unit, qint64 total) {
        QByteArray chunk;
        while (chunk.size() < 256 * 1024)
            chunk += unit;
        auto left = std::make_shared<qint64>(total);
        auto more = [s, chunk, left] {
            while (*left > 0 && s->bytesToWrite() < 1024 * 1024) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                s->write(chunk.left(n));
                *left -= n;
            }
            if (*left <= 0 && s->bytesToWrite() == 0) s->disconnectFromHost();
        };
        QObject::connect(s, &QSslSocket::encryptedBytesWritten, s, more);
        more();
    }

    QTemporaryDir dir_;
    QSslCertificate cert_;
    QSslKey key_;
    QSslServer server_;
    std::map<QByteArray, Answer> answers_;
    std::vector<Request> requests_;
    std::string error_;
};

}  // namespace velmara::test
