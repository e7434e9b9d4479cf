// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_values.h"

#include "ledger/statement.h"

#include <algorithm>
#include <array>

namespace velmara {

namespace {

// The numbers of a date: up to three runs of digits between separators,
// what follows a blank or "T" (a time) ignored.
struct DateParts {
    // `digits` counts the digits written in each part; parseBankDate uses it to tell a year from a
    // day or a month.
    std::array<int, 3> n{};
    std::array<int, 3> digits{};
};

std::optional<DateParts> splitDate(QStringView text) {
    QStringView t = text.trimmed();
    // Example: "2025-01-15T10:30:00" has no blank and a 'T' at position 10, so it becomes
    // "2025-01-15". The cut is never at 0, because the text is trimmed.
    if (t.size() >= 9) {
        // A time after the date: "15.01.2025 10:30", "2025-01-15T10:30:00".
        qsizetype cut = t.indexOf(QLatin1Char(' '));
        if (cut < 0 && t.size() > 10 && t[10] == QLatin1Char('T')) cut = 10;
        if (cut > 0) t = t.left(cut);
    }
    DateParts p;
    if (t.size() == 8) {
        bool all = true;
        for (QChar c : t)
            all = all && c.isDigit() && c.unicode() < 128;
        if (all) {
            // "20250115" gives 2025, 1, 15 with digits 4, 2, 2. Only YearMonthDay accepts that:
            // the other orders need the first part to have at most two digits.
            p.n = {t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt()};
            p.digits = {4, 2, 2};
            return p;
        }
    }
    int part = 0;
    int value = 0;
    int digits = 0;
    QChar separator;
    // The loop runs one step past the end so that the last run of digits is stored.
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            if (++digits > 4) return std::nullopt;
            value = value * 10 + (t[i].unicode() - '0');
            continue;
        }
        // An empty run (a leading, trailing or doubled separator) or a fourth part makes the text
        // no date. Example: "15.01.2025." fails at the end.
        if (digits == 0 || part > 2) return std::nullopt;
        p.n[static_cast<size_t>(part)] = value;
        p.digits[static_cast<size_t>(part)] = digits;
        ++part;
        value = 0;
        digits = 0;
        if (i == t.size()) break;
        const QChar c = t[i];
        if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-') &&
            c != QLatin1Char('\'')) {
            return std::nullopt;
        }
        // One separator throughout, but QIF writes "1/15'25".
        if (c != QLatin1Char('\'')) {
            // Example: "15.01/2025" mixes separators and is refused, while "1/15'25" passes.
            if (!separator.isNull() && separator != c) return std::nullopt;
            separator = c;
        }
    }
    if (part != 3) return std::nullopt;
    return p;
}

int fullYear(int year, int digits) {
    if (digits > 2) return year;
    // Two-digit years 00 to 69 fall in the 2000s and 70 to 99 in the 1900s: 25 gives 2025 and 85
    // gives 1985.
    return year < 70 ? 2000 + year : 1900 + year;
}

}  // namespace

QDate parseBankDate(QStringView text, DateOrder order) {
    const auto p = splitDate(text);
    if (!p) return QDate();
    int d = 0, m = 0, y = 0, yDigits = 0;
    switch (order) {
        case DateOrder::DayMonthYear:
            d = p->n[0], m = p->n[1], y = p->n[2], yDigits = p->digits[2];
            if (p->digits[0] > 2 || p->digits[1] > 2) return QDate();
            break;
        case DateOrder::YearMonthDay:
            y = p->n[0], m = p->n[1], d = p->n[2], yDigits = p->digits[0];
            if (p->digits[1] > 2 || p->digits[2] > 2) return QDate();
            break;
        case DateOrder::MonthDayYear:
            m = p->n[0], d = p->n[1], y = p->n[2], yDigits = p->digits[2];
            if (p->digits[0] > 2 || p->digits[1] > 2) return QDate();
            break;
    }
    // A three-digit year, or a one-digit one, is refused.
    if (yDigits != 2 && yDigits != 4) return QDate();
    y = fullYear(y, yDigits);
    if (y < 1900 || y > 2099) return QDate();
    // QDate checks the day against the month: "31.02.2025" read day first gives an invalid date,
    // and so an empty QDate.
    const QDate date(y, m, d);
    return date.isValid() ? date : QDate();
}

// Counts how many samples each order reads. A later order wins only with a strictly larger count,
// so on a tie day first beats year first, which beats month first. Nothing is returned when no
// sample reads as a date. Example: "01/02/2025" and "13/02/2025" give day first 2 and month first
// 1, so day first wins.
std::optional<DateOrder> detectDateOrder(const QStringList& samples) {
    const DateOrder orders[] = {DateOrder::DayMonthYear, DateOrder::YearMonthDay,
                                DateOrder::MonthDayYear};
    std::optional<DateOrder> best;
    int bestCount = 0;
    for (DateOrder o : orders) {
        int count = 0;
        for (const QString& s : samples) {
            if (parseBankDate(s, o).isValid()) ++count;
        }
        if (count > bestCount) {
            best = o;
            bestCount = count;
        }
    }
    return best;
}

bool looksLikeDate(QStringView text) {
    return parseBankDate(text, DateOrder::DayMonthYear).isValid() ||
           parseBankDate(text, DateOrder::YearMonthDay).isValid() ||
           parseBankDate(text, DateOrder::MonthDayYear).isValid();
}

// Cleans the text in stages. Blanks and apostrophes are dropped, dashes become minus, and a
// currency is stripped from the end and then the start. Brackets and a leading or trailing sign
// set the sign. The decimal mark is settled and the rest goes to parseTypedSum.
BankSum parseBankSum(QStringView text) {
    const QString shown = text.trimmed().toString();
    if (shown.isEmpty()) return {std::nullopt, QStringLiteral("нет суммы")};
    const BankSum notANumber{std::nullopt, notANumberMessage(shown)};
    // Blanks of every kind and apostrophes go; dashes become minus.
    QString s;
    s.reserve(shown.size());
    for (QChar c : shown) {
        // isSpace also covers the non-breaking space that banks put between thousands; U+2019
        // serves as an apostrophe in "1’234".
        if (c.isSpace() || c == QLatin1Char('\'') || c == QChar(0x2019)) continue;
        if (c == QChar(0x2212) || c == QChar(0x2013)) c = QLatin1Char('-');
        s += c;
    }
    // A currency before or after the number: a sign (₽, $, €) or a word
    // banks write ("руб.", "RUB"); any other letters make it no number.
    auto isCurrency = [](const QString& word) {
        static const QStringList words = {
            QStringLiteral("р"),   QStringLiteral("руб"), QStringLiteral("rub"),
            QStringLiteral("rur"), QStringLiteral("usd"), QStringLiteral("eur"),
            QStringLiteral("cny"), QStringLiteral("kzt"), QStringLiteral("byn"),
            QStringLiteral("uah"), QStringLiteral("gbp"), QStringLiteral("chf")};
        QString w = word.toCaseFolded();
        // "руб." becomes "руб"; a lone "." becomes empty and is no currency.
        w.remove(QLatin1Char('.'));
        if (w.isEmpty()) return false;
        if (std::all_of(w.begin(), w.end(),
                        [](QChar c) { return c.category() == QChar::Symbol_Currency; })) {
            return true;
        }
        return words.contains(w);
    };
    // Collects the run of letters, currency signs and dots at one end and removes it only when the
    // whole run is a currency; any other run stays for the digit check to refuse. Example:
    // "1234,50руб." loses "руб." and leaves "1234,50".
    auto stripEnd = [&](bool atStart) {
        qsizetype n = 0;
        const qsizetype size = s.size();
        while (n < size) {
            const QChar c = atStart ? s[n] : s[size - 1 - n];
            if (!c.isLetter() && c.category() != QChar::Symbol_Currency && c != QLatin1Char('.'))
                break;
            ++n;
        }
        const QString word = atStart ? s.left(n) : s.right(n);
        if (n > 0 && isCurrency(word)) s = atStart ? s.mid(n) : s.left(size - n);
    };
    stripEnd(false);
    stripEnd(true);
    bool negative = false;
    // "(1234,50)" is the bookkeeping way of writing a negative sum.
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
        // The signs combine: "(-5)" turns out positive, and "500-" negative.
        negative = negative != (s.front() == QLatin1Char('-'));
        s.remove(0, 1);
    } else if (!s.isEmpty() && s.back() == QLatin1Char('-')) {
        negative = !negative;
        s.chop(1);
    }
    // Digits and the marks between them only.
    int dots = 0, commas = 0, digits = 0;
    for (QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            ++digits;
        } else if (c == QLatin1Char('.')) {
            ++dots;
        } else if (c == QLatin1Char(',')) {
            ++commas;
        } else {
            return notANumber;
        }
    }
    if (digits == 0) return notANumber;
    QChar decimal;
    if (dots > 0 && commas > 0) {
        // With both marks present, the last one is the decimal mark and the other is removed.
        // "1,234.50" gives "1234.50" and "1.234,50" gives "1234,50". "1,234.5.6" has two decimal
        // marks and is no number.
        decimal = s.lastIndexOf(QLatin1Char('.')) > s.lastIndexOf(QLatin1Char(','))
                      ? QLatin1Char('.')
                      : QLatin1Char(',');
        if ((decimal == QLatin1Char('.') ? dots : commas) > 1) return notANumber;
        s.remove(decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.'));
    } else if (dots > 1 || commas > 1) {
        // "1.234.567": marks between the thousands only.
        s.remove(dots > 1 ? QLatin1Char('.') : QLatin1Char(','));
    } else if (dots + commas == 1) {
        // A single mark is always taken as the decimal mark, comma or dot alike.
        decimal = dots ? QLatin1Char('.') : QLatin1Char(',');
    }
    // ".5" becomes "0.5".
    if (s.startsWith(decimal) && !decimal.isNull()) s.prepend(QLatin1Char('0'));
    if (negative) s.prepend(QLatin1Char('-'));
    // With no decimal mark, ',' is handed over as the mark; it does not occur in `s`, so the sum
    // is read as a whole number.
    const ParsedSum parsed = parseTypedSum(s, decimal.isNull() ? QLatin1Char(',') : decimal);
    if (!parsed) {
        // Out of range, or what remains is still no number.
        if (parsed.error == notANumberMessage(s)) return notANumber;
        return {std::nullopt,
                QStringLiteral("Сумма \"%1\" вне допустимого диапазона: по модулю не более %2.")
                    .arg(shown, moneyBoundText())};
    }
    return {parsed.money, QString()};
}

QString statementDateText(QDate d) {
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString statementSumText(Money m) {
    // The result always shows two decimals after ',': "12" becomes "12,00" and "12,5" becomes
    // "12,50".
    QString text = m.toString(QLatin1Char(','));
    const qsizetype at = text.indexOf(QLatin1Char(','));
    if (at < 0) return text + QStringLiteral(",00");
    if (text.size() - at - 1 == 1) text += QLatin1Char('0');
    return text;
}

QString statementFormatName(StatementFormat f) {
    switch (f) {
        case StatementFormat::Csv:
            return QStringLiteral("CSV");
        case StatementFormat::Ofx:
            return QStringLiteral("OFX");
        case StatementFormat::Qif:
            return QStringLiteral("QIF");
    }
    return QString();
}

}  // namespace velmara
