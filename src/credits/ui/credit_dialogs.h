// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the dialogs of the credit page with the program's dialogs:
// TfmAddCredit answers CreditDialogRequest, TfmCreditList RepaymentRequest,
// TdlgDebtReturned DebtReturnedRequest. Everything given outlives the
// registration.
#pragma once

namespace velmara {

class Clock;
class Database;
class Formats;
class QtInteraction;
class UserInteraction;

void registerCreditDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                           const Formats& formats, const Clock& clock);

}  // namespace velmara
