// SPDX-License-Identifier: GPL-3.0-or-later
// One side of an account dialog: the accounts of one chosen user, as the
// account choice and the two sides of the transfer offer them.
//
// Owns its view of tbCounts. The view shows the accounts of the chosen user
// (without the accounts marked not active, when the side hides them) and
// keeps its own current account, so two sides over the same table never
// move each other. The side reads the program's tables as they were last
// committed and changes none of them.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "store/table_view.h"

namespace velmara {

class Database;

// The users as the dialogs' user choices list them: Code and name, in Code
// order.
std::vector<std::pair<int, QString>> usersByCode(const Database& db);

class AccountSide {
  public:
    // `hidden`: the accounts not offered whoever owns them (the not-active
    // ones of the account choice; none for a transfer).
    AccountSide(Database& db, std::vector<int32_t> hidden);

    TableView& view() { return view_; }
    const TableView& view() const { return view_; }
    Table& accounts() const { return view_.table(); }
    int user() const { return user_; }

    // The user-change rule: the accounts of `user`; the first shown default
    // account current, or the first shown account.
    void setUser(int user);
    // The current account's Code; nullopt when the user has no shown account.
    std::optional<int> currentCode() const;
    // A title of the grid clicked: "Название" by Name, "Сокр." by Long,
    // "Остаток" by Sum descending. The current account stays current.
    void sortByColumn(int column);

  private:
    TableView view_;
    std::vector<int32_t> hidden_;
    int user_ = 0;
};

}  // namespace velmara
