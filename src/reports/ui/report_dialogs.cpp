// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/report_dialogs.h"

#include <memory>

#include "common/ui/qt_interaction.h"
#include "reports/ui/month_dialog.h"
#include "reports/ui/report_select_dialog.h"

namespace velmara {

// Registers one factory per report request type with QtInteraction: a ReportSelectRequest opens a
// TfmReportSelect, and a CurMonthRequest opens a TfmCurMonth under the given parent.
void registerReportDialogs(QtInteraction& qt) {
    qt.registerDialog<ReportSelectRequest>([](const ReportSelectRequest& r, QWidget* parent) {
        return std::make_unique<TfmReportSelect>(r, parent);
    });
    qt.registerDialog<CurMonthRequest>([](const CurMonthRequest& r, QWidget* parent) {
        return std::make_unique<TfmCurMonth>(r, parent);
    });
}

}  // namespace velmara
