// SPDX-License-Identifier: GPL-3.0-or-later
// Expense and income records: the add, edit and delete flows of the lists
// "Расход" and "Приход" with their balance changes, the month totals, the
// order by column, finding by note. The rules take the record they work on
// by its Code; which record is current belongs to the list page's view.
//
// Every change of a record goes through its entry dialog (opened through
// the person's interface) and keeps the account's balance right through
// ChangeCountSum: an expense takes its sum off its account, an income puts
// it on; deleting gives it back, changing the sum moves the difference. Each
// flow is one operation: the record and the balance reach the files together
// before the flow returns.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/money.h"
#include "ledger/entry_requests.h"
#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;
struct Options;
class Formats;

enum class Ledger { Expenses, Incomes };

// The list table of a ledger (tbRash or tbInList).
Table& ledgerTable(Database& db, Ledger l);

// The one writer of new expense and income records: gives the record the
// next Code and the entered values (its user among them) and moves its
// account's balance (an expense takes its sum off, an income puts it on),
// within the caller's operation. Every new record of the two lists is made
// here: the lists' add flow, a credit's repayment booked as an expense, a
// statement read from mail. Returns the new record's Code. Throws
// MoneyRangeError when the balance would leave the range of money.
int32_t postRecord(Operation& op, const Expense& expense);
int32_t postRecord(Operation& op, const Income& income);

// Add flow: asks the entry dialog (ExpenseEntryRequest, IncomeEntryRequest)
// in add mode for the current user; on "Выбор" changes the chosen account's
// balance and creates the record with the next Code, in one operation.
// Returns the new record's Code (nullopt when nothing was added); the list
// page makes it current in its own view. With `mail` the dialog opens filled
// in with a statement read from a mail message. `alsoCommit`, when given,
// makes further changes in the same operation, with the new record's Code
// (the mail import marks its statement booked there), so that the record
// and those changes reach the files together or not at all.
std::optional<int32_t> addRecord(Database& db, UserInteraction& ui, QDate today, Ledger l,
                                 const std::optional<MailPrefill>& mail = std::nullopt,
                                 const std::function<void(Operation&, int32_t code)>& alsoCommit = {});

// Edit flow for the record with `code` (without one, e.g. on an empty list,
// it is the add flow, as the list's edit button always was). Opens the
// dialog in edit mode; on "Выбор" moves the balance by the change of the sum
// and writes the record (its user and account stay). Returns the Code of the
// record changed or added.
std::optional<int32_t> editRecord(Database& db, UserInteraction& ui, QDate today, Ledger l,
                                  std::optional<int32_t> code);

// Delete flow for the record with `code`: asks "Удалить запись?" and on Yes
// deletes it, giving its sum back to (taking it off) its account. Without a
// code (an empty list) nothing is deleted.
bool deleteRecord(Database& db, UserInteraction& ui, Ledger l, std::optional<int32_t> code);

// The delete rules of single records, used by the flows above and by the
// deletion of accounts and income sources: the balance of the record's
// account moves back (nothing when the record has no account or the account
// no longer exists); then the record goes.
void deleteExpenseRecord(Operation& op, Row r);
void deleteIncomeRecord(Operation& op, Row r);

// The month total of a list: Σ Summ × rate over the records of the month
// (and of `user` unless `allUsers`), the rate being the Kurs of the record's
// account, or 1 when it is empty, zero or the account is gone; exact, then
// rounded to a whole number, halves to even. Throws MoneyRangeError when the
// total is outside the range of money (the page then shows the message in
// place of the total).
Money monthTotal(Database& db, Ledger l, int month, int year, bool allUsers, int user);

// GetCurMonthRSum / GetCurMonthGSum: the label and the value shown on the
// page for the month chosen there: "Расход за 03.2013 = " and "3050 руб.".
struct MonthTotalText {
    QString label;
    QString value;
};
MonthTotalText GetCurMonthRSum(Database& db, const Options& options, const Formats& formats);
MonthTotalText GetCurMonthGSum(Database& db, const Options& options, const Formats& formats);

// The sort field of a grid column title of the list ("Дата" -> "Date");
// empty for a title that does not reorder.
QString sortFieldForTitle(Ledger l, const QString& title);

// The Code of the first of `rows` (in their order) whose text field begins
// with `text`, ignoring letter case (Cyrillic included); nullopt when none
// does or `text` is empty.
std::optional<int32_t> firstCodeBeginningWith(const Table& t, const std::vector<Row>& rows,
                                              int field, const QString& text);

// Finding by note: the Code of the first record of the shown list (`rows`,
// in the shown order) whose note begins with `text`, any letter case.
std::optional<int32_t> findByNote(const Table& t, const std::vector<Row>& rows, Ledger l,
                                  const QString& text);

// The "Фильтровать" / "По всем" boxes, the month and the year of a list were
// changed: the options follow. Changing the month or year unchecks
// "Фильтровать" (the person checks it again to see the month); it returns
// whether the list's filter changed by that. The page then applies
// listFilterOf (ledger/list_filters.h) to its view.
void setListFilterByMonth(Options& options, Ledger l, bool on);
void setListAllUsers(Options& options, Ledger l, bool on);
bool setListMonth(Options& options, Ledger l, int month, int year);

// "<->" of the income list: its file written now (commit and compaction).
void refreshIncomeList(Database& db);

}  // namespace velmara
