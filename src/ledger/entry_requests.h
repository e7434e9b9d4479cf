// SPDX-License-Identifier: GPL-3.0-or-later
// What the add and edit flows of the lists ask of the entry dialogs, and
// what the dialogs hand back.
//
// An entry dialog reads its request when it is made and, when the person
// confirms, hands back one whole record (Expense, Income) as the person
// chose it; a cancelled dialog hands back nothing. The dialogs never change
// the program's tables: the flow that asked (ledger/records.h) does, in one
// operation. The member names are the program's long-standing names for
// these values.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "common/money.h"

namespace velmara {

// One expense record as the entry dialog shows and hands it back.
struct Expense {
    int DlgUser = 0;
    Money DlgSum;
    int DlgCount = 0;  // the account the sum is taken off
    int DlgCat = 0;
    int DlgUnCat = 0;  // 0 when the category has no subcategory
    QDate DlgDate;
    QString DlgInfo;
};

// One income record as the entry dialog shows and hands it back.
struct Income {
    int DlgUser = 0;
    Money DlgSum;
    int DlgCount = 0;  // the account the sum is put on
    int DlgInData = 0;
    QDate DlgDate;
    QString DlgInfo;
};

// A credit repayment's expense: the sum, the user (who cannot be changed
// then) and the date are given.
struct RepaymentPrefill {
    QString PrefillSum;
    int PrefillUser = 0;
    QDate PrefillDate;
};

// A record read from a mail message. MailCat names the category (the
// income source for an income); MailUnCat is not used by incomes.
struct MailPrefill {
    QString MailCat;
    QString MailUnCat;
    QString MailSum;
    QString MailInfo;
    QDate MailDate;
};

struct ExpenseEntryResult {
    Expense expense;
    // The category and subcategory confirmed (the credit repayment reads
    // them); a cancel hands back no result at all.
    int LastCatCode = -1;
    int LastUnCatCode = -1;
};

// TfmSelOutData ("Расходы").
struct ExpenseEntryRequest {
    using Result = ExpenseEntryResult;
    static constexpr const char* dialogClass = "TfmSelOutData";

    bool EditMode = false;
    int DlgUser = 1;  // the user the dialog opens for (edit: the record's)
    QString DlgText;  // that user's name, shown in edit mode
    Expense record;   // edit mode: the record as it is stored
    // Add mode only.
    std::optional<RepaymentPrefill> prefill;
    std::optional<MailPrefill> mail;
};

struct IncomeEntryResult {
    Income income;
};

// TfmSelInData ("Поступление").
struct IncomeEntryRequest {
    using Result = IncomeEntryResult;
    static constexpr const char* dialogClass = "TfmSelInData";

    bool EditMode = false;
    int DlgUser = 1;
    QString DlgText;
    Income record;  // edit mode: the record as it is stored
    // Add mode only.
    std::optional<MailPrefill> mail;
};

}  // namespace velmara
