// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_qif.h"

#include <QRegularExpression>

#include <vector>

#include "ledger/statement_values.h"

namespace velmara {

namespace {

// The raw text of each field as read, kept until the order of the date's parts has been settled
// over the whole file; `line` is the number of the record's first field line, carried into its
// StatementLine.
struct QifRecord {
    int line = 0;
    QString date, amount, payee, memo, category;
    bool hasDate = false, hasAmount = false;
    bool unfinished = false;  // no "^" before the next section or the end
};

// A header line: "!Type:Bank" and the like, any letter case.
bool isMoneySection(QStringView header) {
    const QString h = header.trimmed().toString().toCaseFolded();
    // Only these five headers open a money section; any other header gives false, so readQif skips
    // the records under it.
    for (const char* t :
         {"!type:bank", "!type:ccard", "!type:cash", "!type:oth a", "!type:oth l"}) {
        if (h == QLatin1String(t)) return true;
    }
    return false;
}

// Every record's date gets one vote. A first part of four digits means year first. A dot anywhere,
// or a first part above 12 with no second part above 12, means day first. Anything else means
// month first. Example: "15/01/25" splits into 15, 01, 25 and sets firstOver12, which gives
// DayMonthYear. "1/15'25" splits into 1, 15, 25 and sets secondOver12, which gives MonthDayYear.
DateOrder qifDateOrder(const std::vector<QifRecord>& records) {
    bool dots = false;
    bool dashYearFirst = false;
    bool firstOver12 = false;
    bool secondOver12 = false;
    for (const QifRecord& r : records) {
        const QString d = r.date.trimmed();
        if (d.contains(QLatin1Char('.'))) dots = true;
        // The apostrophe becomes "/" so that "1/15'25" splits into three parts like the others.
        const QStringList parts = QString(d)
                                      .replace(QLatin1Char('\''), QLatin1Char('/'))
                                      .split(QRegularExpression(QStringLiteral("[./-]")));
        // A date that does not split into three parts takes no part in the vote; parseBankDate
        // reports it later.
        if (parts.size() != 3) continue;
        if (parts[0].size() == 4) dashYearFirst = true;
        if (parts[0].toInt() > 12) firstOver12 = true;
        if (parts[1].toInt() > 12) secondOver12 = true;
    }
    if (dashYearFirst) return DateOrder::YearMonthDay;
    // When one record has a first part above 12 and another a second part above 12, the file falls
    // back to month first unless it has a dot.
    if (dots || (firstOver12 && !secondOver12)) return DateOrder::DayMonthYear;
    return DateOrder::MonthDayYear;
}

}  // namespace

bool looksLikeQif(QStringView text) {
    QStringView t = text.trimmed();
    if (t.startsWith(QChar(0xFEFF))) t = t.mid(1);
    return t.startsWith(u"!Type:", Qt::CaseInsensitive) ||
           t.startsWith(u"!Account", Qt::CaseInsensitive) ||
           t.startsWith(u"!Option", Qt::CaseInsensitive) ||
           t.startsWith(u"!Clear", Qt::CaseInsensitive);
}

// Cuts the text into lines itself and gathers the records of money sections into QifRecords,
// stopping at kStatementMaxLines. It then settles one date order for all of them and turns each
// record into a StatementLine. Records with errors stay in the result, carrying their messages.
Statement readQif(QStringView text) {
    Statement st;
    st.format = StatementFormat::Qif;
    std::vector<QifRecord> records;
    QifRecord current;
    bool open = false;     // fields of a record were read since its start
    bool inMoney = false;  // in a section of a money account
    bool tooMany = false;
    int line = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && !tooMany) {
        qsizetype end = i;
        // "\n", "\r\n" and a lone "\r" each end a line.
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        QStringView l = text.mid(i, end - i);
        ++line;
        i = end;
        // A "\r" followed by "\n" counts as one break; "\r\r" counts as two lines, the second of
        // them blank.
        if (i < n && text[i] == QLatin1Char('\r')) ++i;
        if (i < n && text[i] == QLatin1Char('\n')) ++i;
        if (line == 1 && l.startsWith(QChar(0xFEFF))) l = l.mid(1);
        // A blank line neither ends nor opens a record.
        if (l.trimmed().isEmpty()) continue;
        if (l.front() == QLatin1Char('!')) {
            // A new section; what a money record had is cut off.
            if (open && inMoney) {
                // The cut-off record is kept as unfinished, so it shows as an error line instead
                // of vanishing.
                current.unfinished = true;
                records.push_back(current);
            }
            open = false;
            current = QifRecord();
            // "!Option" and "!Clear" are switches, not sections: inMoney keeps its value, so the
            // current section's records after them are still read.
            if (l.startsWith(u"!Option", Qt::CaseInsensitive) ||
                l.startsWith(u"!Clear", Qt::CaseInsensitive)) {
                continue;
            }
            inMoney = isMoneySection(l);
            continue;
        }
        // Field lines outside a money section are dropped.
        if (!inMoney) continue;
        const QChar code = l.front();
        const QString value = l.mid(1).trimmed().toString();
        if (code == QLatin1Char('^')) {
            // A "^" with no fields since the last one adds no record.
            if (open) records.push_back(current);
            open = false;
            current = QifRecord();
            // Reading stops as soon as the count of completed records reaches kStatementMaxLines,
            // and the warning below follows.
            tooMany = static_cast<int>(records.size()) >= kStatementMaxLines;
            continue;
        }
        if (!open) {
            current = QifRecord();
            current.line = line;
            open = true;
        }
        switch (code.unicode()) {
            case 'D':
                current.date = value;
                current.hasDate = true;
                break;
            case 'T':
                current.amount = value;
                current.hasAmount = true;
                break;
            case 'U':
                // "U" serves only when no "T" came before it; a later "T" overwrites it.
                if (!current.hasAmount) {
                    current.amount = value;
                    current.hasAmount = true;
                }
                break;
            case 'P':
                current.payee = value;
                break;
            case 'M':
                current.memo = value;
                break;
            case 'L':
                current.category = value;
                break;
            default:
                break;  // number, cleared mark, address, splits
        }
    }
    if (open && inMoney && !tooMany) {
        current.unfinished = true;
        records.push_back(current);
    }
    if (tooMany) {
        st.warnings << QStringLiteral("В файле больше %1 операций; прочитаны только первые.")
                           .arg(kStatementMaxLines);
    }

    const DateOrder order = qifDateOrder(records);
    for (const QifRecord& r : records) {
        StatementLine s;
        s.line = r.line;
        s.description = r.payee.simplified();
        const QString memo = r.memo.simplified();
        // The memo is appended only when it adds something. Payee "Кафе" with memo "Кафе" gives
        // "Кафе"; with memo "обед" it gives "Кафе обед".
        if (!memo.isEmpty() && memo != s.description) {
            s.description = (s.description + QLatin1Char(' ') + memo).trimmed();
        }
        // Example: "Food:Coffee" gives "Food", while a transfer "[Savings]" gives no bank
        // category; an empty "L" gives an empty one.
        if (!r.category.startsWith(QLatin1Char('['))) {
            // "Category:Subcategory"; the bank's category is its first part.
            s.bankCategory = r.category.section(QLatin1Char(':'), 0, 0).simplified();
        }
        // Only the first error found is kept: cut off, then no date, then no sum. The date is
        // parsed only when none of these holds, and the sum only when the date is valid.
        if (r.unfinished) {
            s.error = QStringLiteral("запись не завершена строкой \"^\" (файл, возможно, обрезан)");
        } else if (!r.hasDate || r.date.isEmpty()) {
            s.error = QStringLiteral("нет даты (D)");
        } else if (!r.hasAmount || r.amount.isEmpty()) {
            s.error = QStringLiteral("нет суммы (T)");
        }
        if (s.error.isEmpty()) {
            s.date = parseBankDate(r.date, order);
            if (!s.date.isValid()) {
                s.error = QStringLiteral("\"%1\" не является датой").arg(r.date);
            }
        }
        if (s.error.isEmpty()) {
            const BankSum sum = parseBankSum(r.amount);
            if (!sum.money) {
                s.error = sum.error;
            } else if (sum.money->isZero()) {
                s.error = QStringLiteral("сумма равна нулю");
            } else {
                s.sum = *sum.money;
            }
        }
        // Lines with errors are pushed too, so the preview can list them as errors.
        st.lines.push_back(std::move(s));
    }
    return st;
}

}  // namespace velmara
