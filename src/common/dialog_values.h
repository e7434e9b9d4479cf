// The values through which the main window and its dialogs talk.
//
// One object of this type exists for the whole run; main() creates it and
// hands it to the main window, which passes it to every dialog it opens.
// Before opening a dialog the caller fills the inputs and clears DlgOK; a
// dialog reads its inputs when it is created and, when the user confirms,
// writes its outputs and raises DlgOK. The member names are the program's
// long-standing names for these values.
#pragma once

#include <QDate>
#include <QString>

#include "common/money.h"

namespace velmara {

struct DialogValues {
    // Common values of the entry dialogs.
    bool DlgOK = false;
    bool EditMode = false;
    int DlgUser = 1;
    QString DlgText;
    Money DlgSum;
    QDate DlgDate;
    QString DlgInfo;
    int DlgCount = 0;
    int DlgCat = 0;
    int DlgUnCat = 0;
    int DlgInData = 0;

    // Transfers and the account choice.
    int DlgCountFrom = 0;
    int DlgCountTo = 0;
    Money DlgTransferSum;
    bool DlgDeposit = false;

    // The category and subcategory last confirmed in the expense dialog
    // (both -1 after a cancel); read by the credit repayment.
    int LastCatCode = -1;
    int LastUnCatCode = -1;

    // Prefill of the expense dialog by a credit repayment.
    QString PrefillSum;
    int PrefillUser = 0;
    QDate PrefillDate;

    // Prefill of the entry dialogs by the mail import.
    bool MailPrefill = false;
    QString MailCat;
    QString MailUnCat;
    QString MailSum;
    QString MailInfo;
    QDate MailDate;

    // Credit and debt dialog.
    bool CredIsCredit = true;
    QString CredName;
    Money CredSumStart;
    Money CredMonthSum;
    Money CredDolgSum;
    int CredMonthCount = 0;
    int CredMonthOut = 0;
    QDate CredDate;
    QDate CredDateStart;
    QDate CredDateDolg;
    bool CredDisabled = false;

    // Repayment dialog.
    bool PayIsCredit = true;
    QString PayName;
    Money PayDolgSum;
    QDate PayDate;
    Money PaySum;
    bool PayFirst = false;

    // Reports.
    QString DlgReportTitle;
    QString ReportMonth;
    QString ReportYear;
    int JampCode = -1;
};

}  // namespace velmara
