// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Расход" (tsList): the expense records in the grid grdOutData.
#pragma once

#include "ledger/ui/ledger_page.h"

namespace velmara {

class ExpensePage : public LedgerPage {
    Q_OBJECT

  public:
    explicit ExpensePage(const PageServices& s, QWidget* parent = nullptr);
};

}  // namespace velmara
