// SPDX-License-Identifier: GPL-3.0-or-later
// Booking a confirmed statement: every included operation becomes an
// expense or income record of the account with its balance moved (through
// the ledger's one writer of records, postRecord), the ids
// of its OFX operations are remembered, and so are the rules the person
// chose and the CSV layout — all in one operation, one atomic commit of at
// most six files (outlist, inlist, counts, impfitid, imprules, impcsv), so
// that the whole statement is booked or nothing is.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ledger/entry_requests.h"
#include "ledger/records.h"
#include "ledger/statement_csv.h"
#include "ledger/statement_preview.h"
#include "ledger/statement_rules.h"

namespace velmara {

class Database;

struct StatementBooking {
    QString fileName;  // named in each record's note
    int account = 0;
    std::vector<PreviewLine> lines;  // the included ones are booked
    std::vector<ImportRule> rules;   // to remember
    // The CSV layout to remember, with the shape of its file.
    std::optional<std::pair<QString, CsvLayout>> csvLayout;
};

struct BookingOutcome {
    int expenses = 0;
    int incomes = 0;
    std::optional<int32_t> lastExpense;  // the Code of the last record of each kind
    std::optional<int32_t> lastIncome;
};

// The note of an imported record: the description and where it came from,
// "ПЯТЕРОЧКА 1234 (Импорт: выписка.csv)", within the width of the field.
QString importNote(const QString& fileName, const QString& description);

// Books the statement in one operation. Throws (StoreError, MoneyRangeError)
// when the commit or a balance fails; nothing is then booked.
BookingOutcome bookStatement(Database& db, const StatementBooking& booking);

}  // namespace velmara
