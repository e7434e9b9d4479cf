// SPDX-License-Identifier: GPL-3.0-or-later
// Month arithmetic and the Russian month names used in lists and reports.
#pragma once

#include <QDate>
#include <QString>

namespace velmara {

// The same day one month later; a day above 28 becomes 28 (so 31 January
// gives 28 February and 30 March gives 28 April).
QDate AddMonth(QDate date);

// Writes the name of month 1..12 ("Январь" ... "Декабрь") into `target`;
// any other number leaves `target` as it was.
void MonthName(int month, QString& target);
QString MonthName(int month);

// 1..12 for a month name in any letter case ("МАРТ" gives 3), else 0.
int MonthByName(const QString& name);

}  // namespace velmara
