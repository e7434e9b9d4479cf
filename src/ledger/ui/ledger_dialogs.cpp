// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/ledger_dialogs.h"

#include "common/ui/qt_interaction.h"
#include "ledger/ui/expense_dialog.h"
#include "ledger/ui/import_columns_dialog.h"
#include "ledger/ui/import_preview_dialog.h"
#include "ledger/ui/import_rules_dialog.h"
#include "ledger/ui/income_dialog.h"

namespace velmara {

// Each factory captures references and uses them only when a dialog is built later, which is why
// everything given must outlive the registration. The entry dialogs and the import preview get
// marks to leave out inactive accounts. The column dialog needs only ui, and the new-rules dialog
// only db.
void registerLedgerDialogs(QtInteraction& qt, Database& db, UserInteraction& ui,
                           const Formats& formats, const Clock& clock, const AccountMarks& marks) {
    qt.registerDialog<ExpenseEntryRequest>(
        [&db, &ui, &formats, &clock, &marks](const ExpenseEntryRequest& r, QWidget* parent) {
            return std::make_unique<TfmSelOutData>(db, ui, r, formats, clock, parent, &marks);
        });
    qt.registerDialog<IncomeEntryRequest>(
        [&db, &ui, &formats, &clock, &marks](const IncomeEntryRequest& r, QWidget* parent) {
            return std::make_unique<TfmSelInData>(db, ui, r, formats, clock, parent, &marks);
        });
    // The import of bank statements.
    qt.registerDialog<CsvColumnsRequest>([&ui](const CsvColumnsRequest& r, QWidget* parent) {
        return std::make_unique<TfmImportColumns>(ui, r, parent);
    });
    qt.registerDialog<StatementPreviewRequest>(
        [&db, &ui, &marks](const StatementPreviewRequest& r, QWidget* parent) {
            return std::make_unique<TfmImportPreview>(db, ui, r, parent, &marks);
        });
    qt.registerDialog<RuleProposalRequest>([&db](const RuleProposalRequest& r, QWidget* parent) {
        return std::make_unique<TfmImportNewRules>(db, r, parent);
    });
    qt.registerDialog<ImportRulesRequest>([&db, &ui](const ImportRulesRequest& r, QWidget* parent) {
        return std::make_unique<TfmImportRules>(db, ui, r, parent);
    });
}

}  // namespace velmara
