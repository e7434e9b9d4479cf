// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/formats.h"

#include <algorithm>

namespace velmara {

namespace {
QLocale effectiveLocale(const QLocale& l) {
    if (l.language() == QLocale::C) return QLocale(QLocale::Russian, QLocale::Russia);
    return l;
}
}  // namespace

Formats::Formats(const QLocale& locale) {
    QLocale l = effectiveLocale(locale);
    QString tenth = l.toString(0.1, 'f', 1);
    decSep_ = tenth.size() >= 2 ? tenth[1] : QLatin1Char(',');
    dateFormat_ = l.dateFormat(QLocale::ShortFormat);
    // Two-digit years are ambiguous in stored texts; always write the full year.
    if (!dateFormat_.contains(QLatin1String("yyyy"))) {
        dateFormat_.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    if (l.language() == QLocale::Russian) dateFormat_ = QStringLiteral("dd.MM.yyyy");
}

Formats Formats::fromSystem() {
    return Formats(QLocale::system());
}

QDate Formats::parseDate(const QString& text) const {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, dateFormat_);
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
    return d;
}

QString Formats::formatGeneral(double v) const {
    // Never the exponent form: a person reads "0,00000001", not "1e-08".
    // The fixed form keeps the same 15 significant digits, so a small value
    // is neither rounded to the fourth decimal nor shown as 0.
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const int exponent = s.mid(e + 1).toInt();
        const int decimals = std::max(0, 14 - exponent);
        s = QString::number(v, 'f', decimals);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
    }
    s.replace(QLatin1Char('.'), decSep_);
    return s;
}

QChar GetDecSep() {
    return Formats::fromSystem().decSep();
}

}  // namespace velmara
