// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/account_choice.h"

#include "ledger/account_marks.h"
#include "store/database.h"

namespace velmara {

TypedSumCheck checkTypedSum(const QString& sumText, QChar decSep) {
    const QString typed = sumText.trimmed();
    if (typed.isEmpty() || typed == QLatin1String("0")) {
        return {std::nullopt, QStringLiteral("Сумма не задана!")};
    }
    const ParsedSum parsed = parseTypedSum(typed, decSep);
    if (!parsed) return {std::nullopt, parsed.error};
    // A sum in range stays in range when rounded: the bound is whole units.
    const Money money = parsed.money->rounded(2, Money::Rounding::HalfAwayFromZero);
    if (money < Money())
        return {std::nullopt, QStringLiteral("Сумма не может быть отрицательной!")};
    return {money, {}};
}

AccountChoice::AccountChoice(Database& db, const AccountChoiceRequest& request,
                             const AccountMarks* marks)
    : request_(request), side_(db, marks ? marks->inactiveCodes() : std::vector<int32_t>{}) {
    side_.setUser(request.DlgUser);
}

QString AccountChoice::caption() const {
    return request_.DlgDeposit ? QStringLiteral("Зачисление на счет")
                               : QStringLiteral("Списание со счета");
}

QString AccountChoice::sumTitle() const {
    return request_.DlgDeposit ? QStringLiteral("Сумма, которая зачисляется на счет: ")
                               : QStringLiteral("Сумма, которая списывается со счета: ");
}

AccountChoice::Problem AccountChoice::confirm(const QString& sumText, QChar decSep) {
    const QString error = QStringLiteral("Ошибка");
    const QString typed = sumText.trimmed();
    // The order of the checks is the dialog's: first whether a sum is given
    // at all, then whether there is an account to book it on.
    if (typed.isEmpty() || typed == QLatin1String("0")) {
        return {QStringLiteral("Сумма не задана!"), error};
    }
    const auto account = side_.currentCode();
    if (!account) return {QStringLiteral("У этого пользователя нет счетов!"), error};
    const TypedSumCheck sum = checkTypedSum(typed, decSep);
    if (!sum.sum) return {sum.error, error};
    result_ = AccountChoiceResult{side_.user(), *sum.sum, *account};
    return {};
}

}  // namespace velmara
