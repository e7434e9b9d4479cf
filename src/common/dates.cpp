// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/dates.h"

#include <array>

namespace velmara {

namespace {
// Nominative month names, January first, so month m sits at index m - 1.
const std::array<const char16_t*, 12> kMonths = {u"Январь",   u"Февраль", u"Март",   u"Апрель",
                                                 u"Май",      u"Июнь",    u"Июль",   u"Август",
                                                 u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
}

QDate AddMonth(QDate date) {
    int year = date.year();
    int month = date.month() + 1;
    int day = date.day();
    // December rolls over to January of the next year.
    if (month > 12) {
        month = 1;
        ++year;
    }
    // Clamping to 28 makes the resulting day exist in every month, so the QDate built below is
    // always valid.
    if (day > 28) day = 28;
    return QDate(year, month, day);
}

void MonthName(int month, QString& target) {
    if (month >= 1 && month <= 12) target = QString::fromUtf16(kMonths[month - 1]);
}

QString MonthName(int month) {
    QString s;
    MonthName(month, s);
    return s;
}

int MonthByName(const QString& name) {
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        // Both sides are lowered, so the match ignores letter case; a name with no match falls
        // through to 0.
        if (lower == QString::fromUtf16(kMonths[i]).toLower()) return i + 1;
    }
    return 0;
}

}  // namespace velmara
