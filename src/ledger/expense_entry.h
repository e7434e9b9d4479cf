// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the expense entry dialog TfmSelOutData ("Расходы").
//
// Made from its request (add or edit mode, the user, and in edit mode the
// record; in add mode the prefills of a credit repayment or the mail
// import). It keeps its own copies of categories, subcategories, accounts
// and users, proposes per category the account last used with it
// ("memout.lst"), and on confirm checks the input and holds the result.
#pragma once

#include "ledger/entry_base.h"
#include "ledger/entry_requests.h"

namespace velmara {

class AccountMarks;

class ExpenseEntry : public EntryBase {
  public:
    ExpenseEntry(Database& db, const ExpenseEntryRequest& request, const Formats& formats,
                 QDate today, const AccountMarks* marks = nullptr);

    TableView& categories() { return *categories_; }
    TableView& subcategories() { return *subcategories_; }

    // The category rule: run whenever another category became current.
    void categoryChanged();
    // The dialog is being shown (add mode: the rule runs once more).
    void shown();
    // Quick search: the first category (subcategory) whose name begins with
    // the text becomes current; nothing changes when none does. An empty
    // text is the beginning of every name: the first one becomes current.
    void findCategory(const QString& prefix);
    void findSubcategory(const QString& prefix);
    // Title clicks.
    void sortCategoriesByName();
    void sortSubcategoriesByName();
    void sortAccountsByName();

    // "Выбор": checks the input; on success holds the result, remembers the
    // category's account and returns an empty text; otherwise returns the
    // message to show (the dialog stays open).
    Problem confirm(const QString& sumText, const QString& info, QDate date);
    // "Отказ" (also Esc and closing the window): no result.
    void cancel();
    // What the dialog hands back: set by a successful confirm() only.
    const std::optional<ExpenseEntryResult>& result() const { return result_; }

  private:
    void rememberPair();

    const ExpenseEntryRequest request_;
    std::unique_ptr<TableView> categories_;
    std::unique_ptr<TableView> subcategories_;
    int baseCount_ = 0;  // the user's default account at opening, 0 when none
    std::optional<ExpenseEntryResult> result_;
};

}  // namespace velmara
