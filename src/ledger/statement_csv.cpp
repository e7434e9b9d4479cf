// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_csv.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <algorithm>
#include <map>

#include "common/text_codec.h"

namespace velmara {

namespace {

// The records looked at to find the table and its columns.
constexpr int kSampleRecords = 300;

// Folds text for comparison: whitespace runs become one space, the ends are trimmed and case is
// folded. Both header titles and csvShape use it, so the words matched in guessCsvLayout are lower
// case.
QString folded(const QString& text) {
    QString f = text.simplified().toCaseFolded();
    f.replace(QChar(0x0451), QChar(0x0435));  // ё as е
    return f;
}

// True when the folded title contains any of the words as a substring, so "сумм" matches "сумма"
// and "суммы". An empty title never matches.
bool containsAny(const QString& foldedTitle, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words) {
        if (foldedTitle.contains(QString::fromUtf16(w))) return true;
    }
    return false;
}

// Tells header and text cells apart from number and date cells.
bool hasLetter(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

}  // namespace

// A UTF-16 byte order mark of either byte order wins. Otherwise valid UTF-8 (plain ASCII included)
// counts as UTF-8, and anything else as Windows-1251.
TextEncoding detectTextEncoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return TextEncoding::Utf16;
    if (isValidUtf8(bytes)) return TextEncoding::Utf8;
    return TextEncoding::Cp1251;
}

// UTF-16 is left to QStringDecoder. For UTF-8, a leading byte order mark is dropped first so that
// it does not stick to the first field.
QString decodeStatementText(const QByteArray& bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16: {
            QStringDecoder d(QStringConverter::Utf16);
            return d.decode(bytes);
        }
        case TextEncoding::Cp1251:
            return decodeCp1251(bytes);
        case TextEncoding::Utf8:
            break;
    }
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    return QString::fromUtf8(view);
}

QString textEncodingName(TextEncoding e) {
    switch (e) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Cp1251:
            return QStringLiteral("Windows-1251");
        case TextEncoding::Utf16:
            return QStringLiteral("UTF-16");
    }
    return QString();
}

// Reads records one character at a time. A quote opens a quoted field only as the first character
// of an empty field; inside it, a doubled quote is one quote, and separators and line breaks are
// data. CRLF, CR or LF ends a record and counts as one line, also inside quotes, so rec.line is
// the record's first line. Example: a;"b""c";d then CRLF gives a, b"c and d.
CsvRecords readCsvRecords(QStringView text, QChar separator, int maxRecords) {
    CsvRecords out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    const QChar quote = QLatin1Char('"');
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        QString field;
        bool inQuotes = false;
        bool fieldQuoted = false;
        int fieldCount = 0;
        // Fields past kCsvMaxFields are counted but not stored; that count later becomes the
        // record's error.
        auto endField = [&] {
            if (fieldCount < kCsvMaxFields) rec.fields << field;
            ++fieldCount;
            field.clear();
            fieldQuoted = false;
        };
        while (i < n) {
            const QChar c = text[i];
            if (inQuotes) {
                if (c == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        field += quote;
                        i += 2;
                    } else {
                        inQuotes = false;
                        ++i;
                    }
                } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                    // A line break inside a quoted field belongs to the field.
                    field += QLatin1Char('\n');
                    ++i;
                    if (c == QLatin1Char('\r') && i < n && text[i] == QLatin1Char('\n')) ++i;
                    ++line;
                } else {
                    field += c;
                    ++i;
                }
                continue;
            }
            if (c == separator) {
                endField();
                ++i;
                continue;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i;
                if (c == QLatin1Char('\r') && i < n && text[i] == QLatin1Char('\n')) ++i;
                ++line;
                break;
            }
            if (c == quote && field.isEmpty() && !fieldQuoted) {
                inQuotes = true;
                fieldQuoted = true;
                ++i;
                continue;
            }
            // A quote inside an unquoted field, or text after a closing
            // quote, is kept as it stands.
            field += c;
            ++i;
        }
        // The last field is closed even when the record ended at the end of the text, so "a;"
        // yields two fields, "a" and "".
        endField();
        // An unclosed quote has consumed the rest of the text; the error names the line where the
        // record began.
        if (inQuotes) {
            rec.error = QStringLiteral(
                            "кавычка, открытая в строке %1, не закрыта до конца файла (файл, "
                            "возможно, обрезан)")
                            .arg(rec.line);
        } else if (fieldCount > kCsvMaxFields) {
            rec.error = QStringLiteral("в строке больше %1 полей").arg(kCsvMaxFields);
        }
        // A record with an error keeps no fields but is still returned, so the statement can show
        // it. A record of blank fields, such as an empty line, is dropped and does not count
        // towards maxRecords.
        if (rec.error.isEmpty()) {
            const bool empty = std::all_of(rec.fields.begin(), rec.fields.end(),
                                           [](const QString& f) { return f.trimmed().isEmpty(); });
            if (empty) continue;
        } else {
            rec.fields.clear();
        }
        // The limit is checked before storing, so tooMany is set only when one more non-blank
        // record follows the maxRecords kept ones.
        if (static_cast<int>(out.records.size()) >= maxRecords) {
            out.tooMany = true;
            break;
        }
        out.records.push_back(std::move(rec));
    }
    return out;
}

// Tries each candidate on at most the first 65536 characters and 40 records. A candidate scores
// the number of records sharing its most common field count, ignoring one-field records. Example:
// 30 lines of 5 fields split by ';' score 30, while a ',' that also splits "1,50" scatters its
// counts. Ties keep the earlier candidate, and with no multi-field record ';' is returned.
QChar detectCsvSeparator(QStringView text) {
    const QChar candidates[] = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(','),
                                QLatin1Char('|')};
    const QStringView head = text.left(64 * 1024);
    QChar best = candidates[0];
    int bestScore = 0;
    for (QChar sep : candidates) {
        const CsvRecords r = readCsvRecords(head, sep, 40);
        std::map<qsizetype, int> counts;
        for (const CsvRecord& rec : r.records) {
            if (rec.fields.size() > 1) ++counts[rec.fields.size()];
        }
        int score = 0;
        for (const auto& [fields, times] : counts)
            score = std::max(score, times);
        if (score > bestScore) {
            best = sep;
            bestScore = score;
        }
    }
    return best;
}

// A given encoding or separator replaces detection, so a remembered layout reads the file as
// before. The separator is detected on the decoded text.
CsvTable readCsvTable(const QByteArray& bytes, std::optional<TextEncoding> encoding,
                      std::optional<QChar> separator) {
    CsvTable t;
    t.encoding = encoding.value_or(detectTextEncoding(bytes));
    const QString text = decodeStatementText(bytes, t.encoding);
    t.separator = separator.value_or(detectCsvSeparator(text));
    CsvRecords r = readCsvRecords(text, t.separator);
    t.records = std::move(r.records);
    t.tooMany = r.tooMany;
    return t;
}

// ---- the layout ------------------------------------------------------------

QString CsvLayout::toText() const {
    // Writes a version tag and 14 key=value pairs in a fixed order. The separator goes as its
    // UTF-16 code and the two flags as 1 or 0, so fromText can read every field back.
    return QStringLiteral(
               "v1;enc=%1;sep=%2;first=%3;header=%4;columns=%5;date=%6;order=%7;"
               "sum=%8;debit=%9;credit=%10;plus=%11;desc=%12;desc2=%13;cat=%14")
        .arg(static_cast<int>(encoding))
        .arg(separator.unicode())
        .arg(firstRow)
        .arg(header ? 1 : 0)
        .arg(columns)
        .arg(date)
        .arg(static_cast<int>(dateOrder))
        .arg(sum)
        .arg(debit)
        .arg(credit)
        .arg(expensesPositive ? 1 : 0)
        .arg(description)
        .arg(description2)
        .arg(category);
}

// Accepts only "v1" text of exactly 15 parts, each a key=integer with a non-empty key. It needs 14
// distinct keys, so a repeated key is refused. A missing key reads as -1000, which fails every
// range test below except the two flags. Encoding and date order must be 0 to 2, and the separator
// a non-zero UTF-16 code. The first row must not be negative, columns must be 1 to kCsvMaxFields,
// and each column index -1 (unused) or below columns.
std::optional<CsvLayout> CsvLayout::fromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 15 || parts[0] != QStringLiteral("v1")) return std::nullopt;
    std::map<QString, int> v;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf(QLatin1Char('='));
        if (eq <= 0) return std::nullopt;
        bool ok = false;
        const int n = parts[i].mid(eq + 1).toInt(&ok);
        if (!ok) return std::nullopt;
        v[parts[i].left(eq)] = n;
    }
    if (v.size() != 14) return std::nullopt;
    auto get = [&](const char* key) {
        auto it = v.find(QString::fromLatin1(key));
        return it == v.end() ? -1000 : it->second;
    };
    CsvLayout l;
    const int enc = get("enc");
    const int sep = get("sep");
    const int order = get("order");
    if (enc < 0 || enc > 2 || order < 0 || order > 2 || sep <= 0 || sep > 0xFFFF) {
        return std::nullopt;
    }
    l.encoding = static_cast<TextEncoding>(enc);
    l.separator = QChar(static_cast<char16_t>(sep));
    l.firstRow = get("first");
    l.header = get("header") == 1;
    l.columns = get("columns");
    l.date = get("date");
    l.dateOrder = static_cast<DateOrder>(order);
    l.sum = get("sum");
    l.debit = get("debit");
    l.credit = get("credit");
    l.expensesPositive = get("plus") == 1;
    l.description = get("desc");
    l.description2 = get("desc2");
    l.category = get("cat");
    if (l.firstRow < 0 || l.columns < 1 || l.columns > kCsvMaxFields) return std::nullopt;
    for (int c : {l.date, l.sum, l.debit, l.credit, l.description, l.description2, l.category}) {
        if (c < -1 || c >= l.columns) return std::nullopt;
    }
    return l;
}

namespace {

// Per-column counts over the sampled data rows: filled cells, cells read as dates, and cells read
// as sums that are not dates. fraction marks a sum with kopecks or a written comma or point, and
// negative any sum below zero. letters counts cells with a letter, and length sums their
// characters for the average.
struct ColumnStats {
    int filled = 0;
    int dates = 0;
    int sums = 0;  // sums that are not dates
    bool fraction = false;
    bool negative = false;
    int letters = 0;
    qsizetype length = 0;
    QStringList dateSamples;
};

// Index of the first data record; when there is a header, it is the record at firstRow.
int dataStart(const CsvLayout& l) {
    return l.firstRow + (l.header ? 1 : 0);
}

}  // namespace

// Guesses in order: the column count, the first data record and the header, the per-column
// statistics, then the date, sum, description and category columns by title and content. With no
// record of more than one field, the layout keeps only the encoding and separator.
CsvLayout guessCsvLayout(const CsvTable& table) {
    CsvLayout l;
    l.encoding = table.encoding;
    l.separator = table.separator;
    const auto& recs = table.records;
    const int sample = std::min<int>(static_cast<int>(recs.size()), kSampleRecords);

    // The table: the most frequent number of fields, from its first record
    // with a date; a record of as many fields without dates before it is
    // its header.
    std::map<qsizetype, int> counts;
    for (int i = 0; i < sample; ++i) {
        if (recs[i].fields.size() > 1) ++counts[recs[i].fields.size()];
    }
    if (counts.empty()) return l;
    qsizetype columns = 0;
    int most = 0;
    // The map holds field counts in ascending order and ties are taken with >=, so the larger
    // count wins a tie: {2:3, 6:3} gives 6.
    for (const auto& [fields, times] : counts) {
        if (times >= most) {
            columns = fields;
            most = times;
        }
    }
    l.columns = static_cast<int>(columns);
    int firstData = -1;
    for (int i = 0; i < sample && firstData < 0; ++i) {
        if (recs[i].fields.size() != columns) continue;
        for (const QString& f : recs[i].fields) {
            if (looksLikeDate(f)) {
                firstData = i;
                break;
            }
        }
    }
    // With no date anywhere, the first record of that width starts the data; because counts is not
    // empty, one always exists in the sample.
    if (firstData < 0) {
        for (int i = 0; i < sample && firstData < 0; ++i) {
            if (recs[i].fields.size() == columns) firstData = i;
        }
    }
    l.firstRow = firstData;
    // The record just before the data is a header when it has the same width, no date and at least
    // one letter; firstRow then points at it.
    if (firstData > 0) {
        const CsvRecord& before = recs[static_cast<size_t>(firstData - 1)];
        const bool titles = before.fields.size() == columns &&
                            std::none_of(before.fields.begin(), before.fields.end(),
                                         [](const QString& f) { return looksLikeDate(f); }) &&
                            std::any_of(before.fields.begin(), before.fields.end(), hasLetter);
        if (titles) {
            l.header = true;
            l.firstRow = firstData - 1;
        }
    }

    // What the columns hold.
    std::vector<ColumnStats> stats(static_cast<size_t>(columns));
    int rows = 0;
    // Statistics take up to 300 records of the table's width from the data start, also past the
    // first sample, and skip records of other widths.
    for (int i = dataStart(l); i < static_cast<int>(recs.size()) && rows < kSampleRecords; ++i) {
        const CsvRecord& r = recs[static_cast<size_t>(i)];
        if (r.fields.size() != columns) continue;
        ++rows;
        for (qsizetype c = 0; c < columns; ++c) {
            const QString v = r.fields[c].trimmed();
            if (v.isEmpty()) continue;
            ColumnStats& s = stats[static_cast<size_t>(c)];
            ++s.filled;
            s.length += v.size();
            if (hasLetter(v)) ++s.letters;
            // A date cell is not also tried as a sum, so a column of dates does not count as sums.
            if (looksLikeDate(v)) {
                ++s.dates;
                s.dateSamples << v;
                continue;
            }
            const BankSum sum = parseBankSum(v);
            if (sum.money) {
                ++s.sums;
                if (sum.money->raw() < 0) s.negative = true;
                // Example: "1500" gives no fraction, while "1500,00" does even though its value is
                // whole.
                if (sum.money->raw() % Money::kScale != 0 || v.contains(QLatin1Char(',')) ||
                    v.contains(QLatin1Char('.'))) {
                    s.fraction = true;
                }
            }
        }
    }
    QStringList titles;
    for (qsizetype c = 0; c < columns; ++c) {
        titles << (l.header ? folded(recs[static_cast<size_t>(l.firstRow)].fields[c]) : QString());
    }
    // A column whose title says what it holds needs half of its cells of
    // that kind (a bank's total line at the end is no date); one without
    // a title four of five.
    auto share = [&](int c, int ColumnStats::*kind) {
        const ColumnStats& s = stats[static_cast<size_t>(c)];
        if (s.filled == 0) return false;
        return titles[c].isEmpty() ? s.*kind * 5 >= s.filled * 4 : s.*kind * 2 >= s.filled;
    };
    auto datesOk = [&](int c) { return share(c, &ColumnStats::dates); };
    auto sumsOk = [&](int c) { return share(c, &ColumnStats::sums); };
    // Returns the first column, left to right, whose folded title contains one of the words and
    // passes the test, skipping up to two excluded columns. Without a header all titles are empty,
    // so only the fallbacks below can pick a column.
    auto firstTitled = [&](std::initializer_list<const char16_t*> words, auto&& fits,
                           int except1 = -1, int except2 = -1) {
        for (int c = 0; c < columns; ++c) {
            if (c == except1 || c == except2) continue;
            if (containsAny(titles[c], words) && fits(c)) return c;
        }
        return -1;
    };

    // The date: a titled column with dates, the operation's date first.
    l.date = firstTitled({u"дата операц", u"date"}, datesOk);
    if (l.date < 0) l.date = firstTitled({u"дата"}, datesOk);
    // Untitled fallback: the first column with four of five filled cells read as dates.
    for (int c = 0; c < columns && l.date < 0; ++c) {
        const ColumnStats& s = stats[static_cast<size_t>(c)];
        if (s.filled > 0 && s.dates * 5 >= s.filled * 4) l.date = c;
    }
    if (l.date >= 0) {
        // The day/month order is judged from the sampled date texts; day first when they do not
        // decide it.
        l.dateOrder = detectDateOrder(stats[static_cast<size_t>(l.date)].dateSamples)
                          .value_or(DateOrder::DayMonthYear);
    }

    // The sums: money out and in apart, else one signed column.
    auto sumColumn = [&](int c) { return c != l.date && sumsOk(c); };
    auto partColumn = [&](int c) { return c != l.date && sumsOk(c); };
    l.debit =
        firstTitled({u"списан", u"расход", u"дебет", u"debit", u"withdraw", u"снятие"}, partColumn);
    l.credit = firstTitled(
        {u"зачислен", u"поступлен", u"приход", u"кредит", u"credit", u"deposit", u"пополнен"},
        partColumn, l.debit);
    // Separate columns are used only when both a debit and a different credit column are found.
    // Otherwise both reset to -1 and one signed column is sought, never a balance column.
    if (l.debit < 0 || l.credit < 0) {
        l.debit = l.credit = -1;
        auto signedSum = [&](int c) {
            return sumColumn(c) && !containsAny(titles[c], {u"остат", u"баланс", u"balance"});
        };
        l.sum = firstTitled({u"сумма операц"}, signedSum);
        if (l.sum < 0) l.sum = firstTitled({u"сумм", u"amount", u"sum"}, signedSum);
        // Number, MCC and code columns are passed over. Among columns with fractions or signs, the
        // first with negative values is preferred, else the first with fractions. So an untitled
        // "150.00" column loses to a later "-150.00" one.
        if (l.sum < 0) {
            // No title says it: the column of sums with kopecks or signs.
            int best = -1;
            for (int c = 0; c < columns; ++c) {
                if (!signedSum(c) || (l.header && !titles[c].isEmpty() &&
                                      containsAny(titles[c], {u"номер", u"mcc", u"код"}))) {
                    continue;
                }
                const ColumnStats& s = stats[static_cast<size_t>(c)];
                if (!s.fraction && !s.negative) continue;
                if (best < 0 || (s.negative && !stats[static_cast<size_t>(best)].negative))
                    best = c;
            }
            l.sum = best;
        }
    }

    // The description, and a second column to join to it.
    auto textColumn = [&](int c) {
        return c != l.date && c != l.sum && c != l.debit && c != l.credit &&
               stats[static_cast<size_t>(c)].letters > 0;
    };
    l.description =
        firstTitled({u"описан", u"назначен", u"description", u"details", u"детали"}, textColumn);
    const int other = firstTitled({u"получател", u"контрагент", u"плательщик", u"payee",
                                   u"наименован", u"комментар", u"memo", u"примечан"},
                                  textColumn, l.description);
    // A counterparty or memo column becomes the description when no description title is found;
    // otherwise it is joined as description2.
    if (l.description < 0) {
        l.description = other;
    } else {
        l.description2 = other;
    }
    // Last resort: the text column with the longest average filled cell. Strictly longer wins, so
    // a tie keeps the left column.
    if (l.description < 0) {
        qsizetype longest = 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnStats& s = stats[static_cast<size_t>(c)];
            if (!textColumn(c) || s.filled == 0) continue;
            const qsizetype average = s.length / s.filled;
            if (average > longest) {
                longest = average;
                l.description = c;
            }
        }
    }
    // The category column must differ from both description columns.
    l.category = firstTitled({u"категор", u"category"}, textColumn, l.description, l.description2);
    return l;
}

// Describes a file's table for storing with its layout: the separator code, the column count and
// the folded header cells joined by U+001F, or "-" with no usable header. Example: ';' and three
// columns without a header give "59:3:-". Shapes over 200 characters become "sha256:" plus the hex
// SHA-256 of their UTF-8.
QString csvShape(const CsvTable& table, const CsvLayout& layout) {
    QString shape = QStringLiteral("%1:%2:").arg(table.separator.unicode()).arg(layout.columns);
    if (!layout.header || layout.firstRow < 0 ||
        layout.firstRow >= static_cast<int>(table.records.size())) {
        return shape + QLatin1Char('-');
    }
    QStringList words;
    for (const QString& f : table.records[static_cast<size_t>(layout.firstRow)].fields)
        words << folded(f);
    shape += words.join(QChar(0x1F));
    // A header too long to store is known by its digest.
    if (shape.size() > 200) {
        shape = QStringLiteral("sha256:") +
                QString::fromLatin1(
                    QCryptographicHash::hash(shape.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    return shape;
}

// One title per layout column: the header cell simplified, or "Столбец N" counting from 1 when
// there is no header, the cell is empty or the header record is short.
QStringList csvColumnTitles(const CsvTable& table, const CsvLayout& layout) {
    QStringList titles;
    const bool named = layout.header && layout.firstRow >= 0 &&
                       layout.firstRow < static_cast<int>(table.records.size());
    for (int c = 0; c < layout.columns; ++c) {
        QString t;
        if (named) {
            const QStringList& f = table.records[static_cast<size_t>(layout.firstRow)].fields;
            if (c < f.size()) t = f[c].simplified();
        }
        titles << (t.isEmpty() ? QStringLiteral("Столбец %1").arg(c + 1) : t);
    }
    return titles;
}

// Turns every record from the data start into a StatementLine. Rows that cannot be booked stay in
// with an error, so the person sees them; tooMany adds a warning.
Statement csvStatement(const CsvTable& table, const CsvLayout& l) {
    Statement st;
    st.format = StatementFormat::Csv;
    if (table.tooMany) {
        st.warnings << QStringLiteral("В файле больше %1 строк; прочитаны только первые.")
                           .arg(kStatementMaxLines);
    }
    // A negative first row reads from the first record.
    const int start = std::max(0, dataStart(l));
    for (size_t i = static_cast<size_t>(start); i < table.records.size(); ++i) {
        const CsvRecord& r = table.records[i];
        StatementLine line;
        line.line = r.line;
        if (!r.error.isEmpty()) {
            line.error = r.error;
            st.lines.push_back(std::move(line));
            continue;
        }
        // A record of another width, such as a bank's total line, becomes an error line rather
        // than being read by position.
        if (r.fields.size() != l.columns) {
            line.error = QStringLiteral("полей в строке %1, а в таблице %2")
                             .arg(r.fields.size())
                             .arg(l.columns);
            st.lines.push_back(std::move(line));
            continue;
        }
        // Column -1 means unused and gives an empty cell.
        auto cell = [&](int c) { return c >= 0 ? r.fields[c].trimmed() : QString(); };
        if (l.description >= 0) {
            // Trimming the joined text leaves no trailing space when the second column is unused
            // or empty.
            line.description = (cell(l.description).simplified() + QLatin1Char(' ') +
                                cell(l.description2).simplified())
                                   .trimmed();
        }
        line.bankCategory = cell(l.category).simplified();
        const QString dateText = cell(l.date);
        line.date = parseBankDate(dateText, l.dateOrder);
        if (!line.date.isValid()) {
            line.error = dateText.isEmpty()
                             ? QStringLiteral("нет даты")
                             : QStringLiteral("\"%1\" не является датой").arg(dateText);
            st.lines.push_back(std::move(line));
            continue;
        }
        // A signed column is negated when the layout says expenses are written positive, so money
        // out always ends up negative.
        if (l.sum >= 0) {
            const BankSum s = parseBankSum(cell(l.sum));
            if (!s.money) {
                line.error = s.error;
            } else {
                line.sum = l.expensesPositive ? -*s.money : *s.money;
            }
        } else {
            // Empty debit or credit cells count as zero, and both non-zero is an error. A debit is
            // made negative whatever its written sign, so "500" and "-500" both give -500; a
            // credit is taken as written.
            const QString out = cell(l.debit);
            const QString in = cell(l.credit);
            const BankSum d = out.isEmpty() ? BankSum{Money(), {}} : parseBankSum(out);
            const BankSum c = in.isEmpty() ? BankSum{Money(), {}} : parseBankSum(in);
            if (!d.money) {
                line.error = d.error;
            } else if (!c.money) {
                line.error = c.error;
            } else if (!d.money->isZero() && !c.money->isZero()) {
                line.error =
                    QStringLiteral("заполнены и списание (%1), и зачисление (%2)").arg(out, in);
            } else if (!d.money->isZero()) {
                line.sum = d.money->raw() < 0 ? *d.money : -*d.money;
            } else {
                line.sum = *c.money;
            }
        }
        // Reached only with no error yet. A zero sum, including one from two empty cells, cannot
        // be booked.
        if (line.error.isEmpty() && line.sum.isZero())
            line.error = QStringLiteral("сумма равна нулю");
        st.lines.push_back(std::move(line));
    }
    return st;
}

}  // namespace velmara
