// SPDX-License-Identifier: GPL-3.0-or-later
// The texts every report writes: its money texts, chart values, dates, the
// creation stamp and the currency word after a sum.
//
// Report sums are exact: a record's amount (ten-thousandths) times its
// account's rate (ten-thousandths) is a whole number of hundred-millionths,
// and sums of those are kept whole (ReportAmount). Rounding happens only
// where a text or a chart value is made, so a total is the sum of the
// unrounded amounts, never of rounded lines.
#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "common/formats.h"
#include "common/money.h"
#include "funds/account_rates.h"

namespace velmara {

using ReportAmount = __int128;  // hundred-millionths
constexpr ReportAmount kReportUnit = static_cast<ReportAmount>(Money::kScale) * Money::kScale;
// An amount of money as a report amount (times the rate 1).
inline ReportAmount reportAmount(Money m) {
    return static_cast<ReportAmount>(m.raw()) * kUnitRate;
}
// amount × rate, both in ten-thousandths.
inline ReportAmount reportAmount(Money m, int64_t rateRaw) {
    return static_cast<ReportAmount>(m.raw()) * rateRaw;
}
// total += x; throws MoneyRangeError when the total would not fit (a sum of
// far more money than the program can hold).
void addAmount(ReportAmount& total, ReportAmount x);

// F(x): two decimals rounded half away from zero, no thousands separators,
// "-" before a negative value, `decSep` before the cents ("1870,00", "-0,50").
QString moneyText(ReportAmount x, QChar decSep);
// V(x): the number F(x) shows.
double chartValue(ReportAmount x);
// The amount as it is, for points that show unrounded values.
double plainValue(ReportAmount x);
// G(x): the shortest general form with at most 15 significant digits ("0",
// "1870,5").
QString generalText(ReportAmount x, const Formats& formats);

// What follows every money text: " " + the currency word + ".", but a word
// that already ends in a point gets no second one (" руб.").
QString moneySuffix(const QString& currency);

// The creation stamp: the short date, a space and the time ("12.12.2026
// 21:05:09"); a moment at exactly midnight is the date alone.
QString creationStamp(const QDateTime& now, const Formats& formats);

}  // namespace velmara
