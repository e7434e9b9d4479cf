// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_fetch.h"

#include "common/status.h"
#include "store/database.h"

namespace velmara {

namespace {

// Appended to errors raised once the server has answered, because each of those paths ends the
// session before any DELE is sent. The person is therefore told the messages are still on the
// server. storeFetchedStatements uses it for the same reason.
const QString kKept = QStringLiteral("\r\nПисьма остались на сервере, записи не добавлены.");

// A null pointer means the fetch cannot be cancelled. Otherwise the flag, set from another thread,
// is read atomically at each check.
bool cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load();
}

// The lines of a text joined without any separator, as a statement may be
// wrapped over lines.
QString joinedLines(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// Rounds up to whole mebibytes, because adding 2^20 − 1 before the shift counts any remainder:
// 1,048,577 bytes gives 2, and 0 gives 0.
QString megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

MailFetch::MailFetch(MailFetchRequest request, MailFetchProgress& progress,
                     const std::atomic<bool>* cancel)
    : request_(std::move(request)), progress_(progress), cancel_(cancel) {}

MailFetch::~MailFetch() {
    // A fetch dropped half-way (the window closed): the connection goes
    // without QUIT, so the server deletes nothing.
    if (session_) session_->abandon(false);
}

// Clears texts and statements so a failed outcome never carries anything to store. The result is
// Cancelled rather than Failed whenever the cancel flag is set, so a cancel passes an empty
// reason.
const MailFetchOutcome& MailFetch::failed(const QString& why) {
    if (session_) session_->abandon();
    outcome_.texts.clear();
    outcome_.statements.clear();
    outcome_.result = cancelled(cancel_) ? MailFetchResult::Cancelled : MailFetchResult::Failed;
    outcome_.error = why;
    return outcome_;
}

const MailFetchOutcome& MailFetch::collect() {
    // Each call starts from a fresh outcome, so nothing from an earlier call leaks into this one.
    outcome_ = MailFetchOutcome{};
    bool portOk = false;
    // Checked before any connection. The trimmed text must be an integer in 1..65535: " 995 "
    // passes, while "0" and "pop" fail. An empty host is named first in the error.
    const int port = request_.ePort.trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535 || request_.eHost.trimmed().isEmpty()) {
        outcome_.result = MailFetchResult::ConnectFailed;
        outcome_.error = request_.eHost.trimmed().isEmpty()
                             ? QStringLiteral("не указан почтовый сервер")
                             : QStringLiteral("порт должен быть числом от 1 до 65535");
        return outcome_;
    }
    progress_.status(QStringLiteral(" Попытка соединения с сервером..."));
    MailBoxAddress address{request_.eHost,          port,
                           request_.eUser,          request_.ePWD,
                           request_.connectSeconds, request_.answerSeconds,
                           request_.sessionSeconds, request_.messageLimit};
    session_ = std::make_unique<Pop3Session>(address, cancel_);
    // Reported as ConnectFailed (or Cancelled) with the session's own error. kKept is not added
    // here, since nothing was listed yet.
    if (!session_->connect()) {
        outcome_.result =
            cancelled(cancel_) ? MailFetchResult::Cancelled : MailFetchResult::ConnectFailed;
        outcome_.error = session_->error();
        return outcome_;
    }
    const auto messages = session_->list();
    if (!messages) {
        return failed(QStringLiteral("Ошибка при получении списка писем с сервера: %1")
                          .arg(session_->error()) +
                      kKept);
    }
    const int n = static_cast<int>(messages->size());
    outcome_.messages = n;
    // With no messages nothing was marked, so quit deletes nothing.
    if (n == 0) {
        session_->quit();
        outcome_.result = MailFetchResult::Empty;
        return outcome_;
    }

    // The mail box the unique ids belong to.
    const QString box = request_.eUser.trimmed().toLower() + u'@' +
                        request_.eHost.trimmed().toLower() + u':' + QString::number(port);
    progress_.started();
    progress_.status(QStringLiteral(" Проверка новых сообщений... "));
    int done = 0;
    for (const Pop3Message& m : *messages) {
        ++done;
        // Checked before each message, so a cancel stops further retrievals. failed with an empty
        // reason yields Cancelled with no error text.
        if (cancelled(cancel_)) return failed(QString());
        const QString uidlId = mailUidlId(box, m.uid);
        // An empty uidl id skips this shortcut, and the message is retrieved and checked by its
        // full id below.
        if (!uidlId.isEmpty() && request_.known.contains(uidlId)) {
            // Taken by an earlier fetch whose QUIT failed: its statements
            // are stored; the message only has to go.
            toDelete_.push_back(m.number);
        } else if (m.size > request_.messageLimit) {
            outcome_.notices << QStringLiteral(
                                    "Письмо %1 больше %2 МБ (%3 МБ); оно не получено и "
                                    "оставлено на сервере.")
                                    .arg(m.number)
                                    .arg(megabytes(request_.messageLimit))
                                    .arg(megabytes(m.size));
        } else {
            QByteArray raw;
            if (!session_->retrieve(m.number, request_.messageLimit, raw)) {
                return failed(QStringLiteral("Ошибка при получении письма %1 с сервера: %2")
                                  .arg(m.number)
                                  .arg(session_->error()) +
                              kKept);
            }
            MailMessage message = parseMailMessage(raw, request_.today);
            // A message already known by this id adds no statements or texts, but it is still
            // queued for deletion below.
            const QString id = mailMessageId(box, m.uid, message.messageId, raw);
            if (!request_.known.contains(id)) {
                // Numbers the statements of one message from 1 across all its texts, so id plus
                // part names each statement.
                int part = 0;
                for (MailText& t : message.texts) {
                    // Bodies are joined first because a statement may be wrapped over lines. Each
                    // sum is then rewritten with '.' so stored sums do not depend on the person's
                    // separator.
                    for (MailStatement& s : SetMailData(joinedLines(t.Body), request_.decSep)) {
                        s.SSum.replace(request_.decSep, u'.');
                        outcome_.statements.push_back(
                            ReceivedStatement{id, ++part, t.Date, std::move(s)});
                    }
                    outcome_.texts.push_back(std::move(t));
                }
            }
            toDelete_.push_back(m.number);
        }
        // Integer rounding of done × 100 / n: with n = 3, done = 1 gives 203/6 = 33, done = 2
        // gives 403/6 = 67, and the last message gives 100.
        progress_.progress((done * 200 + n) / (2 * n));  // done × 100 / n, rounded
    }
    // Catches a cancel during the last message, before Done would tell the caller to store.
    if (cancelled(cancel_)) return failed(QString());
    outcome_.result = MailFetchResult::Done;
    return outcome_;
}

const MailFetchOutcome& MailFetch::removeFetched() {
    // If the session never existed or has closed, no DELE is sent. The result stays Done, because
    // the statements are stored and their ids will be known next time.
    if (!session_ || !session_->open()) {
        outcome_.notices << QStringLiteral(
            "Соединение с сервером потеряно до удаления писем; письма остались на сервере. "
            "Записи из них уже получены и при следующей проверке почты повторно не "
            "добавятся.");
        return outcome_;
    }
    for (const int number : toDelete_) {
        // Stops at the first refused DELE or at a cancel. abandon then ends the session without
        // QUIT, so in POP3 the marks already made are not applied. The outcome keeps Done with a
        // notice.
        if (cancelled(cancel_) || !session_->markDeleted(number)) {
            const QString why = cancelled(cancel_) ? QStringLiteral("прервано") : session_->error();
            session_->abandon();
            outcome_.notices << QStringLiteral(
                                    "Ошибка при удалении письма %1 на сервере: %2. Письма "
                                    "остались на сервере; записи из них уже получены и при "
                                    "следующей проверке почты повторно не добавятся.")
                                    .arg(number)
                                    .arg(why);
            return outcome_;
        }
    }
    progress_.status(QStringLiteral(" Разрыв соединения... "));
    // An unconfirmed QUIT leaves the deletions uncertain. The outcome is still Done with a notice.
    if (!session_->quit()) {
        outcome_.notices << QStringLiteral(
                                "Сервер не подтвердил удаление писем (%1). Если письма "
                                "остались на сервере, записи из них при следующей проверке "
                                "почты повторно не добавятся.")
                                .arg(session_->error());
    }
    return outcome_;
}

const MailFetchOutcome& MailFetch::abandon(const QString& why) {
    if (session_) session_->abandon();
    // Without a reason the existing outcome, for example Done, is kept. With one, failed clears
    // the collected data.
    if (!why.isEmpty()) return failed(why);
    return outcome_;
}

// A friend so it can write the stored count into the outcome. Only Error exceptions become a
// message. Any other exception leaves this function.
bool storeFetchedStatements(Database& db, MailFetch& fetch, QString* error) {
    try {
        fetch.outcome_.stored = storeReceivedStatements(db, fetch.outcome_.statements);
        return true;
    } catch (const Error& e) {
        if (error) {
            *error = QStringLiteral("Не удалось сохранить записи, полученные по почте: %1")
                         .arg(e.message()) +
                     kKept;
        }
        return false;
    }
}

MailFetchOutcome fetchMailBox(Database& db, const MailFetchRequest& request,
                              MailFetchProgress& progress, const std::atomic<bool>* cancel) {
    MailFetch fetch(request, progress, cancel);
    // Anything but Done has already ended the fetch. Otherwise the three stages run here in order:
    // collect, store, then delete or abandon with the storing error.
    if (fetch.collect().result != MailFetchResult::Done) return fetch.outcome();
    QString error;
    if (!storeFetchedStatements(db, fetch, &error)) return fetch.abandon(error);
    return fetch.removeFetched();
}

}  // namespace velmara
