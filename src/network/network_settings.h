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
#include <QUrl>

namespace velmara {

struct NetworkSettings {
    // The Bank of Russia's daily rates.
    QUrl ratesAddress = QUrl(QStringLiteral("https://www.cbr.ru/scripts/XML_daily.asp"));
    // The maker's update list.
    QUrl updateListAddress = QUrl(QStringLiteral("https://velmara.ru/file/velmara-update.txt"));
    // A request that receives nothing for this long is given up.
    int timeoutMs = 20000;
    QList<QSslCertificate> trustedCertificates;
};

}  // namespace velmara
