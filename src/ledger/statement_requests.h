// SPDX-License-Identifier: GPL-3.0-or-later
// What the import of a statement asks of its dialogs, and what they hand
// back. The dialogs read the tables they show and change none; the import
// (ledger/statement_import.h) books what they hand back in one operation.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "ledger/statement.h"
#include "ledger/statement_csv.h"
#include "ledger/statement_preview.h"
#include "ledger/statement_rules.h"

namespace velmara {

struct CsvColumnsResult {
    CsvLayout layout;  // complete()
};

// TfmImportColumns ("Столбцы выписки"): which column of a CSV file holds
// what, shown over the file's first rows; the encoding and the separator
// may be changed too.
struct CsvColumnsRequest {
    using Result = CsvColumnsResult;
    static constexpr const char* dialogClass = "TfmImportColumns";

    QString fileName;
    QByteArray bytes;  // the file
    CsvLayout layout;  // proposed: remembered for the file's shape, or guessed
};

struct StatementPreviewResult {
    enum class Action { Book, ChangeColumns };
    Action action = Action::Book;
    int account = 0;
    std::vector<PreviewLine> lines;  // as the person left them
};

// TfmImportPreview ("Импорт выписки"): the operations of the statement
// with their kinds, categories and statuses, the account they belong to;
// the person chooses categories, excludes lines and books, or goes back to
// the columns of a CSV file.
struct StatementPreviewRequest {
    using Result = StatementPreviewResult;
    static constexpr const char* dialogClass = "TfmImportPreview";

    QString fileName;
    Statement statement;
    int account = 0;          // proposed
    bool csvColumns = false;  // the columns can be chosen again
};

struct RuleProposalResult {
    std::vector<ImportRule> chosen;
};

// TfmImportNewRules ("Запомнить правила"): the categories the person chose
// in the preview, offered as rules; each may be taken, changed or left.
struct RuleProposalRequest {
    using Result = RuleProposalResult;
    static constexpr const char* dialogClass = "TfmImportNewRules";

    std::vector<ImportRule> proposals;
    QStringList examples;  // for each, the description it came from
};

struct ImportRulesResult {
    std::vector<ImportRule> rules;  // the whole list as the person left it
};

// TfmImportRules ("Правила импорта"): the stored rules to list, change,
// add and delete.
struct ImportRulesRequest {
    using Result = ImportRulesResult;
    static constexpr const char* dialogClass = "TfmImportRules";
};

}  // namespace velmara
