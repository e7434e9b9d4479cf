// SPDX-License-Identifier: GPL-3.0-or-later
// What the accounts page asks of the rates dialog TfmUpdateVal ("Обновить
// курсы валют") and what it hands back.
//
// The dialog fetches the day's rates itself, remembers the currency chosen
// for the account and the rates shown, and hands back the rate chosen; it
// changes no table: the page sets the account's Kurs (applyRate). A
// cancelled dialog hands back nothing. The member names are the program's
// long-standing names for these values.
#pragma once

#include <QString>

#include "common/money.h"

namespace velmara {

struct UpdateRatesResult {
    Money DlgSum;      // the chosen rate, as shown (four decimals)
    int currency = 1;  // 1 dollar, 2 euro, 3 pound
};

struct UpdateRatesRequest {
    using Result = UpdateRatesResult;
    static constexpr const char* dialogClass = "TfmUpdateVal";

    QString DlgText;  // the account's Code as text; empty: no account
};

}  // namespace velmara
