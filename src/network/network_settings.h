// SPDX-License-Identifier: GPL-3.0-or-later
// Where the network services of the program look and how long they wait.
//
// One value lives for the run beside the other settings; the rates dialog
// and the update check read it when they start a request. Both addresses are
// HTTPS: a rate or an installer fetched over plain HTTP could be altered on
// the way. Extra trusted certificates are added to the system's own list
// (a company proxy's root, or a test server's throw-away certificate).
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace velmara {

struct NetworkSettings {
    // The Bank of Russia's daily rates.
    QUrl ratesAddress = QUrl(QStringLiteral("https://www.cbr.ru/scripts/XML_daily.asp"));
    // The maker's update list.
    QUrl updateListAddress = QUrl(QStringLiteral("https://velmara.ru/file/velmara-update.txt"));
    // A request that receives nothing for this long is given up.
    int timeoutMs = 20000;
    // However a server trickles, a request ends after this long.
    int totalTimeoutMs = 60000;
    int installerTotalTimeoutMs = 30 * 60 * 1000;
    // The largest answers taken: the rates feed (the service's is about
    // 10 KB), the update list, the installer.
    qint64 ratesLimit = 1 << 20;
    qint64 updateListLimit = 64 << 10;
    qint64 installerLimit = qint64(512) << 20;
    // Where a downloaded installer goes; empty: the user's cache folder
    // ("~/.cache/velmara/updates"). Never the program's folder or its data.
    QString downloadFolder;
    QList<QSslCertificate> trustedCertificates;
};

}  // namespace velmara
