// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/dialogs.h"

#include "accounts/ui/account_dialogs.h"
#include "app/session.h"
#include "app/ui/history_dialog.h"
#include "backup/ui/restore_dialog.h"
#include "calculator/ui/calc_dialog.h"
#include "common/ui/qt_interaction.h"
#include "credits/ui/credit_dialogs.h"
#include "ledger/ui/ledger_dialogs.h"
#include "network/ui/network_controls.h"
#include "reports/ui/report_dialogs.h"

namespace velmara {

// Hands each part's register function only the Session members it uses; the history list is
// registered here directly, since its dialog class lives in this folder.
void registerDialogs(QtInteraction& ui, Session& s) {
    registerLedgerDialogs(ui, s.db, s.ui, s.formats, s.clock, s.inactiveAccounts);
    registerCalculatorDialog(ui, s.ui, s.formats);
    registerReportDialogs(ui);
    registerCreditDialogs(ui, s.db, s.ui, s.formats, s.clock);
    registerAccountDialogs(ui, s.db, s.ui, s.formats, s.inactiveAccounts);
    registerNetworkDialogs(ui, s.ui, s.programPath, s.formats, s.network, s.clock);
    registerRestoreDialog(ui);
    // Each HistoryChoiceRequest gets a new TfmHistory, built from the request and parented to the
    // widget the launcher passes in.
    ui.registerDialog<HistoryChoiceRequest>(
        [](const HistoryChoiceRequest& request, QWidget* parent) {
            return std::make_unique<TfmHistory>(request, parent);
        });
}

}  // namespace velmara
