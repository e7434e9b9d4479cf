// SPDX-License-Identifier: GPL-3.0-or-later
// TfmReportSelect ("Выбор отчета..."): the seventeen reports as radio
// buttons in their four groups. A click on a button chooses its report at
// once; "Выбор" (or Enter) chooses the marked one, "Расходы за текущий
// месяц" when nothing else was touched; "Отказ" (or Esc) chooses nothing.
#pragma once

#include <QDialog>

#include <optional>

#include "reports/report_requests.h"

class QRadioButton;

namespace velmara {

class TfmReportSelect : public QDialog {
    Q_OBJECT

  public:
    explicit TfmReportSelect(const ReportSelectRequest& request, QWidget* parent = nullptr);

    // "Выбор": the title of the marked button that comes last in the
    // program's order of the buttons.
    void choose();
    const std::optional<ReportSelectResult>& answer() const { return answer_; }

  private:
    std::optional<ReportSelectResult> answer_;
};

}  // namespace velmara
