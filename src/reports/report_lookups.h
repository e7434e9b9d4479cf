// SPDX-License-Identifier: GPL-3.0-or-later
// What the reports look up for every record they count: the slot of its
// group, its account's rate and its user's name, each found by Code in
// constant time, so that a report is one pass over its records however many
// groups there are.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmara {

class Table;

// Code -> a small number (the slot of a group). Codes are looked up in a
// plain array when they are small and dense enough, in a hash otherwise.
class CodeSlots {
  public:
    CodeSlots() = default;
    explicit CodeSlots(const std::vector<int32_t>& codes);
    // The slot of `code` (its place in the list given), -1 when none.
    int slot(int32_t code) const {
        if (dense_) {
            const int64_t i = static_cast<int64_t>(code) - base_;
            return i >= 0 && i < static_cast<int64_t>(array_.size()) ? array_[i] : -1;
        }
        auto it = hash_.constFind(code);
        return it == hash_.constEnd() ? -1 : *it;
    }

  private:
    bool dense_ = true;
    int64_t base_ = 0;
    std::vector<int32_t> array_;
    QHash<int32_t, int> hash_;
};

// The rate of every account as the reports count it: its Kurs, or 1 when
// Kurs is empty or 0. An account that does not exist counts with 1 too.
class AccountRates {
  public:
    explicit AccountRates(const Table& counts);
    // The rate in ten-thousandths.
    int64_t rateOf(std::optional<int32_t> account) const;
    // The same for a stored account field (Table::kEmptyInt when empty).
    int64_t rateOfRaw(int32_t account) const {
        const int i = index_.slot(account);
        return i < 0 ? kUnit : rates_[static_cast<size_t>(i)];
    }

  private:
    static constexpr int64_t kUnit = 10000;  // the rate 1 in ten-thousandths
    CodeSlots index_;
    std::vector<int64_t> rates_;
};

// The users' names by Code.
class UserNames {
  public:
    explicit UserNames(const Table& users);
    // nullopt when there is no user with that code.
    std::optional<QString> nameOf(std::optional<int32_t> user) const;
    QString nameOrEmpty(std::optional<int32_t> user) const {
        return nameOf(user).value_or(QString());
    }

  private:
    QHash<int32_t, QString> names_;
};

// Orders `rows` of `t` by an integer field's value, ascending, ties in their
// given order; empty values first.
void orderRowsBy(const Table& t, std::vector<uint32_t>& rows, int field);
// The live records of a table ordered so.
std::vector<uint32_t> rowsOrderedBy(const Table& t, int field);

}  // namespace velmara
