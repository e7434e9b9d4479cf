// SPDX-License-Identifier: GPL-3.0-or-later
// TfmCountOff ("Перевод средств"): the transfer dialog over TransferEntry.
//
// Two sides, each with its own user choice and its own accounts (the ones
// marked not active included; the same account may be chosen on both), the
// sum in the source's unit, and the rate with its question in pInfo. Hands
// back source, target, sum and rate on "Выбор"; changes no table.
#pragma once

#include <QDialog>

#include <optional>
#include <utility>
#include <vector>

#include "accounts/transfer_entry.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmara {

class AccountMarks;

class DataGrid;
class Formats;
class UserInteraction;

class TfmCountOff : public QDialog {
    Q_OBJECT

  public:
    // `marks`: the not-active marks, such accounts drawn in silver.
    TfmCountOff(Database& db, UserInteraction& ui, const TransferRequest& request,
                const Formats& formats, QWidget* parent = nullptr,
                const AccountMarks* marks = nullptr);

    TransferEntry& entry() { return entry_; }
    // What the dialog hands back once closed: nullopt unless "Выбор" took
    // the input.
    const std::optional<TransferResult>& answer() const { return answer_; }

    // "Выбор": a problem is shown and the dialog stays open.
    void confirm();
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void showRateQuestion();

    UserInteraction& ui_;
    const Formats& formats_;
    TransferEntry entry_;
    std::optional<TransferResult> answer_;
    QLabel* pInfo_;
    QLabel* lFromTo_;  // both chosen accounts in words, above the sum
    std::vector<std::pair<int, QString>> users_;
    QLineEdit* eSumm_;
    QLineEdit* eKurs_;
    bool closing_ = false;
};

}  // namespace velmara
