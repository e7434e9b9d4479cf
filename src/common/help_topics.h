// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the program's help ("help/" beside the program), by the
// number that RunHelp takes: a page N is the file "N.htm". Every section
// of the main window opens its own page from its help button; the debtor
// list opens the part of the credits page about money lent.
#pragma once

namespace velmara::help {

constexpr int Expenses = 1;   // "Расход"
constexpr int Incomes = 2;    // "Приход"
constexpr int Credits = 3;    // "Кредиты/Долги"
constexpr int Accounts = 4;   // "Пользователи/Счета"
constexpr int RefBooks = 5;   // "Справочники"
constexpr int Options = 6;    // "Настройки"
constexpr int Reports = 7;    // "Отчеты"
constexpr int Reminders = 8;  // the reminders of the options page
constexpr int Plan = 11;      // "Планирование"
constexpr int Debtors = 100;  // "3.htm#dolg": the debtor list

}  // namespace velmara::help
