// SPDX-License-Identifier: GPL-3.0-or-later
// Statements of expenses and incomes written in the text of a mail message,
// for example from a phone: "Расх: Еда, Молоко, 85,50; прих: Зарплата, 30000".
//
// A statement is one piece of the text between semicolons. After the text
// is lowercased and its spaces removed, an expense reads
// "расх:" category "," subcategory "," sum (the subcategory may be empty)
// and an income "прих:" source "," sum. Anything else in a piece (a
// greeting, a signature) is no statement.
#pragma once

#include <QChar>
#include <QString>

#include <vector>

namespace velmara {

// One statement: AType 1 is an expense, 2 an income. The names are as the
// text gave them (lowercased, without spaces); the entry dialog finds the
// category, subcategory or source whose name begins with them. SSum is the
// sum as text with the decimal separator given to SetMailData.
struct MailStatement {
    int AType = 1;
    QString aCat;
    QString aUnCat;  // expenses only; may be empty
    QString SSum;
    bool operator==(const MailStatement&) const = default;
};

// The statements of one text, in their order. A text in KOI8-R that was
// read as Windows-1251 is recognised and read as KOI8-R.
std::vector<MailStatement> SetMailData(const QString& S, QChar decSep);

// The sum text of a statement from what follows its last comma: digits, and
// a "," or "." (not in first place) as the decimal separator `decSep`, up
// to the first other character; "1" when nothing follows.
QString mailSumText(const QString& rest, QChar decSep);

}  // namespace velmara
