// SPDX-License-Identifier: GPL-3.0-or-later
// TfmOutHistory ("История переводов"): the lines of the transfer log
// "countout.txt", oldest first, read when the window is made.
#pragma once

#include <QDialog>

#include <optional>

#include "accounts/transfer_request.h"

class QListWidget;

namespace velmara {

class Database;

class TfmOutHistory : public QDialog {
    Q_OBJECT

  public:
    TfmOutHistory(const Database& db, const TransferHistoryRequest& request,
                  QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    // The history hands nothing back; closing it is its only answer.
    std::optional<TransferHistoryRequest::Result> answer() const {
        return TransferHistoryRequest::Result{};
    }

  private:
    QListWidget* list_;
};

}  // namespace velmara
