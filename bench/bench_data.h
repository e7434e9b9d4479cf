// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark data: a data folder with a million expense records over ten
// years, 200 categories, 5 users and 20 accounts. Made once per run in a
// temporary folder and shared by every benchmark.
#pragma once

#include <QString>

namespace velmara {
class Table;
}

namespace velmara::bench {

constexpr int kExpenses = 1'000'000;
constexpr int kCategories = 200;
constexpr int kUsers = 5;
constexpr int kAccounts = 20;
constexpr int kFirstYear = 2016;
constexpr int kYears = 10;

// The data folder (ending in '/'), created on first use.
const QString& benchDataPath();

// Fills the expense table `rash` with `count` records spread over the ten
// years (the same for every run).
void fillExpenses(Table& rash, int count);

// Resident memory of this process in bytes.
long residentBytes();

}  // namespace velmara::bench
