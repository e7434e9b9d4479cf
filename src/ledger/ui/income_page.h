// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Приход" (tsInList): the income records in the grid grdInList.
#pragma once

#include "ledger/ui/ledger_page.h"

namespace velmara {

class IncomePage : public LedgerPage {
    Q_OBJECT

  public:
    explicit IncomePage(const PageServices& s, QWidget* parent = nullptr);
};

}  // namespace velmara
