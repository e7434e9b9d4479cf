// SPDX-License-Identifier: GPL-3.0-or-later
// TfmCurMonth ("Выбор месяца"): a month from the list "Январь" … "Декабрь"
// and a year of 1800..2099, proposed from today as the request says.
#pragma once

#include <QDialog>

#include <optional>

#include "reports/report_requests.h"

class QComboBox;
class QSpinBox;

namespace velmara {

class TfmCurMonth : public QDialog {
    Q_OBJECT

  public:
    explicit TfmCurMonth(const CurMonthRequest& request, QWidget* parent = nullptr);

    // "Выбор": the month shown and the year become the answer.
    void choose();
    const std::optional<CurMonthResult>& answer() const { return answer_; }

  private:
    QComboBox* cbMonth_;
    QSpinBox* seYear_;
    std::optional<CurMonthResult> answer_;
};

}  // namespace velmara
