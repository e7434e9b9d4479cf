// SPDX-License-Identifier: GPL-3.0-or-later
// TfmImportPreview ("Импорт выписки"): the operations of a statement before
// anything is written — date, sum, description, kind, proposed category or
// source and status of each — with the account they belong to. The person
// includes and excludes lines (the box of the first column, or the buttons
// for the selected lines), chooses the category of the selected lines
// below the grid, and books ("Записать") or goes back to a CSV file's
// columns ("Столбцы…"). Hands back the lines as the person left them;
// changes no table.
#pragma once

#include <QDialog>

#include <optional>

#include "ledger/statement_preview.h"
#include "ledger/statement_requests.h"

class QComboBox;
class QLabel;
class QTableView;

namespace velmara {

class AccountMarks;

class Database;
class UserInteraction;
class PreviewModel;

class TfmImportPreview : public QDialog {
    Q_OBJECT

  public:
    // `marks`, when given, leaves the accounts marked not active out of the
    // account choice.
    TfmImportPreview(Database& db, UserInteraction& ui, const StatementPreviewRequest& request,
                     QWidget* parent = nullptr, const AccountMarks* marks = nullptr);

    const std::optional<StatementPreviewResult>& answer() const { return answer_; }
    const StatementPreview& preview() const { return preview_; }
    QTableView* grid() const { return grid_; }

    // "Записать": a problem is told and the dialog stays open.
    void confirm();
    void reject() override;

  private:
    std::vector<size_t> selectedLines() const;
    // The choice below the grid follows the current line.
    void showCurrent();
    // The category (subcategory) chosen below the grid goes to the selected
    // lines of the current line's kind.
    void applyTarget(bool subcategoryOnly);
    void includeSelected(bool on);
    void selectWithoutTarget();
    void showSummary();

    Database& db_;
    UserInteraction& ui_;
    StatementPreview preview_;
    std::optional<StatementPreviewResult> answer_;
    PreviewModel* model_;
    QTableView* grid_;
    QComboBox* account_;
    QComboBox* cat_;
    QComboBox* uncat_;
    QLabel* catLabel_;
    QLabel* summary_;
    std::optional<Ledger> shownKind_;
    bool showing_ = false;
};

}  // namespace velmara
