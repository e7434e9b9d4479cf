// SPDX-License-Identifier: GPL-3.0-or-later
// What went wrong on the network, said in Russian.
//
// libcurl and Qt Network describe their failures in English ("Couldn't
// resolve host name", "Host www.cbr.ru not found"); the person reads only
// Russian, so every failure the network services report is mapped here to a
// short Russian cause that can follow the program's own message. A code
// that has no mapping of its own gets a general cause with the number, never
// the library's text.
#pragma once

#include <QNetworkReply>
#include <QString>

namespace velmara {

// The cause for a libcurl result code (CURLcode), e.g. "сервер не найден".
QString curlReason(int curlCode);

// The cause for a failed reply of Qt Network; `httpStatus` is the HTTP status
// when the server answered (0 otherwise).
QString replyReason(QNetworkReply::NetworkError error, int httpStatus);

}  // namespace velmara
