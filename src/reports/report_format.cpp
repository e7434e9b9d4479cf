// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_format.h"

#include <QTime>

namespace velmara {

void addAmount(ReportAmount& total, ReportAmount x) {
    // The builtin tells whether the exact sum fits in the signed 128-bit total; only then does the
    // call act as a plain addition, and otherwise MoneyRangeError is thrown.
    if (__builtin_add_overflow(total, x, &total)) throw MoneyRangeError();
}

namespace {
// The amount in whole hundredths, rounded half away from zero.
__int128 cents(ReportAmount x) {
    // kReportUnit / 100 report units make one hundredth, so dividing by it with the given rounding
    // yields the whole hundredths that moneyText and chartValue both start from.
    return divideRounded(x, kReportUnit / 100, Money::Rounding::HalfAwayFromZero);
}

QString digitsOf(unsigned __int128 v) {
    // Zero is the one value the loop below would leave with no digits at all.
    if (v == 0) return QStringLiteral("0");
    char buf[48];
    int n = 0;
    while (v > 0) {
        // Digits come out least significant first and are reversed below; 48 places hold the 39
        // digits of the largest unsigned 128-bit value.
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    QString s;
    s.reserve(n);
    while (n > 0)
        s.append(QLatin1Char(buf[--n]));
    return s;
}
}  // namespace

QString moneyText(ReportAmount x, QChar decSep) {
    // Rounding comes before the sign is split off, so a value that rounds to zero cents prints
    // with no minus. Example: c = -50 gives a = 50, then "-", "0", the separator and "50", that is
    // "-0,50".
    const __int128 c = cents(x);
    const unsigned __int128 a =
        c < 0 ? static_cast<unsigned __int128>(-c) : static_cast<unsigned __int128>(c);
    QString s;
    if (c < 0) s.append(QLatin1Char('-'));
    s.append(digitsOf(a / 100));
    s.append(decSep);
    // The cents always take two digits: 5 becomes "05".
    const int frac = static_cast<int>(a % 100);
    s.append(QLatin1Char(static_cast<char>('0' + frac / 10)));
    s.append(QLatin1Char(static_cast<char>('0' + frac % 10)));
    return s;
}

double chartValue(ReportAmount x) {
    return static_cast<double>(cents(x)) / 100.0;
}

double plainValue(ReportAmount x) {
    // Whole units and the fraction apart, so that large sums keep their cents.
    const ReportAmount whole = x / kReportUnit;
    // Integer division truncates towards zero, so frac has the sign of x: minus one and a half
    // units gives whole -1 and frac minus half a unit, which sum to -1.5.
    const ReportAmount frac = x % kReportUnit;
    return static_cast<double>(whole) +
           static_cast<double>(frac) / static_cast<double>(kReportUnit);
}

QString generalText(ReportAmount x, const Formats& formats) {
    return formats.formatGeneral(plainValue(x));
}

QString moneySuffix(const QString& currency) {
    QString s = QLatin1Char(' ') + currency;
    // An empty currency gives just a space and a point.
    if (!currency.endsWith(QLatin1Char('.'))) s.append(QLatin1Char('.'));
    return s;
}

QString creationStamp(const QDateTime& now, const Formats& formats) {
    QString s = formats.formatDate(now.date());
    const QTime t = now.time();
    // Midnight and an invalid time leave the date alone; "H" writes the hour without a leading
    // zero, as in 9:05:09.
    if (t.isValid() && t != QTime(0, 0))
        s += QLatin1Char(' ') + t.toString(QStringLiteral("H:mm:ss"));
    return s;
}

}  // namespace velmara
