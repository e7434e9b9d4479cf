// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_import.h"

#include <QSet>

#include "common/interaction.h"
#include "ledger/statement_booking.h"
#include "ledger/statement_memory.h"
#include "ledger/statement_requests.h"
#include "ledger/statement_values.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// The caption of every error box this file shows.
const QString kError = QStringLiteral("Ошибка");

// The categories the person chose for included lines, as rules: one per
// pattern and kind, none where the rules already propose that choice.
std::vector<ImportRule> ruleProposals(const Database& db, const std::vector<PreviewLine>& lines,
                                      QStringList* examples) {
    // Rules whose target no longer exists are dropped before matching, so a stale rule cannot hide
    // a proposal for the person's own choice.
    std::vector<ImportRule> rules = importRules(db);
    std::erase_if(rules, [&](const ImportRule& r) { return !ruleTargetExists(db, r); });
    const RuleMatcher matcher(std::move(rules));
    std::vector<ImportRule> out;
    QSet<QString> seen;
    for (const PreviewLine& p : lines) {
        // Only kept lines whose category the person set themselves (not zero) can yield a rule;
        // targets set any other way are skipped.
        if (!p.included || p.by != TargetSource::Person || p.cat == 0) continue;
        const QString pattern = proposedPattern(p.source.description);
        // A description that gives no pattern yields no proposal.
        if (pattern.isEmpty()) continue;
        // The rules already propose this choice when they give the same category and, for expenses
        // only, the same uncat; for incomes the uncat is not compared.
        if (auto r = matcher.match(p.source.description, p.kind);
            r && r->cat == p.cat && (p.kind == Ledger::Incomes || r->uncat == p.uncat)) {
            continue;
        }
        // The key is the kind and the folded pattern, so two lines of one kind whose patterns fold
        // alike give one rule, and the first of them decides its category.
        const QString key = QString::number(static_cast<int>(p.kind)) + QLatin1Char(':') +
                            QString::fromStdString(foldedForRules(pattern));
        if (seen.contains(key)) continue;
        seen.insert(key);
        ImportRule r;
        r.pattern = pattern;
        r.match = RuleMatch::Contains;
        r.kind = p.kind;
        r.cat = p.cat;
        // The uncat is kept for expenses only; income rules get 0.
        r.uncat = p.kind == Ledger::Expenses ? p.uncat : 0;
        // Each rule is pushed together with its line's description, so `examples` stays aligned
        // index by index with the returned rules.
        out.push_back(r);
        *examples << p.source.description;
    }
    return out;
}

// Rereads the file with the layout's encoding and separator instead of detected ones, then reads
// the operations; `table` is filled even when no operation comes out and the file is refused.
Status readCsv(const StatementSource& source, const CsvLayout& layout, CsvTable* table,
               Statement* st) {
    *table = readCsvTable(source.bytes, layout.encoding, layout.separator);
    *st = csvStatement(*table, layout);
    if (st->lines.empty()) {
        return Status::error(
            statementRefusal(source.fileName, QStringLiteral("в ней нет ни одной операции")));
    }
    return Status::ok();
}

}  // namespace

Status csvLayoutFor(const Database& db, const StatementSource& source, CsvLayout* layout,
                    bool* remembered) {
    // Reset first so it reads false on every refusal; the pointer may be null.
    if (remembered) *remembered = false;
    // The guess may still lack a sum column: only a table without a date column or with fewer than
    // two columns is refused, and the caller checks complete() or asks the person.
    const CsvTable table = readCsvTable(source.bytes);
    const CsvLayout guess = guessCsvLayout(table);
    if (guess.columns < 2 || guess.date < 0) {
        return Status::error(statementRefusal(
            source.fileName, QStringLiteral("файл не похож на выписку банка: в нем нет таблицы "
                                            "со столбцом дат (ожидались CSV, OFX или QIF)")));
    }
    *layout = guess;
    // The remembered layout is looked up by the shape under the guess and taken only when its
    // column count matches this file's.
    if (auto known = rememberedCsvLayout(db, csvShape(table, guess));
        known && known->columns == guess.columns) {
        // The columns as remembered; where the table starts, as this file has it.
        *layout = *known;
        layout->firstRow = guess.firstRow;
        layout->header = guess.header;
        if (remembered) *remembered = true;
    }
    return Status::ok();
}

std::optional<int32_t> importStatement(Database& db, UserInteraction& ui, Ledger page) {
    const auto path = ui.openFileName(
        QStringLiteral("Импорт выписки"),
        QStringLiteral("Выписки банка (*.csv *.txt *.ofx *.qfx *.qif);;Все файлы (*)"));
    // A cancelled dialog or an empty path ends the import with no message.
    if (!path || path->isEmpty()) return std::nullopt;
    return importStatementFile(db, ui, page, *path);
}

std::optional<int32_t> importStatementFile(Database& db, UserInteraction& ui, Ledger page,
                                           const QString& path) {
    // Every refusal shows its text as an error and ends the import with nullopt.
    auto fail = [&](const QString& text) {
        ui.message(text, kError, MessageKind::Error);
        return std::nullopt;
    };
    StatementSource source;
    if (Status s = readStatementSource(path, &source); !s) return fail(s.message());
    const bool csv = source.format == StatementFormat::Csv;

    Statement statement;
    CsvTable table;
    CsvLayout layout;
    // The dialog starts from the current layout; `layout` changes only when the person confirms a
    // complete one, so a cancel keeps the previous layout.
    auto askColumns = [&]() -> bool {
        CsvColumnsRequest req{source.fileName, source.bytes, layout};
        const auto r = ui.run(req);
        if (!r || !r->layout.complete()) return false;
        layout = r->layout;
        return true;
    };
    if (csv) {
        bool remembered = false;
        if (Status s = csvLayoutFor(db, source, &layout, &remembered); !s) return fail(s.message());
        // A remembered layout skips the column dialog; cancelling that dialog ends the import
        // silently.
        if (!remembered && !askColumns()) return std::nullopt;
        if (Status s = readCsv(source, layout, &table, &statement); !s) return fail(s.message());
    } else if (Status s = readStatement(source, &statement); !s) {
        return fail(s.message());
    }

    int account = StatementPreview::proposedAccount(db, currentUserCode(db));
    // A proposed account of 0 means there is none to book into.
    if (account == 0) {
        return fail(
            QStringLiteral("Нет ни одного действующего счета, к которому можно отнести "
                           "выписку. Ничего не записано."));
    }
    std::optional<StatementPreviewResult> preview;
    // The preview repeats while the person asks to change the columns of a CSV file; the account
    // chosen in one round is offered in the next.
    for (;;) {
        preview = ui.run(StatementPreviewRequest{source.fileName, statement, account, csv});
        if (!preview) return std::nullopt;
        account = preview->account;
        // For a non-CSV file a request to change the columns ends the loop like a confirmation.
        if (preview->action != StatementPreviewResult::Action::ChangeColumns || !csv) break;
        // A cancelled column dialog shows the same statement again; a reread that finds no
        // operations ends the import.
        if (askColumns()) {
            if (Status s = readCsv(source, layout, &table, &statement); !s)
                return fail(s.message());
        }
    }

    StatementBooking booking;
    booking.fileName = source.fileName;
    booking.account = account;
    booking.lines = std::move(preview->lines);
    QStringList examples;
    std::vector<ImportRule> proposals = ruleProposals(db, booking.lines, &examples);
    if (!proposals.empty()) {
        // Cancelling the proposals leaves `booking.rules` empty, and booking still goes on.
        if (auto chosen = ui.run(RuleProposalRequest{std::move(proposals), examples})) {
            booking.rules = std::move(chosen->chosen);
        }
    }
    // The final layout goes with the booking keyed by its shape, the key csvLayoutFor looks up for
    // the next file.
    if (csv) booking.csvLayout = std::make_pair(csvShape(table, layout), layout);
    BookingOutcome outcome;
    // An Error from booking is shown with the file name, and the import ends with nullopt.
    try {
        outcome = bookStatement(db, booking);
    } catch (const Error& e) {
        return fail(
            QStringLiteral("Выписка \"%1\" не записана: %2").arg(source.fileName, e.message()));
    }
    ui.message(
        QStringLiteral("Из выписки \"%1\" записано операций: %2 (расходов: %3, доходов: %4).")
            .arg(source.fileName)
            .arg(outcome.expenses + outcome.incomes)
            .arg(outcome.expenses)
            .arg(outcome.incomes),
        QStringLiteral("Информация"), MessageKind::Information);
    // The returned code is the one for the page the import was started from.
    return page == Ledger::Expenses ? outcome.lastExpense : outcome.lastIncome;
}

void editImportRules(Database& db, UserInteraction& ui) {
    // A cancelled rules dialog changes nothing.
    const auto r = ui.run(ImportRulesRequest{});
    if (!r) return;
    try {
        // The whole rule list is replaced inside one operation and committed only after the
        // replacement succeeds; an Error before the commit only shows a message.
        Database::Operation op(db);
        op.describe(QStringLiteral("правила импорта выписок"));
        replaceImportRules(op, r->rules);
        op.commit();
    } catch (const Error& e) {
        ui.message(QStringLiteral("Правила импорта не сохранены: %1").arg(e.message()), kError,
                   MessageKind::Error);
    }
}

// Builds a text report of how a file would import, with no dialogs; so a CSV whose guessed layout
// is incomplete is refused here instead of asking for columns, and a remembered layout is still
// used.
Status statementCheckLines(const Database& db, const StatementSource& source, int account,
                           QStringList* lines) {
    Statement statement;
    if (source.format == StatementFormat::Csv) {
        CsvLayout layout;
        if (Status s = csvLayoutFor(db, source, &layout); !s) return s;
        if (!layout.complete()) {
            return Status::error(statementRefusal(
                source.fileName, QStringLiteral("не удалось понять, в каких столбцах дата и сумма; "
                                                "укажите их при импорте в программе")));
        }
        CsvTable table;
        if (Status s = readCsv(source, layout, &table, &statement); !s) return s;
        *lines << QStringLiteral("Файл: %1 (CSV, %2, разделитель \"%3\")")
                      .arg(source.fileName, textEncodingName(layout.encoding),
                           layout.separator == QLatin1Char('\t') ? QStringLiteral("\\t")
                                                                 : QString(layout.separator));
    } else {
        if (Status s = readStatement(source, &statement); !s) return s;
        *lines << QStringLiteral("Файл: %1 (%2)")
                      .arg(source.fileName, statementFormatName(source.format));
    }
    const StatementPreview preview(db, statement, account);
    // The account line appears only when `account` is among the listed accounts.
    for (const ImportAccount& a : StatementPreview::accounts(db)) {
        if (a.code == account) {
            *lines << QStringLiteral("Счет: %1 (%2)").arg(a.name, a.userName);
        }
    }
    for (const QString& w : preview.warnings())
        *lines << QStringLiteral("Внимание: ") + w;
    *lines << QStringLiteral("Строка\tДата\tСумма\tВид\tКатегория\tСостояние\tОписание");
    // One tab-separated row per preview line, under the header just written, with the file line
    // number first.
    for (const PreviewLine& p : preview.lines()) {
        // For a line in error the date, sum and kind fields are left empty, while its target,
        // status and description are still written.
        const bool error = p.status == LineStatus::Error;
        *lines << QStringList{QString::number(p.source.line),
                              error ? QString() : statementDateText(p.source.date),
                              error ? QString() : statementSumText(p.source.sum),
                              error ? QString()
                                    : (p.kind == Ledger::Expenses ? QStringLiteral("расход")
                                                                  : QStringLiteral("доход")),
                              previewTargetText(db, p),
                              previewStatusText(p),
                              p.source.description}
                      .join(QLatin1Char('\t'));
    }
    *lines << previewSummaryText(preview.summary());
    return Status::ok();
}

}  // namespace velmara
