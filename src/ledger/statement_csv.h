// SPDX-License-Identifier: GPL-3.0-or-later
// Bank statements in CSV, as Russian banks export them: UTF-8 (with or
// without a byte-order mark), UTF-16 with its mark, or Windows-1251; ";",
// ",", tab or "|" between the fields; fields in double quotes as RFC 4180
// has them (a quote doubled inside, line breaks inside a quoted field); a
// few lines about the account before the table; a header row or none; one
// signed sum column or two columns for money out and money in.
//
// Reading goes in two steps: the file becomes a table of records
// (readCsvTable, which finds the encoding and the separator), then a layout
// says which column holds what (guessCsvLayout proposes one; the person may
// change it, and the program remembers it per shape of file) and
// csvStatement reads the operations by it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "ledger/statement.h"
#include "ledger/statement_values.h"

namespace velmara {

enum class TextEncoding { Utf8, Cp1251, Utf16 };

// The text of a statement file: UTF-16 or UTF-8 after their byte-order
// mark, UTF-8 when the bytes are valid UTF-8, else Windows-1251.
TextEncoding detectTextEncoding(const QByteArray& bytes);
QString decodeStatementText(const QByteArray& bytes, TextEncoding encoding);
QString textEncodingName(TextEncoding e);  // "UTF-8", "Windows-1251", "UTF-16"

// One record of the file: the line it starts on (from 1) and its fields; a
// record that cannot be read has an error instead (a quote never closed, far
// too many fields).
struct CsvRecord {
    int line = 0;
    QStringList fields;
    QString error;
};

// The most fields a record may have.
constexpr int kCsvMaxFields = 256;

struct CsvRecords {
    std::vector<CsvRecord> records;  // empty lines left out
    bool tooMany = false;            // more than `maxRecords`; the rest unread
};
// Reads the records of `text` with `separator` (RFC 4180, lenient about a
// quote inside an unquoted field).
CsvRecords readCsvRecords(QStringView text, QChar separator, int maxRecords = kStatementMaxLines);
// The separator among ";", tab, ",", "|" that splits the first lines into
// the same number of fields most often.
QChar detectCsvSeparator(QStringView text);

struct CsvTable {
    TextEncoding encoding = TextEncoding::Utf8;
    QChar separator = QLatin1Char(';');
    std::vector<CsvRecord> records;
    bool tooMany = false;
};
// The table of a file; the encoding and the separator are found unless given.
CsvTable readCsvTable(const QByteArray& bytes, std::optional<TextEncoding> encoding = std::nullopt,
                      std::optional<QChar> separator = std::nullopt);

// Which column holds what (columns from 0; -1: none).
struct CsvLayout {
    TextEncoding encoding = TextEncoding::Utf8;
    QChar separator = QLatin1Char(';');
    int firstRow = 0;     // the record where the table starts (its header, if any)
    bool header = false;  // that record names the columns
    int columns = 0;      // the fields of a record of the table
    int date = -1;
    DateOrder dateOrder = DateOrder::DayMonthYear;
    int sum = -1;                   // one signed sum, or else
    int debit = -1;                 // money out
    int credit = -1;                // and money in
    bool expensesPositive = false;  // the sum column writes money out without "-"
    int description = -1;
    int description2 = -1;  // a second column joined to the description
    int category = -1;      // the bank's category

    bool complete() const { return date >= 0 && (sum >= 0 || (debit >= 0 && credit >= 0)); }
    // What the program stores; fromText gives nullopt for a text it did not write.
    QString toText() const;
    static std::optional<CsvLayout> fromText(const QString& text);
    friend bool operator==(const CsvLayout&, const CsvLayout&) = default;
};

// A layout for the table from its header's words and its columns' values;
// not complete() when no column looks like dates or none like sums.
CsvLayout guessCsvLayout(const CsvTable& table);
// The shape of the file under a layout: the separator, the number of
// columns and the header's words (any case), by which a layout is
// remembered for the next statement of the same bank.
QString csvShape(const CsvTable& table, const CsvLayout& layout);
// The names of the columns: the header's, or "Столбец N".
QStringList csvColumnTitles(const CsvTable& table, const CsvLayout& layout);
// The operations of the table under a complete layout.
Statement csvStatement(const CsvTable& table, const CsvLayout& layout);

}  // namespace velmara
