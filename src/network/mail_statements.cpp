// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/mail_statements.h"

#include <QStringList>

#include "common/text_utils.h"

namespace velmara {

namespace {

const QString kExpense = QStringLiteral("расх:");
const QString kIncome = QStringLiteral("прих:");

bool hasKeyword(const QString& text) {
    return text.contains(kExpense) || text.contains(kIncome);
}

}  // namespace

// Each ',' or '.' after the first character becomes decSep, digits are kept, and anything else
// stops the scan. With decSep ',' "85.50руб" gives "85,50" and ",5" gives "5"; a rest that starts
// with a letter gives an empty sum.
QString mailSumText(const QString& rest, QChar decSep) {
    if (rest.isEmpty()) return QStringLiteral("1");
    QString sum;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == u',' || c == u'.') {
            if (i > 0) sum += decSep;
        } else if (c >= u'0' && c <= u'9') {
            sum += c;
        } else {
            break;
        }
    }
    return sum;
}

std::vector<MailStatement> SetMailData(const QString& S, QChar decSep) {
    QString text = S.toLower();
    // The repaired reading replaces the text whenever it holds a keyword, even when the original
    // held one too.
    const QString repaired = Koi8Repair(text).toLower();
    if (hasKeyword(repaired)) text = repaired;

    std::vector<MailStatement> out;
    for (const QString& piece : text.split(u';')) {
        const QString p = RemoveSpaces(piece);
        MailStatement st;
        // Income is looked for first, so a piece with both keywords is an income; whatever
        // precedes the keyword in the piece is dropped.
        qsizetype at = p.indexOf(kIncome);
        if (at >= 0) {
            st.AType = 2;
        } else if ((at = p.indexOf(kExpense)) >= 0) {
            st.AType = 1;
        } else {
            continue;
        }
        // Both keywords are five characters long. Trace: "расх:еда,молоко,85,50" gives category
        // "еда", subcategory "молоко" and rest "85,50"; an income keeps everything after its first
        // comma as the rest.
        const QString body = p.mid(at + 5);
        const qsizetype comma = body.indexOf(u',');
        st.aCat = comma < 0 ? body : body.left(comma);
        QString rest = comma < 0 ? QString() : body.mid(comma + 1);
        if (st.AType == 1) {
            // A second comma ends the subcategory; without one, what follows
            // the first comma is the sum and the subcategory stays empty.
            const qsizetype second = rest.indexOf(u',');
            if (second >= 0) {
                st.aUnCat = rest.left(second);
                rest = rest.mid(second + 1);
            }
        }
        st.SSum = mailSumText(rest, decSep);
        out.push_back(std::move(st));
    }
    return out;
}

}  // namespace velmara
