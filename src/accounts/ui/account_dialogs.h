// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the dialogs of the accounts part with the program's dialogs.
#pragma once

namespace velmara {

class AccountMarks;
class Database;
class Formats;
class QtInteraction;
class UserInteraction;

// TfmCountOff answers TransferRequest, TfmOutHistory TransferHistoryRequest,
// TfmSelInCount AccountChoiceRequest. The dialogs read the accounts and users
// of `db`, show their messages and ask the calculator through `ui`.
// Everything given outlives the registration.
void registerAccountDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                            const Formats& formats, const AccountMarks& marks);

}  // namespace velmara
