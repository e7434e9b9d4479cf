// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the transfer dialog TfmCountOff, free of widgets: the two
// sides (each with its own user and its own view of the accounts, the ones
// marked not active included), the rate question and the checks of
// "Выбор".
//
// Reads the program's tables as last committed and changes none of them;
// the transfer rule (transfer.h) applies the result.
#pragma once

#include <QString>

#include <optional>

#include "accounts/account_side.h"
#include "accounts/transfer_request.h"

namespace velmara {

class Database;

class TransferEntry {
  public:
    // Both sides start with the first user (in Code order).
    explicit TransferEntry(Database& db);

    AccountSide& source() { return source_; }
    AccountSide& target() { return target_; }

    // "Сколько " + source Long + " стоит один " + target Long: the text and
    // hint of pInfo.
    QString rateQuestion() const;

    struct Problem {
        QString text;
        QString caption;
        bool any() const { return !text.isEmpty(); }
    };
    // "Выбор" with the typed sum and rate: a sum is given and is a number
    // within the range of money; both sides have an account; the rate is a
    // number above zero (empty or "0" stand for 1, and the result then
    // carries "1"); the converted sum fits the range of money.
    Problem confirm(const QString& sumText, const QString& rateText, QChar decSep);
    const std::optional<TransferResult>& result() const { return result_; }

  private:
    AccountSide source_;
    AccountSide target_;
    std::optional<TransferResult> result_;
};

}  // namespace velmara
