// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the account choice TfmSelInCount, free of widgets: the
// chosen user's accounts without the ones marked not active, the checks of
// "Выбор" and the result handed back.
//
// Reads the program's tables as last committed and changes none of them;
// the credit or debt operation that asked changes the chosen balance.
#pragma once

#include <QString>

#include <optional>

#include "accounts/account_choice_request.h"
#include "accounts/account_side.h"

namespace velmara {

class AccountMarks;
class Database;

class AccountChoice {
  public:
    // `marks`: the accounts not offered (none: all of the user's).
    AccountChoice(Database& db, const AccountChoiceRequest& request,
                  const AccountMarks* marks = nullptr);

    const AccountChoiceRequest& request() const { return request_; }
    AccountSide& side() { return side_; }

    // "Списание со счета" or "Зачисление на счет".
    QString caption() const;
    // The title of the sum group.
    QString sumTitle() const;

    // The reason not to close, with its caption; empty when taken.
    struct Problem {
        QString text;
        QString caption;
        bool any() const { return !text.isEmpty(); }
    };
    // "Выбор" with the typed sum: a sum is given, the user has a shown
    // account, the sum is a number within the range of money and not below
    // zero. On success the result holds the sum rounded to kopecks (halves
    // away from zero).
    Problem confirm(const QString& sumText, QChar decSep);
    const std::optional<AccountChoiceResult>& result() const { return result_; }

  private:
    AccountChoiceRequest request_;
    AccountSide side_;
    std::optional<AccountChoiceResult> result_;
};

// The checks of a typed sum shared by the account dialogs: "Сумма не
// задана!" for an empty text or "0", the message of the number reading for
// a text that is no number or outside the range, and a refusal of a sum
// below zero; otherwise the sum rounded to kopecks (halves away from zero).
struct TypedSumCheck {
    std::optional<Money> sum;
    QString error;
};
TypedSumCheck checkTypedSum(const QString& sumText, QChar decSep);

}  // namespace velmara
