// The logic of the income entry dialog TfmSelInData ("Поступление").
//
// Like the expense entry, with income sources in place of categories, the
// account last used per source in "mem.lst" (without a fall-back to the
// default account), and only the mail import's prefill.
#pragma once

#include "ledger/entry_base.h"

namespace velmara {

class IncomeEntry : public EntryBase {
  public:
    IncomeEntry(Database& db, DialogValues& dlg, const Formats& formats, QDate today);

    Table& sources() { return *sources_; }

    // The source rule (add mode): run whenever another source became current.
    void sourceChanged();
    void sortSourcesByName();
    void sortAccountsByName();

    Problem confirm(const QString& sumText, const QString& info, QDate date);
    void cancel();

  private:
    std::unique_ptr<Table> sources_;
};

}  // namespace velmara
