// SPDX-License-Identifier: GPL-3.0-or-later
// TfmSelInData: the income entry dialog ("Поступление (добавление)" or
// "Поступление (редактирование)") over IncomeEntry.
#pragma once

#include "ledger/entry_requests.h"
#include "ledger/ui/entry_dialog.h"

namespace velmara {

class AccountMarks;

class IncomeEntry;

class TfmSelInData : public EntryDialog {
    Q_OBJECT

  public:
    TfmSelInData(Database& db, UserInteraction& ui, const IncomeEntryRequest& request,
                 const Formats& formats, const Clock& clock, QWidget* parent = nullptr,
                 const AccountMarks* marks = nullptr);

    // What the dialog hands back once closed: nullopt unless "Выбор" took
    // the input.
    const std::optional<IncomeEntryResult>& answer() const;

    IncomeEntry& entry() { return *entry_; }
    DataGrid* sourceGrid() const { return sources_; }

  protected:
    Answer confirmModel(const QString& sum, const QString& info, QDate date) override;
    void cancelModel() override;
    void sortAccountsByName() override;
    void firstShown() override;

  private:
    IncomeEntry* entry_;
    DataGrid* sources_;
    std::optional<int> shownSource_;  // the source whose rule ran last
};

}  // namespace velmara
