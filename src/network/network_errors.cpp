// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/network_errors.h"

#include <curl/curl.h>

namespace velmara {

// Maps a libcurl result to a short Russian cause. CURLE_OK gives an empty string, so a caller can
// add the cause only when it is not empty. Related codes share one cause: send, receive,
// empty-reply and partial-file codes all read as a broken connection.
QString curlReason(int curlCode) {
    // The int is cast back to CURLcode so the cases can name the enumerators. Any value with no
    // case of its own reaches the default branch.
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            return QString();
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return QStringLiteral("неверный адрес сервера");
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QStringLiteral("прокси-сервер не найден");
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("сервер не найден (проверьте имя сервера)");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("сервер не принимает соединение (проверьте имя сервера и порт)");
        case CURLE_WEIRD_SERVER_REPLY:
            return QStringLiteral("сервер ответил не так, как отвечает почтовый сервер POP3");
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("сервер отказал во входе: неверное имя пользователя или пароль");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("сервер не ответил вовремя");
        case CURLE_ABORTED_BY_CALLBACK:
            return QStringLiteral("прервано");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return QStringLiteral("соединение с сервером прервалось");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("сервер не поддерживает защищенное соединение");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_SHUTDOWN_FAILED:
            return QStringLiteral("не удалось установить защищенное соединение (TLS)");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return QStringLiteral("сертификат сервера не прошел проверку");
        case CURLE_OUT_OF_MEMORY:
            return QStringLiteral("не хватило памяти");
        case CURLE_FILESIZE_EXCEEDED:
            return QStringLiteral("ответ сервера слишком велик");
        case CURLE_FAILED_INIT:
            return QStringLiteral("сетевая библиотека не запустилась");
        // A code with no case of its own, including one added to libcurl later, gets the general
        // cause with its number. The library's English text is never shown.
        default:
            return QStringLiteral("ошибка сети (код %1)").arg(curlCode);
    }
}

// Qt's error decides the cause first. The HTTP status is used only in the access-error text, and
// as the fallback for errors that have no case of their own.
QString replyReason(QNetworkReply::NetworkError error, int httpStatus) {
    using E = QNetworkReply::NetworkError;
    switch (error) {
        case E::NoError:
            return QString();
        case E::ConnectionRefusedError:
            return QStringLiteral("сервер не принимает соединение");
        case E::RemoteHostClosedError:
            return QStringLiteral("сервер закрыл соединение");
        case E::HostNotFoundError:
            return QStringLiteral("сервер не найден (нет связи или неверный адрес)");
        case E::TimeoutError:
            return QStringLiteral("сервер не ответил вовремя");
        case E::OperationCanceledError:
            return QStringLiteral("загрузка прервана");
        case E::SslHandshakeFailedError:
            return QStringLiteral(
                "не удалось установить защищенное соединение (TLS) или "
                "сертификат сервера не прошел проверку");
        case E::TemporaryNetworkFailureError:
        case E::NetworkSessionFailedError:
        case E::BackgroundRequestNotAllowedError:
            return QStringLiteral("нет связи с сетью");
        case E::TooManyRedirectsError:
            return QStringLiteral("слишком много переадресаций");
        case E::InsecureRedirectError:
            return QStringLiteral("сервер переадресовал на незащищенный адрес");
        case E::ProxyConnectionRefusedError:
        case E::ProxyConnectionClosedError:
        case E::ProxyNotFoundError:
        case E::ProxyTimeoutError:
        case E::ProxyAuthenticationRequiredError:
        case E::UnknownProxyError:
            return QStringLiteral("ошибка прокси-сервера");
        case E::ContentNotFoundError:
            return QStringLiteral("файл не найден на сервере (ошибка 404)");
        case E::ContentAccessDenied:
        case E::AuthenticationRequiredError:
            // Both access errors and authentication errors show the status the server sent; for
            // example, 403 gives "сервер отказал в доступе (ошибка 403)".
            return QStringLiteral("сервер отказал в доступе (ошибка %1)").arg(httpStatus);
        case E::ProtocolUnknownError:
        case E::ProtocolInvalidOperationError:
        case E::ProtocolFailure:
            return QStringLiteral("сервер ответил не по протоколу HTTP");
        // Unlisted errors fall through to the status check below. These include Qt's codes for
        // server-side HTTP failures.
        default:
            break;
    }
    // A status of 400 or above names the cause; for example, 500 gives "сервер ответил ошибкой
    // 500". Only when no such status is known does the numeric Qt enum value appear.
    if (httpStatus >= 400) return QStringLiteral("сервер ответил ошибкой %1").arg(httpStatus);
    return QStringLiteral("ошибка сети (код %1)").arg(static_cast<int>(error));
}

}  // namespace velmara
