// SPDX-License-Identifier: GPL-3.0-or-later
// What an import would book, before anything is written: each operation of
// the statement with its kind (money out is an expense, money in an
// income), the category and subcategory or income source proposed for it,
// and its status — new, a probable duplicate of what the lists already
// hold, or an error that keeps it out.
//
// Proposals come from the rules (ledger/statement_rules.h), else from the
// bank's own category when an expense category or income source has that
// name; an expense gets its category's "<не указано>" subcategory unless a
// rule names another. A probable duplicate is an operation whose OFX id was
// booked before on the account, or one for which the account already has a
// record of the same kind and sum within three days; each record stands
// for one operation only, the nearest in date, so that two equal coffees on
// one day are not both taken for the one already typed in.
//
// New operations are included, duplicates and errors are not; the person
// may include a duplicate, exclude anything and choose categories. The
// preview reads the tables and changes none.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "ledger/records.h"
#include "ledger/statement.h"

namespace velmara {

class AccountMarks;
class Database;

enum class LineStatus { New, Duplicate, Error };
// Where the line's category comes from.
enum class TargetSource { None, Rule, BankCategory, Person };

struct PreviewLine {
    StatementLine source;
    Ledger kind = Ledger::Expenses;
    int cat = 0;    // expense category, or income source; 0: none chosen
    int uncat = 0;  // expense subcategory; 0: none
    TargetSource by = TargetSource::None;
    LineStatus status = LineStatus::New;
    QString note;  // the error, or what the line seems to repeat
    bool included = false;
    bool inclusionChosen = false;  // the person included or excluded it
    Money amount() const { return source.sum.raw() < 0 ? -source.sum : source.sum; }
};

// An account an import can go to: one not marked inactive.
struct ImportAccount {
    int code = 0;
    QString name;
    QString unit;  // "Long": the account's currency
    int user = 0;
    QString userName;
};

struct PreviewSummary {
    int expenses = 0;  // included
    int incomes = 0;
    Money expenseTotal;
    Money incomeTotal;
    int duplicates = 0;
    int errors = 0;
    int withoutTarget = 0;  // included without a category or source
};

class StatementPreview {
  public:
    // The statement's lines for `account`, with proposals and statuses.
    StatementPreview(const Database& db, Statement statement, int account);

    // The accounts, by user and then code; with `marks`, those it marks
    // not active are left out.
    static std::vector<ImportAccount> accounts(const Database& db,
                                               const AccountMarks* marks = nullptr);
    // The account proposed for `user`: the default one, else the user's
    // first, else the first of all; 0 when there is none.
    static int proposedAccount(const Database& db, int user);
    // The subcategory an expense of `cat` gets: "<не указано>", else its first.
    static int defaultSubcategory(const Database& db, int cat);

    int account() const { return account_; }
    // Statuses anew for another account; the lines the person has not
    // included or excluded follow their new status.
    void setAccount(int account);

    const std::vector<PreviewLine>& lines() const { return lines_; }
    const QStringList& warnings() const { return warnings_; }

    // An error line stays out.
    void setIncluded(size_t index, bool on);
    // The person's choice for an expense (category, subcategory) or an
    // income (source, uncat ignored).
    void setTarget(size_t index, int cat, int uncat);

    PreviewSummary summary() const;
    // Why the confirmed lines cannot be booked; empty when they can.
    QString problem() const;

  private:
    void markDuplicates();

    const Database& db_;
    int account_ = 0;
    std::vector<PreviewLine> lines_;
    QStringList warnings_;
};

// "Продукты / <не указано>", "Зарплата": the line's category and
// subcategory or source by name; empty when none is chosen.
QString previewTargetText(const Database& db, const PreviewLine& line);
// "новая", "вероятный дубликат: ...", "ошибка: ...".
QString previewStatusText(const PreviewLine& line);

// The summary as the preview and the command line tell it.
QString previewSummaryText(const PreviewSummary& s);

}  // namespace velmara
