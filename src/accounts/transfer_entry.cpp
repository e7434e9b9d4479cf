// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/transfer_entry.h"

#include "accounts/account_choice.h"
#include "accounts/transfer.h"
#include "common/money.h"
#include "store/database.h"

namespace velmara {

TransferEntry::TransferEntry(Database& db) : source_(db, {}), target_(db, {}) {
    const auto users = usersByCode(db);
    const int first = users.empty() ? 0 : users.front().first;
    source_.setUser(first);
    target_.setUser(first);
}

QString TransferEntry::rateQuestion() const {
    auto unit = [](const AccountSide& side) {
        const TableView& view = side.view();
        const auto r = view.currentRow();
        return r ? view.table().text(*r, F::Counts::Long) : QString();
    };
    return QStringLiteral("Сколько ") + unit(source_) + QStringLiteral(" стоит один ") +
           unit(target_);
}

TransferEntry::Problem TransferEntry::confirm(const QString& sumText, const QString& rateText,
                                              QChar decSep) {
    const QString error = QStringLiteral("Ошибка");
    const TypedSumCheck sum = checkTypedSum(sumText, decSep);
    // This dialog answers a sum that is no number with its own short
    // message; an empty sum or one out of range is named as everywhere.
    if (!sum.sum && sum.error == notANumberMessage(sumText.trimmed()))
        return {QStringLiteral("Ошибка!"), QStringLiteral("Информация")};
    if (!sum.sum) return {sum.error, error};
    // Without an account on either side money would leave one account and
    // arrive nowhere, or arrive from nowhere.
    const auto from = source_.currentCode();
    if (!from) return {QStringLiteral("Не выбран счет источник!"), error};
    const auto to = target_.currentCode();
    if (!to) return {QStringLiteral("Не выбран счет приемник!"), error};
    const RateReading rate = readTransferRate(rateText, decSep);
    if (!rate) return {rate.error, error};
    try {
        rate.rate->convert(*sum.sum);
    } catch (const MoneyRangeError& e) {
        return {e.message(), error};
    }
    const QString typedRate = rateText.trimmed();
    const bool meansOne = typedRate.isEmpty() || typedRate == QLatin1String("0");
    result_ = TransferResult{*from, *to, *sum.sum, meansOne ? QStringLiteral("1") : typedRate};
    return {};
}

}  // namespace velmara
