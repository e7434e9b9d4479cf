// SPDX-License-Identifier: GPL-3.0-or-later
// What the transfer of the accounts page asks of the transfer dialog
// TfmCountOff ("Перевод средств") and of the history TfmOutHistory
// ("История переводов"), and what they hand back.
//
// The transfer dialog changes no balance: the transfer rule (transfer.h)
// applies the confirmed result in one operation. A cancelled dialog hands
// back nothing. The member names are the program's long-standing names for
// these values.
#pragma once

#include <QString>

#include "common/money.h"

namespace velmara {

struct TransferResult {
    int DlgCountFrom = 0;  // the source account's Code
    int DlgCountTo = 0;    // the target account's Code
    Money DlgTransferSum;  // taken off the source, in its unit, rounded to kopecks
    QString DlgText;       // the rate as typed ("1" when it was left empty)
};

struct TransferRequest {
    using Result = TransferResult;
    static constexpr const char* dialogClass = "TfmCountOff";
};

// The history hands nothing back.
struct TransferHistoryRequest {
    struct Result {};
    static constexpr const char* dialogClass = "TfmOutHistory";
};

}  // namespace velmara
