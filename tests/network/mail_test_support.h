// SPDX-License-Identifier: GPL-3.0-or-later
// What the mail tests share: messages as a phone or a mail program sends
// them, and entry dialogs that answer as the person would, through the
// dialogs' own rules (the category found from the statement, the sum as
// filled in), recording what they were asked.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "app/session.h"
#include "common/text_codec.h"
#include "ledger/entry_requests.h"
#include "ledger/expense_entry.h"
#include "ledger/income_entry.h"
#include "support/scripted_interaction.h"

namespace velmara::test {

// The bytes of `text` in KOI8-R and in Windows-1251 (ASCII as it is).
inline QByteArray koi8rBytes(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (koi8rCharOf(static_cast<unsigned char>(b)) == c) {
                out += static_cast<char>(b);
                break;
            }
        }
    }
    return out;
}
inline QByteArray cp1251Bytes(const QString& text) {
    QByteArray out;
    for (QChar c : text)
        out += static_cast<char>(c.unicode() < 0x80 ? c.unicode() : cp1251ByteOf(c));
    return out;
}

// A message of one text/plain part: `body` (bytes as sent) under the given
// charset and transfer encoding, dated 4 March 2013.
inline QByteArray plainMessage(const QByteArray& body, const QByteArray& charset = "utf-8",
                               const QByteArray& encoding = "8bit") {
    return "From: phone@example.org\r\nTo: velmara@example.org\r\n"
           "Subject: =?utf-8?B?0YDQsNGB0YXQvtC00Ys=?=\r\n"
           "Date: Mon, 4 Mar 2013 10:15:00 +0400\r\nMessage-ID: <" +
           QByteArray::number(qHash(body)) +
           "@example.org>\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=" +
           charset + "\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n" + body + "\r\n";
}

// What the entry dialogs were asked.
struct MailDialogs {
    std::vector<ExpenseEntryRequest> expenses;
    std::vector<IncomeEntryRequest> incomes;
    std::vector<int> expenseCategories;  // the category each dialog showed
    std::vector<int> incomeSources;      // the source each dialog showed
    int cancelFirst = 0;                 // this many dialogs are cancelled first
    int answered = 0;
};

// Every entry dialog from now on confirms what it was filled in with (after
// the first `cancelFirst` ones, which are cancelled).
inline std::shared_ptr<MailDialogs> confirmMailDialogs(ScriptedInteraction& ui, Session& s,
                                                       int cancelFirst = 0) {
    auto log = std::make_shared<MailDialogs>();
    log->cancelFirst = cancelFirst;
    ui.onDialog<ExpenseEntryRequest>(
        [&s, log](const ExpenseEntryRequest& r) -> std::optional<ExpenseEntryResult> {
            log->expenses.push_back(r);
            ExpenseEntry e(s.db, r, s.formats, s.today());
            log->expenseCategories.push_back(e.categories().currentCode().value_or(0));
            if (log->answered++ < log->cancelFirst) return std::nullopt;
            if (e.confirm(e.initialSum(), e.initialInfo(), e.initialDate()).any()) {
                return std::nullopt;
            }
            return e.result();
        },
        true);
    ui.onDialog<IncomeEntryRequest>(
        [&s, log](const IncomeEntryRequest& r) -> std::optional<IncomeEntryResult> {
            log->incomes.push_back(r);
            IncomeEntry e(s.db, r, s.formats, s.today());
            log->incomeSources.push_back(e.sources().currentCode().value_or(0));
            if (log->answered++ < log->cancelFirst) return std::nullopt;
            if (e.confirm(e.initialSum(), e.initialInfo(), e.initialDate()).any()) {
                return std::nullopt;
            }
            return e.result();
        },
        true);
    return log;
}

}  // namespace velmara::test
