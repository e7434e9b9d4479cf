// SPDX-License-Identifier: GPL-3.0-or-later
// TfmImportRules ("Правила импорта"): the rules that propose categories
// for imported operations, listed with the pattern, how it is matched, the
// kind and the category or source; the current rule is changed in the
// fields below the list, "Добавить" and "Удалить" add and delete. Hands
// back the whole list on "Выбор"; changes no table.
//
// TfmImportNewRules ("Запомнить правила"): the categories the person chose
// in an import's preview, offered as rules, each with its pattern to
// change and a box to leave it out.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "ledger/statement_requests.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace velmara {

class Database;
class UserInteraction;

class TfmImportRules : public QDialog {
    Q_OBJECT

  public:
    TfmImportRules(Database& db, UserInteraction& ui, const ImportRulesRequest& request,
                   QWidget* parent = nullptr);

    const std::optional<ImportRulesResult>& answer() const { return answer_; }
    const std::vector<ImportRule>& rules() const { return rules_; }

    void confirm();
    void reject() override;

  private:
    void showRules();
    void showRow(int row);
    void showCurrent();
    // The fields below the list go into the current rule.
    void takeFields();

    Database& db_;
    UserInteraction& ui_;
    std::vector<ImportRule> rules_;
    std::optional<ImportRulesResult> answer_;
    bool showing_ = false;
    QTableWidget* grid_;
    QLineEdit* pattern_;
    QComboBox* match_;
    QComboBox* kind_;
    QComboBox* cat_;
    QComboBox* uncat_;
};

class TfmImportNewRules : public QDialog {
    Q_OBJECT

  public:
    TfmImportNewRules(Database& db, const RuleProposalRequest& request, QWidget* parent = nullptr);

    const std::optional<RuleProposalResult>& answer() const { return answer_; }
    QTableWidget* grid() const { return grid_; }

    void confirm();
    void reject() override;

  private:
    std::vector<ImportRule> proposals_;
    std::optional<RuleProposalResult> answer_;
    QTableWidget* grid_;
};

// "Продукты / <не указано>" or "Зарплата"; "(нет категории)" when the rule's
// target is gone.
QString ruleTargetText(const Database& db, const ImportRule& rule);

}  // namespace velmara
