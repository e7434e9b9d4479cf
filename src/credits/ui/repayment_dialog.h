// SPDX-License-Identifier: GPL-3.0-or-later
// TfmCreditList ("Погашение кредита" / "Погашение долга"): one repayment of
// a credit or a debt, its date and its sum.
//
// Made for one RepaymentRequest and destroyed when closed. It proposes the
// request's date and sum (the label "Это первый взнос!" shows a credit's
// first instalment). "Выбор" (or Enter) hands the sum as typed to
// checkRepaymentForm: a refusal is shown and the dialog stays open;
// otherwise answer() holds the date and the sum. "Отказ", Esc and the close
// box leave answer() empty. The dialog changes no table.
#pragma once

#include <QDialog>

#include <optional>

#include "credits/credit_requests.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace velmara {

class Formats;
class UserInteraction;

class TfmCreditList : public QDialog {
    Q_OBJECT

  public:
    TfmCreditList(UserInteraction& ui, const Formats& formats, const RepaymentRequest& request,
                  QWidget* parent = nullptr);

    const std::optional<RepaymentResult>& answer() const { return answer_; }

    void confirm();
    void reject() override;

  private:
    UserInteraction& ui_;
    const Formats& formats_;
    std::optional<RepaymentResult> answer_;
    QDateEdit* Dd_ = nullptr;
    QLineEdit* eSumDolg_ = nullptr;
    bool closing_ = false;
};

}  // namespace velmara
