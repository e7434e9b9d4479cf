#include "app/ui/dialogs.h"

#include "app/session.h"
#include "calculator/ui/calc_dialog.h"
#include "common/ui/qt_interaction.h"
#include "ledger/ui/expense_dialog.h"
#include "ledger/ui/income_dialog.h"

namespace velmara {

void registerDialogs(QtInteraction& ui, Session& s) {
    // Each dialog works on the exchange values of the session.
    ui.registerDialog(QStringLiteral("TfmSelOutData"), [&s](QWidget* parent) {
        return std::unique_ptr<QDialog>(
            new TfmSelOutData(s.db, s.ui, s.dlg, s.formats, s.clock, s.ReportRunFlag, parent));
    });
    ui.registerDialog(QStringLiteral("TfmSelInData"), [&s](QWidget* parent) {
        return std::unique_ptr<QDialog>(
            new TfmSelInData(s.db, s.ui, s.dlg, s.formats, s.clock, parent));
    });
    ui.registerDialog(QStringLiteral("TdlgCalc"), [&s](QWidget* parent) {
        return std::unique_ptr<QDialog>(new TdlgCalc(s.dlg, s.formats, s.ui, parent));
    });
}

}  // namespace velmara
