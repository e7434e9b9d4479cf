// SPDX-License-Identifier: GPL-3.0-or-later
// What the reports look up for every record they count: its user's name by
// Code, and the orders of records by a code field. The slot of a record's
// group is a CodeSlots (store/code_slots.h), its account's rate an
// AccountRates (funds/account_rates.h), each found in constant time, so that
// a report is one pass over its records however many groups there are.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmara {

class Table;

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
