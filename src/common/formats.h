// SPDX-License-Identifier: GPL-3.0-or-later
// Number and date formats of the user, fixed once at start.
//
// They come from the user's locale; under the C or POSIX locale (a bare
// system) the program uses the Russian ones: decimal comma and dd.MM.yyyy.
#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

#include "common/money.h"

namespace velmara {

class Formats {
  public:
    Formats() : Formats(QLocale(QLocale::Russian, QLocale::Russia)) {}
    explicit Formats(const QLocale& locale);
    // The user's formats (QLocale::system(), with the Russian fall-back).
    static Formats fromSystem();

    QChar decSep() const { return decSep_; }
    const QString& shortDateFormat() const { return dateFormat_; }

    QString formatDate(QDate d) const { return d.isValid() ? d.toString(dateFormat_) : QString(); }
    // A date typed in the short format (also accepts yyyy-MM-dd); invalid when none.
    QDate parseDate(const QString& text) const;
    QString formatMoney(Money m) const { return m.toString(decSep_); }
    // Shortest general form of a floating value (at most 15 significant digits).
    QString formatGeneral(double v) const;

  private:
    QChar decSep_;
    QString dateFormat_;
};

// The decimal separator of the user's number format: the second character
// of 0.1 written in that format.
QChar GetDecSep();

}  // namespace velmara
