// SPDX-License-Identifier: GPL-3.0-or-later
// What the credit and debt operations ask of the account choice dialog
// TfmSelInCount ("Списание со счета" / "Зачисление на счет"), and what it
// hands back.
//
// The dialog offers the accounts of a user (the user can be changed inside
// it) and a sum to confirm. It changes no balance: the operation that asked
// changes the chosen account itself, in its own commit. A cancelled dialog
// hands back nothing. The member names are the program's long-standing
// names for these values.
#pragma once

#include "common/money.h"

namespace velmara {

struct AccountChoiceResult {
    int DlgUser = 0;   // the user finally chosen in the dialog
    Money DlgSum;      // the sum as finally entered, rounded to kopecks
    int DlgCount = 0;  // the chosen account's Code
};

struct AccountChoiceRequest {
    using Result = AccountChoiceResult;
    static constexpr const char* dialogClass = "TfmSelInCount";

    // true: the money comes onto the account ("Зачисление на счет");
    // false: it is taken off ("Списание со счета").
    bool DlgDeposit = false;
    int DlgUser = 1;  // whose accounts are offered first
    Money DlgSum;     // the proposed sum
};

}  // namespace velmara
