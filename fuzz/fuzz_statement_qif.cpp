// SPDX-License-Identifier: GPL-3.0-or-later
// Bank statements in QIF.
//
// Input: the bytes of a file (UTF-8 or Windows-1251).
// Invariants checked:
//   - reading never crashes and reads at most kStatementMaxLines operations,
//     each starting on a later line than the one before;
//   - an operation that can be booked has a date of 1900..2099 and a sum
//     that is not zero and within the range of money; one that cannot has
//     its reason;
//   - the operations that can be booked, written again as QIF, read as the
//     same dates, sums and descriptions.
#include "fuzz_check.h"
#include "ledger/statement_csv.h"
#include "ledger/statement_qif.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const Statement st = readQif(decodeStatementText(bytes, detectTextEncoding(bytes)));
    FUZZ_CHECK(st.lines.size() <= static_cast<size_t>(kStatementMaxLines));
    int line = 0;
    QString written = QStringLiteral("!Type:Bank\r\n");
    std::vector<const StatementLine*> ok;
    for (const StatementLine& l : st.lines) {
        FUZZ_CHECK(l.line > line);
        line = l.line;
        if (!l.ok()) continue;
        FUZZ_CHECK(l.date.isValid() && l.date.year() >= 1900 && l.date.year() <= 2099);
        FUZZ_CHECK(!l.sum.isZero() && l.sum.inRange());
        FUZZ_CHECK(!l.description.contains(QLatin1Char('\n')));
        written += QStringLiteral("D%1\r\nT%2\r\nP%3\r\n^\r\n")
                       .arg(l.date.toString(QStringLiteral("dd.MM.yyyy")),
                            l.sum.toString(QLatin1Char('.')), l.description);
        ok.push_back(&l);
    }
    const Statement again = readQif(written);
    FUZZ_CHECK(again.lines.size() == ok.size());
    for (size_t i = 0; i < ok.size(); ++i) {
        const StatementLine& a = again.lines[i];
        FUZZ_CHECK_SHOWING(a.ok(), a.error);
        FUZZ_CHECK(a.date == ok[i]->date);
        FUZZ_CHECK(a.sum == ok[i]->sum);
        FUZZ_CHECK_SHOWING(a.description == ok[i]->description, a.description);
    }
    return 0;
}
