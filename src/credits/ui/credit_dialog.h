// SPDX-License-Identifier: GPL-3.0-or-later
// TfmAddCredit ("Кредит/долг"): enters a new credit or debt, or changes one.
//
// Made for one CreditDialogRequest and destroyed when closed. The pages
// "Кредит" and "Долг" of pCredit always follow the radio buttons; in edit
// mode the type and the owner cannot change. "Выбор" (or Enter) hands the
// fields to checkCreditForm: a refusal is shown and the dialog stays open;
// otherwise it closes and answer() holds the values. "Отказ", Esc and the
// close box leave answer() empty. The dialog changes no table.
#pragma once

#include <QDialog>

#include <optional>

#include "credits/credit_requests.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace velmara {

class Clock;
class Database;
class Formats;
class UserInteraction;

class TfmAddCredit : public QDialog {
    Q_OBJECT

  public:
    TfmAddCredit(Database& db, UserInteraction& ui, const Formats& formats, const Clock& clock,
                 const CreditDialogRequest& request, QWidget* parent = nullptr);

    const std::optional<CreditDialogResult>& answer() const { return answer_; }

    void confirm();
    void reject() override;

  private:
    void followType();
    QLineEdit* sumEdit(const QString& name, const QString& text, const QString& hint);

    UserInteraction& ui_;
    const Formats& formats_;
    CreditDialogRequest request_;
    std::optional<CreditDialogResult> answer_;
    QComboBox* l2_ = nullptr;
    QRadioButton* rbCredit_ = nullptr;
    QRadioButton* rbDolg_ = nullptr;
    QLineEdit* eRecName_ = nullptr;
    QTabWidget* pCredit_ = nullptr;
    QLineEdit* eSum1_ = nullptr;
    QLineEdit* eSum2_ = nullptr;
    QLineEdit* eMonthCount_ = nullptr;
    QLineEdit* eSumDolg_ = nullptr;
    QDateEdit* dDate_ = nullptr;
    QDateEdit* crDate_ = nullptr;
    QDateEdit* Dd_ = nullptr;
    QDateEdit* dDolg_ = nullptr;
    QCheckBox* cbDisabled_ = nullptr;
    bool closing_ = false;
};

}  // namespace velmara
