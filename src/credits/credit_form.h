// SPDX-License-Identifier: GPL-3.0-or-later
// The checks and conversions behind "Выбор" of the two credit dialogs,
// free of widgets: the dialog hands in what its fields hold and gets back
// either the values to hand on or the message to show (the dialog then
// stays open and nothing changes).
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

#include "credits/credit_requests.h"

namespace velmara {

// What the fields of TfmAddCredit hold, as typed.
struct CreditFormInput {
    int user = 0;          // the owner chosen in the list (edit mode: the owner)
    bool isCredit = true;  // rbCredit checked
    QString eRecName;
    QString eSum1;  // first instalment
    QString eSum2;  // monthly payment
    QString eMonthCount;
    QString eSumDolg;
    QDate dDate, crDate;  // page "Кредит"
    QDate Dd, dDolg;      // page "Долг"
    bool cbDisabled = false;
};

struct FormAnswer {
    QString error;    // empty when the input was taken
    QString caption;  // of the message
};

// "Выбор" of TfmAddCredit. A credit needs a monthly payment and a months
// count other than empty or "0" (compared as text), a debt a sum other than
// empty or "0"; every record needs a name. Empty sums count as 0 and an
// empty months count as 1; sums are rounded to kopecks (halves away from
// zero), whichever page they are on. A sum that is no number, is negative or
// leaves the range of money, a months count that is no whole number, and a
// date that does not exist are refused with a message naming them.
struct CreditFormCheck {
    std::optional<CreditDialogResult> result;
    FormAnswer answer;
};
CreditFormCheck checkCreditForm(const CreditFormInput& in, QChar decSep);

// "Выбор" of TfmCreditList: the sum as typed (up to the four decimals money
// keeps, not rounded to kopecks) and the date. An empty sum, one that is no
// number or is negative, and a date that does not exist are refused.
struct RepaymentFormCheck {
    std::optional<RepaymentResult> result;
    FormAnswer answer;
};
RepaymentFormCheck checkRepaymentForm(const QString& sum, QDate date, QChar decSep);

}  // namespace velmara
