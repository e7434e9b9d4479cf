// SPDX-License-Identifier: GPL-3.0-or-later
// Reading one fetched mail message: its date and the texts of its text
// parts, with transfer encodings (quoted-printable, base64) undone and the
// charsets converted, by GMime.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace velmara {

// One text of a fetched message: a record of tbMail.
struct MailText {
    QDate Date;    // the message's date
    QString Body;  // the part's whole text
};

// The text parts of the message `raw` (as the server sent it), in their
// order, each with the message's date (`fallbackDate` when the message has
// none). A message of one text part gives its whole body. Of the
// alternatives of one content (plain text and HTML) only the plain text
// counts, so that a statement is not read twice; attachments and attached
// messages do not count. A message that cannot be read at all, or has no
// text, gives nothing.
std::vector<MailText> readMailMessage(const QByteArray& raw, QDate fallbackDate);

// The same, with the message's own id (its Message-ID header without the
// angle brackets; empty when it has none).
struct MailMessage {
    QString messageId;
    std::vector<MailText> texts;
};
MailMessage parseMailMessage(const QByteArray& raw, QDate fallbackDate);

}  // namespace velmara
