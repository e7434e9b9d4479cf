// SPDX-License-Identifier: GPL-3.0-or-later
// TfmImportColumns ("Столбцы выписки"): which column of a CSV statement
// holds the date, the sum (or money out and money in apart), the
// description and the bank's category, shown over the first rows of the
// table; the encoding, the separator and where the table starts may be
// changed too. Hands back the layout on "Выбор"; changes no table.
#pragma once

#include <QDialog>

#include <optional>

#include "ledger/statement_requests.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace velmara {

class UserInteraction;

class TfmImportColumns : public QDialog {
    Q_OBJECT

  public:
    TfmImportColumns(UserInteraction& ui, const CsvColumnsRequest& request,
                     QWidget* parent = nullptr);

    const std::optional<CsvColumnsResult>& answer() const { return answer_; }
    // The layout the controls show now.
    CsvLayout layout() const;

    void confirm();
    void reject() override;

  private:
    // The file read anew with the chosen encoding and separator.
    void reread();
    // The columns' choices and the sample rows for the layout.
    void showLayout(const CsvLayout& l);
    void showSample();

    UserInteraction& ui_;
    QByteArray bytes_;
    CsvTable table_;
    CsvLayout layout_;
    std::optional<CsvColumnsResult> answer_;
    bool showing_ = false;
    bool apart_ = false;  // money out and in in columns of their own
    QComboBox* encoding_;
    QComboBox* separator_;
    QSpinBox* firstRow_;
    QCheckBox* header_;
    QComboBox* date_;
    QComboBox* dateOrder_;
    QComboBox* sumMode_;
    QComboBox* sum_;
    QComboBox* debit_;
    QComboBox* credit_;
    QCheckBox* positive_;
    QComboBox* description_;
    QComboBox* description2_;
    QComboBox* category_;
    QTableWidget* sample_;
};

}  // namespace velmara
