#include "ledger/balances.h"

#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

void ChangeCountSum(Database& db, int accountCode, Money amount) {
    Table& counts = db.tbCounts();
    auto r = counts.findCode(accountCode);
    if (!r) return;
    const Money now = counts.moneyValue(*r, F::Counts::Sum).value_or(Money());
    counts.setValue(*r, F::Counts::Sum, now + amount);
}

QString entryAccountFilter(const QStringList& naCountList, int user) {
    QString f = QStringLiteral("user=%1").arg(user);
    for (const int32_t code : inactiveAccountCodes(naCountList)) {
        f += QStringLiteral(" and Code<>%1").arg(code);
    }
    return f;
}

}  // namespace velmara
