// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/account_dialogs.h"

#include "accounts/ui/account_choice_dialog.h"
#include "accounts/ui/transfer_dialog.h"
#include "accounts/ui/transfer_history_dialog.h"
#include "common/ui/qt_interaction.h"

namespace velmara {

// Each registration maps a request type to a factory that builds the dialog on demand. The lambdas
// capture `db`, `ui`, `formats` and `marks` by reference, so these objects must outlive every
// dialog created later, not just this call.
void registerAccountDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                            const Formats& formats, const AccountMarks& marks) {
    qt.registerDialog<TransferRequest>(
        [&db, &ui, &formats, &marks](const TransferRequest& r, QWidget* parent) {
            return std::make_unique<TfmCountOff>(db, ui, r, formats, parent, &marks);
        });
    qt.registerDialog<TransferHistoryRequest>(
        [&db](const TransferHistoryRequest& r, QWidget* parent) {
            return std::make_unique<TfmOutHistory>(db, r, parent);
        });
    qt.registerDialog<AccountChoiceRequest>(
        [&db, &ui, &formats, &marks](const AccountChoiceRequest& r, QWidget* parent) {
            // The marks go in as a pointer, so the choice dialog's grid draws the accounts marked
            // not active in silver.
            return std::make_unique<TfmSelInCount>(db, ui, r, formats, parent, &marks);
        });
}

}  // namespace velmara
