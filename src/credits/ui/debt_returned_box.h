// SPDX-License-Identifier: GPL-3.0-or-later
// The question of "<вернули долг>": "Вам вернули сумму долга полностью?"
// (caption "Сумма долга") with Yes, No and Cancel. Yes and No are answers;
// Cancel, Esc and the close box leave answer() empty.
#pragma once

#include <QMessageBox>

#include <optional>

#include "credits/credit_requests.h"

namespace velmara {

class TdlgDebtReturned : public QMessageBox {
    Q_OBJECT

  public:
    explicit TdlgDebtReturned(QWidget* parent = nullptr);
    std::optional<DebtReturnedResult> answer() const;
};

}  // namespace velmara
