// SPDX-License-Identifier: GPL-3.0-or-later
// Bank statements in CSV: the records, the guessed layout and the
// operations read by it.
//
// Input: the bytes of a file (any encoding the import meets).
// Invariants checked:
//   - reading never crashes, and a record holds at most kCsvMaxFields
//     fields; one that cannot be read holds none and says why;
//   - records start on lines that never go back;
//   - the records written again as CSV, every field quoted, read as the same
//     records;
//   - the layout survives being stored as text;
//   - an operation that can be booked has a date of 1900..2099 and a sum
//     that is not zero and within the range of money; one that cannot has
//     its reason.
#include "fuzz_check.h"
#include "ledger/statement_csv.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const CsvTable table = readCsvTable(bytes);
    int line = 0;
    QString written;
    std::vector<QStringList> readable;
    for (const CsvRecord& r : table.records) {
        FUZZ_CHECK(r.line >= 1 && r.line >= line);
        line = r.line;
        FUZZ_CHECK(r.fields.size() <= kCsvMaxFields);
        if (!r.error.isEmpty()) {
            FUZZ_CHECK(r.fields.isEmpty());
            continue;
        }
        QStringList quoted;
        for (QString f : r.fields)
            quoted << QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                          QLatin1Char('"');
        written += quoted.join(table.separator) + QStringLiteral("\r\n");
        readable.push_back(r.fields);
    }
    const CsvRecords again = readCsvRecords(written, table.separator, kStatementMaxLines + 1);
    FUZZ_CHECK(again.records.size() == readable.size());
    for (size_t i = 0; i < readable.size(); ++i) {
        FUZZ_CHECK_SHOWING(again.records[i].error.isEmpty(), again.records[i].error);
        FUZZ_CHECK(again.records[i].fields == readable[i]);
    }

    const CsvLayout layout = guessCsvLayout(table);
    if (layout.columns >= 1) FUZZ_CHECK(CsvLayout::fromText(layout.toText()) == layout);
    const Statement st = csvStatement(table, layout);
    for (const StatementLine& l : st.lines) {
        if (!l.ok()) continue;
        FUZZ_CHECK(l.date.isValid() && l.date.year() >= 1900 && l.date.year() <= 2099);
        FUZZ_CHECK(!l.sum.isZero() && l.sum.inRange());
    }
    return 0;
}
