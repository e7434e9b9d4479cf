// SPDX-License-Identifier: GPL-3.0-or-later
// "Импорт выписки…" of the expense and income lists: a bank statement
// chosen by the person (CSV, OFX or QIF) is read, shown in a preview and
// booked as one operation; "Правила импорта…" edits the rules that propose
// the categories.
//
// The way of one import:
//   1. the file is chosen and read; a file that is no statement is refused
//      with the reason and nothing is written;
//   2. a CSV file's columns: the layout remembered for its shape is used,
//      else the guessed one is shown in the columns dialog;
//   3. the preview (StatementPreviewRequest): account, categories,
//      inclusions; it may go back to the columns;
//   4. the categories the person changed are offered as rules
//      (RuleProposalRequest);
//   5. one operation books the included lines with their balances, their
//      OFX ids, the chosen rules and the CSV layout (statement_booking.h);
//   6. the person is told what was booked.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "common/status.h"
#include "ledger/records.h"
#include "ledger/statement_csv.h"
#include "ledger/statement_source.h"

namespace velmara {

class Database;
class UserInteraction;

// Runs the import from the list of `page`. Returns the Code of the last
// record of that list's kind that was booked (the page makes it current),
// nullopt when none was. Failures are told to the person; nothing is then
// written.
std::optional<int32_t> importStatement(Database& db, UserInteraction& ui, Ledger page);

// Imports the file at `path` without asking for it (the rest as above).
std::optional<int32_t> importStatementFile(Database& db, UserInteraction& ui, Ledger page,
                                           const QString& path);

// "Правила импорта…": the rules dialog; what it hands back replaces the
// rules in one operation.
void editImportRules(Database& db, UserInteraction& ui);

// The layout a CSV source is read with when nobody is asked: the one
// remembered for its shape, else the guessed one. Refused when the file has
// no column of dates or of sums.
Status csvLayoutFor(const Database& db, const StatementSource& source, CsvLayout* layout,
                    bool* remembered = nullptr);

// What an import of `source` to `account` would book, as tab-separated
// lines (line, date, sum, kind, category, status, description) and a
// summary, for velmara-cli import-check. Reads only.
Status statementCheckLines(const Database& db, const StatementSource& source, int account,
                           QStringList* lines);

}  // namespace velmara
