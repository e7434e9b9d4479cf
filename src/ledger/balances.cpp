// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/balances.h"

#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

void ChangeCountSum(Operation& op, int accountCode, Money amount) {
    Table& counts = op.db().tbCounts();
    auto r = counts.findCode(accountCode);
    if (!r) return;
    const Money now = counts.moneyValue(*r, F::Counts::Sum).value_or(Money());
    // checkedAdd gives nullopt when the sum would leave the range of money. The throw comes before
    // setValue, so the stored balance is never touched.
    const auto next = Money::checkedAdd(now, amount);
    if (!next) {
        throw MoneyRangeError(
            QStringLiteral("Остаток счета \"%1\" вышел бы за пределы допустимого диапазона "
                           "(по модулю не более %2). Операция не выполнена.")
                .arg(counts.text(*r, F::Counts::Name), moneyBoundText()));
    }
    counts.setValue(op, *r, F::Counts::Sum, *next);
}

QString entryAccountFilter(const std::vector<int32_t>& inactive, int user) {
    // For user 2 with inactive {4, 7} the filter is "user=2 and Code<>4 and Code<>7". An empty
    // list leaves just "user=2".
    QString f = QStringLiteral("user=%1").arg(user);
    for (const int32_t code : inactive) {
        f += QStringLiteral(" and Code<>%1").arg(code);
    }
    return f;
}

}  // namespace velmara
