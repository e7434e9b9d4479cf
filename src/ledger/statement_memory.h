// SPDX-License-Identifier: GPL-3.0-or-later
// What the import remembers besides the rules: the ids (OFX FITID) of the
// operations booked from statements, per account, in tbImpFitId
// ("impfitid.adb"), and the column layouts of CSV files, per shape of file,
// in tbImpCsv ("impcsv.adb"). Both are written in the operation that books
// the statement, so that a crash leaves the records and their ids both or
// neither.
#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include "ledger/records.h"
#include "ledger/statement_csv.h"
#include "store/schema.h"

namespace velmara {

class Database;
class Operation;

// The ids of the operations booked on the account.
QSet<QString> bookedFitIds(const Database& db, int account);

// Within the caller's operation: the operation `fitId` of the account was
// booked as the record `recordCode` of kind `kind`, of `date`.
void rememberFitId(Operation& op, int account, const QString& fitId, Ledger kind,
                   int32_t recordCode, QDate date);

// The layout remembered for a shape of file; nullopt when none is (or what
// is stored is not a layout the program wrote).
std::optional<CsvLayout> rememberedCsvLayout(const Database& db, const QString& shape);
// Within the caller's operation: the layout for the shape, replacing an
// earlier one.
void rememberCsvLayout(Operation& op, const QString& shape, const CsvLayout& layout);

}  // namespace velmara
