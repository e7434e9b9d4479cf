#include "app/ui/dialogs.h"

#include "app/session.h"
#include "calculator/ui/calc_dialog.h"
#include "common/ui/qt_interaction.h"
#include "ledger/ui/ledger_dialogs.h"
#include "reports/ui/report_dialogs.h"

namespace velmara {

void registerDialogs(QtInteraction& ui, Session& s) {
    registerLedgerDialogs(ui, s.db, s.ui, s.formats, s.clock, s.ReportRunFlag);
    registerCalculatorDialog(ui, s.ui, s.formats);
    registerReportDialogs(ui);
}

}  // namespace velmara
