// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_import.h"

#include <exception>

#include "common/interaction.h"
#include "common/status.h"
#include "ledger/entry_requests.h"
#include "ledger/records.h"
#include "network/mail_waiting.h"
#include "store/database.h"

namespace velmara {

namespace {

const QString kInfoCaption = QStringLiteral("Информация");
const QString kErrorCaption = QStringLiteral("Ошибка");

// RunMsg: the information message.
void RunMsg(UserInteraction& ui, const QString& text) {
    ui.message(text, kInfoCaption, MessageKind::Information);
}

// Set while RunAddMailProcess goes through the list (the dialogs are modal,
// so another request can only come from inside one of them).
bool addingMail = false;

}  // namespace

// Fills a prefill from one statement and passes it to addRecord together with alsoCommit. The
// subcategory is kept only for AType 1. AType 2 goes to incomes, and every other value goes to
// expenses.
std::optional<int32_t> AddMailRecToTable(Database& db, UserInteraction& ui, QDate today, int AType,
                                         const QString& aCat, const QString& SSum,
                                         const QString& aUnCat, QDate mailDate,
                                         const std::function<void(Operation&, int32_t)>& alsoCommit) {
    MailPrefill mail;
    mail.MailCat = aCat;
    mail.MailUnCat = AType == 1 ? aUnCat : QString();
    mail.MailSum = SSum;
    mail.MailInfo = QStringLiteral("Добавлено через почту");
    mail.MailDate = mailDate;
    return addRecord(db, ui, today, AType == 2 ? Ledger::Incomes : Ledger::Expenses, mail,
                     alsoCommit);
}

// Runs the two steps in order and shows the first failing Status as an error. checkMailList runs
// only after the legacy file was taken over.
bool mailListReady(Database& db, UserInteraction& ui) {
    if (Status st = takeOverLegacyPendingFile(db); !st) {
        ui.message(st.message(), kErrorCaption, MessageKind::Error);
        return false;
    }
    if (Status st = checkMailList(db); !st) {
        ui.message(st.message(), kErrorCaption, MessageKind::Error);
        return false;
    }
    return true;
}

void RunAddMailProcess(Database& db, UserInteraction& ui, QDate today, QChar decSep) {
    // A call made from inside a modal dialog returns at once. The Lower object resets the flag on
    // every exit, exceptions included.
    if (addingMail) return;
    addingMail = true;
    struct Lower {
        ~Lower() { addingMail = false; }
    } lower;
    if (!checkMailList(db)) return;  // told when the list was read

    // Each pass rereads the waiting list and drops codes already offered. A statement left waiting
    // after an error is therefore not offered twice in one run, while higher codes that appear
    // meanwhile are still offered. The loop ends when a pass finds nothing new.
    int32_t last = 0;  // statements up to this code were offered
    for (;;) {
        std::vector<WaitingStatement> list = waitingStatements(db);
        std::erase_if(list, [last](const WaitingStatement& w) { return w.code <= last; });
        if (list.empty()) return;
        for (const WaitingStatement& w : list) {
            last = w.code;
            const MailStatement& s = w.statement;
            QString sum = s.SSum;
            // Sums are stored with '.', so the person's separator is restored for the entry
            // dialog: "12.50" becomes "12,50" when decSep is a comma.
            sum.replace(u'.', decSep);
            try {
                const auto added = AddMailRecToTable(
                    db, ui, today, s.AType, s.aCat, sum, s.aUnCat, w.date,
                    [code = w.code](Operation& op, int32_t) { markStatementBooked(op, code); });
                // When no record was added, the statement is cancelled so it is not offered again.
                if (!added) cancelStatement(db, w.code);
            } catch (const Error& e) {
                // Not written: the statement keeps waiting.
                ui.message(e.message(), kErrorCaption, MessageKind::Error);
            } catch (const std::exception& e) {
                ui.message(QString::fromLocal8Bit(e.what()), kErrorCaption, MessageKind::Error);
            }
        }
    }
}

void finishMailProcess(Database& db, UserInteraction& ui, const MailFetchOutcome& outcome,
                       QDate today, QChar decSep) {
    // A cancel shows nothing. An empty box still offers what earlier fetches left waiting.
    switch (outcome.result) {
        case MailFetchResult::ConnectFailed: {
            QString text = QStringLiteral("Почта настроена не верно или ошибка соединения!");
            if (!outcome.error.isEmpty()) text += QStringLiteral("\r\nПричина: ") + outcome.error;
            RunMsg(ui, text);
            return;
        }
        case MailFetchResult::Cancelled:
            return;
        case MailFetchResult::Failed:
            ui.message(outcome.error, kErrorCaption, MessageKind::Error);
            return;
        case MailFetchResult::Empty:
            RunMsg(ui, QStringLiteral("Нет новых сообщений на сервере."));
            // What an earlier fetch left waiting is what the person asks for.
            RunAddMailProcess(db, ui, today, decSep);
            return;
        case MailFetchResult::Done:
            break;
    }
    // tbMail is emptied and refilled with this fetch's texts in one operation, so it holds only
    // the latest messages.
    Table& mail = db.tbMail();
    {
        Database::Operation op(db);
        mail.clear(op);
        for (const MailText& t : outcome.texts)
            mail.insert(op, {{F::Mail::Date, t.Date}, {F::Mail::Body, t.Body}});
        op.commit();
    }
    for (const QString& notice : outcome.notices)
        ui.message(notice, QStringLiteral("Предупреждение"), MessageKind::Warning);
    // The count comes from tbMail's live records, that is, the texts just stored. Adding still
    // runs at zero so older waiting statements are offered.
    if (mail.liveCount() > 0) {
        RunMsg(ui, QStringLiteral("Обнаружено новых сообщений: %1\r\n"
                                  "Сейчас будет произведено добавление записей...")
                       .arg(mail.liveCount()));
    }
    RunAddMailProcess(db, ui, today, decSep);
}

void offerPendingMail(Database& db, UserInteraction& ui, QDate today, QChar decSep) {
    if (!mailListReady(db, ui)) return;
    // Nothing is asked when the list cannot be prepared or nothing is waiting.
    const size_t waiting = waitingStatements(db).size();
    if (waiting == 0) return;
    if (!ui.question(QStringLiteral("Не все записи, полученные по почте, были добавлены "
                                    "(осталось: %1).\r\nДобавить их сейчас?")
                         .arg(waiting),
                     QStringLiteral("Почта"))) {
        return;
    }
    RunAddMailProcess(db, ui, today, decSep);
}

}  // namespace velmara
