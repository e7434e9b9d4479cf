// SPDX-License-Identifier: GPL-3.0-or-later
// Bank statements in QIF, as many home finance programs exchange them.
//
// Only the sections of money accounts are read ("!Type:Bank", "!Type:CCard",
// "!Type:Cash", "!Type:Oth A", "!Type:Oth L"); lists of accounts,
// categories, investments and memorised operations are passed over. In a
// record, "D" is the date, "T" (or "U") the signed sum, "P" the payee, "M"
// the memo and "L" the category ("[name]" is a transfer, not a category);
// "^" ends the record. The order of the date's day and month is found over
// the whole file: the month first with "/" unless a day shows it is not,
// the day first with ".".
#pragma once

#include <QString>

#include "ledger/statement.h"

namespace velmara {

// Whether the text begins as a QIF file does ("!Type:", "!Account", "!Option").
bool looksLikeQif(QStringView text);

// The operations of the file. A record without a date or a sum, with one
// that cannot be read, or cut off before its "^" is an operation with its
// error.
Statement readQif(QStringView text);

}  // namespace velmara
