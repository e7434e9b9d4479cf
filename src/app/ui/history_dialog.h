// SPDX-License-Identifier: GPL-3.0-or-later
// The list "История операций" (TfmHistory): every operation kept, newest
// first, with its date and time, what it was and its sum; undone ones are
// marked. "Отменить до выбранной" hands back the chosen entry; the caller
// asks for confirmation and undoes.
#pragma once

#include <QDialog>

#include <optional>

#include "app/history_actions.h"

class QTableWidget;

namespace velmara {

class TfmHistory : public QDialog {
    Q_OBJECT

  public:
    explicit TfmHistory(const HistoryChoiceRequest& request, QWidget* parent = nullptr);
    const std::optional<HistoryChoiceResult>& answer() const { return answer_; }

  private:
    void choose();

    std::vector<HistoryEntry> entries_;
    QTableWidget* grid_ = nullptr;
    std::optional<HistoryChoiceResult> answer_;
};

}  // namespace velmara
