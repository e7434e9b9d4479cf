// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_import.h"

#include <exception>

#include "common/interaction.h"
#include "common/status.h"
#include "ledger/entry_requests.h"
#include "ledger/records.h"
#include "network/mail_pending.h"
#include "network/mail_statements.h"
#include "network/pop3_client.h"
#include "store/database.h"

namespace velmara {

namespace {

const QString kInfoCaption = QStringLiteral("Информация");

// RunMsg: the information message.
void RunMsg(UserInteraction& ui, const QString& text) {
    ui.message(text, kInfoCaption, MessageKind::Information);
}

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

// Set while RunAddMailProcess goes through the list (the dialogs are modal,
// so another request can only come from inside one of them).
bool addingMail = false;

}  // namespace

MailFetchOutcome fetchMailBox(const MailFetchRequest& request, MailFetchProgress& progress,
                              const std::atomic<bool>* cancel) {
    MailFetchOutcome out;
    PendingMail pending(request.dataPath);
    // A waiting list that cannot be read could not take the new statements:
    // the messages stay on the server.
    if (QString error; !pending.load(&error)) {
        out.result = MailFetchResult::Failed;
        out.error = error + QStringLiteral("\r\nПисьма не получены и остались на сервере.");
        return out;
    }

    bool portOk = false;
    const int port = request.ePort.trimmed().toInt(&portOk);
    if (!portOk || port < 1 || port > 65535 || request.eHost.trimmed().isEmpty()) {
        out.result = MailFetchResult::ConnectFailed;
        return out;
    }
    progress.status(QStringLiteral(" Попытка соединения с сервером..."));
    Pop3Session session(MailBoxAddress{request.eHost, port, request.eUser, request.ePWD,
                                       request.connectSeconds, request.answerSeconds},
                        cancel);
    const int n = session.connectAndCount();
    if (n < 0) {
        out.result =
            cancelled(cancel) ? MailFetchResult::Cancelled : MailFetchResult::ConnectFailed;
        out.error = session.lastError();
        return out;
    }
    out.messages = n;
    if (n == 0) {
        out.result = MailFetchResult::Empty;
        return out;
    }

    auto fail = [&](const QString& why) {
        session.abandon();
        out.texts.clear();
        out.result = cancelled(cancel) ? MailFetchResult::Cancelled : MailFetchResult::Failed;
        out.error = why;
        return out;
    };
    const QString kept = QStringLiteral("\r\nПисьма остались на сервере, записи не добавлены.");

    progress.started();
    progress.status(QStringLiteral(" Проверка новых сообщений... "));
    for (int i = 1; i <= n; ++i) {
        QByteArray raw;
        if (cancelled(cancel) || !session.retrieve(i, raw)) {
            return fail(QStringLiteral("Ошибка при получении письма %1 с сервера: %2")
                            .arg(i)
                            .arg(session.lastError()) +
                        kept);
        }
        for (MailText& t : readMailMessage(raw, request.today))
            out.texts.push_back(std::move(t));
        progress.progress((i * 200 + n) / (2 * n));  // i × 100 / n, rounded
    }

    std::vector<std::pair<QDate, MailStatement>> statements;
    for (const MailText& t : out.texts) {
        for (MailStatement& s : SetMailData(joinedLines(t.Body), request.decSep))
            statements.emplace_back(t.Date, std::move(s));
    }
    std::vector<qint64> added;
    if (!statements.empty()) {
        if (cancelled(cancel)) return fail(QString());
        if (Status st = pending.append(statements, request.decSep, &added); !st) {
            return fail(st.message() + kept);
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (!session.markDeleted(i)) {
            // The messages stay on the server, so their statements must not
            // wait a second time.
            const QString why = session.lastError();
            Status st = pending.remove(added);
            QString text =
                QStringLiteral("Ошибка при удалении письма %1 на сервере: %2").arg(i).arg(why) +
                kept;
            if (!st) text += QStringLiteral("\r\n") + st.message();
            return fail(text);
        }
    }
    progress.status(QStringLiteral(" Разрыв соединения... "));
    session.quit();
    out.statements = static_cast<int>(statements.size());
    out.result = MailFetchResult::Done;
    return out;
}

std::optional<int32_t> AddMailRecToTable(Database& db, UserInteraction& ui, QDate today, int AType,
                                         const QString& aCat, const QString& SSum,
                                         const QString& aUnCat, QDate mailDate) {
    MailPrefill mail;
    mail.MailCat = aCat;
    mail.MailUnCat = AType == 1 ? aUnCat : QString();
    mail.MailSum = SSum;
    mail.MailInfo = QStringLiteral("Добавлено через почту");
    mail.MailDate = mailDate;
    return addRecord(db, ui, today, AType == 2 ? Ledger::Incomes : Ledger::Expenses, mail);
}

void RunAddMailProcess(Database& db, UserInteraction& ui, QDate today, QChar decSep) {
    if (addingMail) return;
    addingMail = true;
    struct Lower {
        ~Lower() { addingMail = false; }
    } lower;

    PendingMail pending(db.dataPath());
    std::vector<qint64> tried;
    for (;;) {
        QString error;
        const auto list = pending.load(&error);
        if (!list) {
            ui.message(error, QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        }
        const PendingStatement* next = nullptr;
        for (const PendingStatement& p : *list) {
            if (std::find(tried.begin(), tried.end(), p.id) == tried.end()) {
                next = &p;
                break;
            }
        }
        if (!next) return;
        tried.push_back(next->id);
        const MailStatement& s = next->statement;
        QString sum = s.SSum;
        sum.replace(u'.', decSep);
        try {
            AddMailRecToTable(db, ui, today, s.AType, s.aCat, sum, s.aUnCat, next->date);
        } catch (const Error& e) {
            // Not written: the statement keeps waiting.
            ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
            continue;
        } catch (const std::exception& e) {
            ui.message(QString::fromLocal8Bit(e.what()), QStringLiteral("Ошибка"),
                       MessageKind::Error);
            continue;
        }
        if (Status st = pending.remove(next->id); !st) {
            // Going on would offer this statement again later next to the
            // record just made.
            ui.message(st.message(), QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        }
    }
}

void finishMailProcess(Database& db, UserInteraction& ui, const MailFetchOutcome& outcome,
                       QDate today, QChar decSep) {
    switch (outcome.result) {
        case MailFetchResult::ConnectFailed:
            RunMsg(ui, QStringLiteral("Почта настроена не верно или ошибка соединения!"));
            return;
        case MailFetchResult::Cancelled:
            return;
        case MailFetchResult::Failed:
            ui.message(outcome.error, QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        case MailFetchResult::Empty:
            RunMsg(ui, QStringLiteral("Нет новых сообщений на сервере."));
            // What an earlier fetch left waiting is what the person asks for.
            RunAddMailProcess(db, ui, today, decSep);
            return;
        case MailFetchResult::Done:
            break;
    }
    Table& mail = db.tbMail();
    {
        Database::Operation op(db);
        mail.clear(op);
        for (const MailText& t : outcome.texts)
            mail.insert(op, {{F::Mail::Date, t.Date}, {F::Mail::Body, t.Body}});
        op.commit();
    }
    if (mail.liveCount() > 0) {
        RunMsg(ui, QStringLiteral("Обнаружено новых сообщений: %1\r\n"
                                  "Сейчас будет произведено добавление записей...")
                       .arg(mail.liveCount()));
    }
    RunAddMailProcess(db, ui, today, decSep);
}

void offerPendingMail(Database& db, UserInteraction& ui, QDate today, QChar decSep) {
    QString error;
    const auto list = PendingMail(db.dataPath()).load(&error);
    if (!list) {
        ui.message(error, QStringLiteral("Ошибка"), MessageKind::Error);
        return;
    }
    if (list->empty()) return;
    if (!ui.question(QStringLiteral("Не все записи, полученные по почте, были добавлены "
                                    "(осталось: %1).\r\nДобавить их сейчас?")
                         .arg(list->size()),
                     QStringLiteral("Почта"))) {
        return;
    }
    RunAddMailProcess(db, ui, today, decSep);
}

}  // namespace velmara
