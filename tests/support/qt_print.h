// SPDX-License-Identifier: GPL-3.0-or-later
// Lets GoogleTest print Qt strings readably in failure messages.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// Converted to UTF-8 and wrapped in double quotes, with no escaping of quotes inside.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}
// Printed as ["a", "b"]; an empty list prints as [].
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
// ISO form, year first; an invalid date prints as nothing.
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << 'x' << s.height();
}
// Width by height, then the position with its sign, as in 100x50+10-5; a negative coordinate
// brings its own minus sign.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << 'x' << r.height() << (r.x() < 0 ? "" : "+") << r.x()
        << (r.y() < 0 ? "" : "+") << r.y();
}
