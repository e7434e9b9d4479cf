// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a message for the person is Russian: no word of a library's
// English ("Host not found", "Weird server reply", "database or disk is
// full") may reach it. Names are allowed: what stands in quotes (file
// names, captions), addresses and file names (words with ".", "/" or ":"),
// the names of stored fields after "поле", and the protocols and commands
// that have no Russian name.
#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace velmara::test {

inline bool saysNoEnglish(QString text) {
    static const QSet<QString> names = {
        QStringLiteral("POP3"),  QStringLiteral("TLS"),   QStringLiteral("HTTP"),
        QStringLiteral("HTTPS"), QStringLiteral("https"), QStringLiteral("XML"),
        QStringLiteral("UTF"),   QStringLiteral("SHA"),   QStringLiteral("USER"),
        QStringLiteral("PASS"),  QStringLiteral("LIST"),  QStringLiteral("UIDL"),
        QStringLiteral("RETR"),  QStringLiteral("DELE"),  QStringLiteral("QUIT"),
        QStringLiteral("RSET"),  QStringLiteral("STLS"),  QStringLiteral("CAPA"),
        QStringLiteral("МБ"),    QStringLiteral("КБ")};
    text.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|«[^»]*»")));
    text.remove(QRegularExpression(QStringLiteral("\\S*[./:]\\S*")));
    text.remove(QRegularExpression(QStringLiteral("поле \\w+")));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        if (!names.contains(it.next().captured(0))) return false;
    }
    return true;
}

}  // namespace velmara::test
