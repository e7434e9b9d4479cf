// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts' not-active marks as the entry dialogs see them.
//
// The marks and their file "nac.adb" belong to the accounts part
// (accounts/inactive_accounts.h), which stands above the ledger; the ledger
// and the dialogs below it see them only through this interface, handed to
// them by whoever makes the dialogs.
#pragma once

#include <cstdint>
#include <vector>

namespace velmara {

class AccountMarks {
  public:
    // The codes of the accounts marked not active, in the accounts' order.
    virtual std::vector<int32_t> inactiveCodes() const = 0;
    // Whether the account with this code is marked not active.
    virtual bool inactive(int32_t accountCode) const = 0;

  protected:
    ~AccountMarks() = default;
};

}  // namespace velmara
