// SPDX-License-Identifier: GPL-3.0-or-later
// TfmSelInCount ("Списание со счета" / "Зачисление на счет"): the account
// choice of the credit and debt operations over AccountChoice.
//
// Shows the chosen user's accounts without the ones marked not active, the
// current account's default mark and rate, the converted total and the sum;
// hands back user, sum and account on "Выбор". Changes no table.
#pragma once

#include <QDialog>

#include <optional>

#include "accounts/account_choice.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmara {

class AccountMarks;

class DataGrid;
class Formats;
class UserInteraction;

class TfmSelInCount : public QDialog {
    Q_OBJECT

  public:
    TfmSelInCount(Database& db, UserInteraction& ui, const AccountChoiceRequest& request,
                  const Formats& formats, QWidget* parent = nullptr,
                  const AccountMarks* marks = nullptr);

    AccountChoice& choice() { return choice_; }
    // What the dialog hands back once closed: nullopt unless "Выбор" took
    // the input.
    const std::optional<AccountChoiceResult>& answer() const { return answer_; }

    // "Выбор": a problem is shown and the dialog stays open.
    void confirm();
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void showAccount();

    UserInteraction& ui_;
    const Formats& formats_;
    AccountChoice choice_;
    std::optional<AccountChoiceResult> answer_;
    QComboBox* l2_;
    DataGrid* grid_;
    QCheckBox* main_;
    QLineEdit* kurs_;
    QLineEdit* sumOst_;
    QLineEdit* eSumm_;
    bool closing_ = false;
};

}  // namespace velmara
