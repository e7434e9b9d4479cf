// SPDX-License-Identifier: GPL-3.0-or-later
// Dates and sums as banks write them in their statements.
//
// Dates: day, month and year in one of three orders, separated by ".", "/"
// or "-" (or "'" before a two-digit year, as QIF has it), with a two- or
// four-digit year and maybe a time after them; or eight digits YYYYMMDD.
// Sums: a sign in front, behind or as parentheses; blanks, non-breaking
// and thin spaces or apostrophes between the thousands; "," or "." as the
// decimal mark (when both appear, the last one is the mark); a currency
// word or sign before or after ("1 234,56 ₽", "RUB -15.00").
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "common/money.h"

namespace velmara {

enum class DateOrder { DayMonthYear, YearMonthDay, MonthDayYear };

// The date written in `text` in `order`; invalid when it is none (or its
// year is outside 1900..2099).
QDate parseBankDate(QStringView text, DateOrder order);
// The order that reads the most of `samples` (empty ones aside); day-month-
// year when several read as many. nullopt when no order reads any.
std::optional<DateOrder> detectDateOrder(const QStringList& samples);
// Whether `text` reads as a date in any order.
bool looksLikeDate(QStringView text);

// A sum as a bank writes it: the amount, or why the text is refused (no
// sum, not a number, out of the range of money).
struct BankSum {
    std::optional<Money> money;
    QString error;
};
BankSum parseBankSum(QStringView text);

// "15.01.2025", "-1234,56": how the preview and the command line show them.
QString statementDateText(QDate d);
QString statementSumText(Money m);

}  // namespace velmara
