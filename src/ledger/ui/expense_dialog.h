// SPDX-License-Identifier: GPL-3.0-or-later
// TfmSelOutData: the expense entry dialog ("Расходы (добавление)" or
// "Расходы (редактирование)") over ExpenseEntry.
#pragma once

#include "ledger/entry_requests.h"
#include "ledger/ui/entry_dialog.h"

namespace velmara {

class AccountMarks;

class ExpenseEntry;

class TfmSelOutData : public EntryDialog {
    Q_OBJECT

  public:
    TfmSelOutData(Database& db, UserInteraction& ui, const ExpenseEntryRequest& request,
                  const Formats& formats, const Clock& clock, QWidget* parent = nullptr,
                  const AccountMarks* marks = nullptr);

    // What the dialog hands back once closed: nullopt unless "Выбор" took
    // the input.
    const std::optional<ExpenseEntryResult>& answer() const;

    ExpenseEntry& entry() { return *entry_; }
    QLineEdit* categoryFind() const { return eCatFind_; }
    QLineEdit* subcategoryFind() const { return eUnCatFind_; }
    DataGrid* categoryGrid() const { return categories_; }
    DataGrid* subcategoryGrid() const { return subcategories_; }

  protected:
    Answer confirmModel(const QString& sum, const QString& info, QDate date) override;
    void cancelModel() override;
    void sortAccountsByName() override;
    void firstShown() override;
    bool dialogKey(QObject* watched, int key) override;

  private:
    ExpenseEntry* entry_;
    QLineEdit* eCatFind_;
    QLineEdit* eUnCatFind_;
    DataGrid* categories_;
    DataGrid* subcategories_;
    std::optional<int> shownCategory_;  // the category whose rule ran last
};

}  // namespace velmara
