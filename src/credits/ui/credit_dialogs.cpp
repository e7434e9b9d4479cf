// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/ui/credit_dialogs.h"

#include "common/ui/qt_interaction.h"
#include "credits/ui/credit_dialog.h"
#include "credits/ui/debt_returned_box.h"
#include "credits/ui/repayment_dialog.h"

namespace velmara {

void registerCreditDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                           const Formats& formats, const Clock& clock) {
    qt.registerDialog<CreditDialogRequest>(
        [&db, &ui, &formats, &clock](const CreditDialogRequest& r, QWidget* parent) {
            return std::make_unique<TfmAddCredit>(db, ui, formats, clock, r, parent);
        });
    // TfmCreditList gets neither the database nor the clock, only the interaction, the formats and
    // the request itself.
    qt.registerDialog<RepaymentRequest>(
        [&ui, &formats](const RepaymentRequest& r, QWidget* parent) {
            return std::make_unique<TfmCreditList>(ui, formats, r, parent);
        });
    // TdlgDebtReturned takes nothing from its request or from the services, only the parent.
    qt.registerDialog<DebtReturnedRequest>([](const DebtReturnedRequest&, QWidget* parent) {
        return std::make_unique<TdlgDebtReturned>(parent);
    });
}

}  // namespace velmara
