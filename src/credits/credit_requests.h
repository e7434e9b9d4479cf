// SPDX-License-Identifier: GPL-3.0-or-later
// What the credit page asks of its two dialogs, TfmAddCredit (a credit or a
// debt) and TfmCreditList (one repayment), and what they hand back; and the
// three-way question of a returned loan.
//
// The dialogs read their request when they are made and hand back what the
// person confirmed; a cancelled dialog hands back nothing. They change no
// table: the credit rules (credits/credits.h) do, in one operation each. The
// member names are the program's long-standing names for these values.
#pragma once

#include <QDate>
#include <QString>

#include "common/money.h"

namespace velmara {

// One credit or debt as the credit dialog shows it and hands it back.
struct CreditValues {
    bool CredIsCredit = true;
    QString CredName;
    Money CredSumStart;  // first instalment of a credit
    Money CredMonthSum;  // monthly payment of a credit
    Money CredDolgSum;   // what is still owed on a debt
    int CredMonthCount = 0;
    int CredMonthOut = 0;
    QDate CredDate;       // taken or borrowed
    QDate CredDateStart;  // next payment, or when the debt is due
    QDate CredDateDolg;
    bool CredDisabled = false;
};

struct CreditDialogResult {
    int DlgUser = 0;  // the owner chosen (add mode) or kept (edit mode)
    CreditValues values;
};

// TfmAddCredit ("Кредит/долг").
struct CreditDialogRequest {
    using Result = CreditDialogResult;
    static constexpr const char* dialogClass = "TfmAddCredit";

    bool EditMode = false;
    int DlgUser = 1;      // add mode: the user proposed as the owner
    QString DlgText;      // edit mode: the owner's name, shown instead of the choice
    CreditValues values;  // edit mode: the record as stored
};

struct RepaymentResult {
    QDate PayDate;
    Money PaySum;  // as typed, not rounded to kopecks
};

// TfmCreditList ("Погашение кредита" / "Погашение долга").
struct RepaymentRequest {
    using Result = RepaymentResult;
    static constexpr const char* dialogClass = "TfmCreditList";

    bool PayIsCredit = true;
    QString PayName;
    Money PayDolgSum;  // proposed for a debt
    bool PayFirst = false;
    QDate PayDate;
    Money PaySum;  // proposed for a credit
};

// "Вам вернули сумму долга полностью?" with Yes, No and Cancel: Cancel hands
// back nothing.
struct DebtReturnedResult {
    bool whole = false;  // Yes: all of it came back; No: a part
};
struct DebtReturnedRequest {
    using Result = DebtReturnedResult;
    static constexpr const char* dialogClass = "TdlgDebtReturned";
};

}  // namespace velmara
