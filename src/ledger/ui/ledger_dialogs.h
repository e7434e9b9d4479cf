// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the entry dialogs of the expense and income lists with the
// program's dialogs.
#pragma once

namespace velmara {

class AccountMarks;
class Clock;
class Database;
class Formats;
class QtInteraction;
class UserInteraction;

// TfmSelOutData answers ExpenseEntryRequest, TfmSelInData answers
// IncomeEntryRequest; the dialogs of the statement import answer theirs
// (ledger/statement_requests.h). The dialogs read their choices from `db`,
// show their messages through `ui` and leave out the accounts `marks` marks
// not active.
// Everything given outlives the registration.
void registerLedgerDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                           const Formats& formats, const Clock& clock, const AccountMarks& marks);

}  // namespace velmara
