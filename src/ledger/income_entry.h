// SPDX-License-Identifier: GPL-3.0-or-later
// The logic of the income entry dialog TfmSelInData ("Поступление").
//
// Like the expense entry, with income sources in place of categories, the
// account last used per source in "mem.lst" (without a fall-back to the
// default account), and only the mail import's prefill.
#pragma once

#include "ledger/entry_base.h"
#include "ledger/entry_requests.h"

namespace velmara {

class AccountMarks;

class IncomeEntry : public EntryBase {
  public:
    IncomeEntry(Database& db, const IncomeEntryRequest& request, const Formats& formats,
                QDate today, const AccountMarks* marks = nullptr);

    TableView& sources() { return *sources_; }

    // The source rule (add mode): run whenever the person made another
    // source current; not for the source current at opening, so that the
    // user's default account is proposed first.
    void sourceChanged();
    void sortSourcesByName();
    void sortAccountsByName();

    Problem confirm(const QString& sumText, const QString& info, QDate date);
    void cancel();
    // What the dialog hands back: set by a successful confirm() only.
    const std::optional<IncomeEntryResult>& result() const { return result_; }

  private:
    const IncomeEntryRequest request_;
    std::unique_ptr<TableView> sources_;
    std::optional<IncomeEntryResult> result_;
};

}  // namespace velmara
