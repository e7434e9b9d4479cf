// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_preview.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "ledger/statement_memory.h"
#include "ledger/statement_rules.h"
#include "ledger/statement_values.h"
#include "ledger/account_marks.h"
#include "store/database.h"

namespace velmara {

namespace {

// How far apart in days a record and an operation may be and still be taken
// for one another.
constexpr int kDuplicateDays = 3;

// The code of the record of `table` whose name is `name` (rules' folding).
int codeByName(const Table& table, int nameField, const QString& name) {
    // An empty name gives 0, which means no match. Names are compared after the rules' folding.
    // When several rows match, the smallest code, read from field 0, wins.
    if (name.isEmpty()) return 0;
    const std::string wanted = foldedForRules(name);
    int found = 0;
    for (Row r : table.allRows()) {
        if (foldedForRules(table.text(r, nameField)) == wanted) {
            const int code = table.intOr(r, 0, 0);
            if (found == 0 || code < found) found = code;
        }
    }
    return found;
}

}  // namespace

std::vector<ImportAccount> StatementPreview::accounts(const Database& db,
                                                     const AccountMarks* marks) {
    const Table& counts = db.table(TableId::Counts);
    const Table& users = db.table(TableId::Users);
    std::vector<ImportAccount> out;
    // Rows with code 0 are skipped, and so are accounts that `marks` says are inactive (all are
    // kept without marks). The result is sorted by user and then by code.
    for (Row r : counts.allRows()) {
        ImportAccount a;
        a.code = counts.intOr(r, F::Counts::Code, 0);
        if (a.code == 0 || (marks && marks->inactive(a.code))) continue;
        a.name = counts.text(r, F::Counts::Name);
        a.unit = counts.text(r, F::Counts::Long);
        a.user = counts.intOr(r, F::Counts::User, 0);
        if (auto u = users.findCode(a.user)) a.userName = users.text(*u, F::Users::Name);
        out.push_back(std::move(a));
    }
    std::sort(out.begin(), out.end(), [](const ImportAccount& a, const ImportAccount& b) {
        return a.user != b.user ? a.user < b.user : a.code < b.code;
    });
    return out;
}

// Choice: the user's main account, else the user's first account by code, else the first account
// of anyone, else 0. This list is built without marks, so inactive accounts can be proposed.
int StatementPreview::proposedAccount(const Database& db, int user) {
    const std::vector<ImportAccount> all = accounts(db);
    const Table& counts = db.table(TableId::Counts);
    int first = 0;
    for (const ImportAccount& a : all) {
        if (a.user != user) continue;
        if (first == 0) first = a.code;
        if (auto r = counts.findCode(a.code); r && counts.boolean(*r, F::Counts::Main)) {
            return a.code;
        }
    }
    if (first) return first;
    return all.empty() ? 0 : all.front().code;
}

// A subcategory named "<не указано>" is preferred; otherwise the first in row order is used, and 0
// when the category has none.
int StatementPreview::defaultSubcategory(const Database& db, int cat) {
    const Table& u = db.table(TableId::UnCat);
    int first = 0;
    for (Row r : u.rowsWhere(F::UnCat::Cat, Value(cat))) {
        const int code = u.intOr(r, F::UnCat::Code, 0);
        if (u.text(r, F::UnCat::Name) == QStringLiteral("<не указано>")) return code;
        if (first == 0) first = code;
    }
    return first;
}

StatementPreview::StatementPreview(const Database& db, Statement statement, int account)
    : db_(db), account_(account), warnings_(statement.warnings) {
    int damaged = 0;
    // Rules the program did not write are only counted and warned about. Rules whose category or
    // source no longer exists are dropped before matching.
    std::vector<ImportRule> rules = importRules(db, &damaged);
    if (damaged > 0) {
        warnings_ << QStringLiteral(
                         "Записей правил импорта, которые программа не писала (файл \"%1\"), "
                         "%2; они не применяются.")
                         .arg(schemaOf(TableId::ImpRule).fileName)
                         .arg(damaged);
    }
    std::erase_if(rules, [&](const ImportRule& r) { return !ruleTargetExists(db, r); });
    const RuleMatcher matcher(std::move(rules));
    // Caches each bank category's lookup, including a 0 result, so each distinct name scans the
    // table only once.
    QHash<QString, int> categories, sources;  // the bank's category -> ours
    lines_.reserve(statement.lines.size());
    for (StatementLine& s : statement.lines) {
        PreviewLine p;
        // A negative sum makes an expense; zero or positive makes an income.
        p.kind = s.sum.raw() < 0 ? Ledger::Expenses : Ledger::Incomes;
        // Precedence: a reading error, then a matching rule, then the bank's category. Otherwise
        // the line stays without a target (cat 0).
        if (!s.ok()) {
            p.status = LineStatus::Error;
            p.note = s.error;
        } else if (auto rule = matcher.match(s.description, p.kind)) {
            p.cat = rule->cat;
            // Incomes never carry a subcategory. An expense rule without one falls back to the
            // category's default subcategory.
            p.uncat = p.kind == Ledger::Expenses
                          ? (rule->uncat ? rule->uncat : defaultSubcategory(db, rule->cat))
                          : 0;
            p.by = TargetSource::Rule;
        } else if (!s.bankCategory.isEmpty()) {
            const bool expense = p.kind == Ledger::Expenses;
            QHash<QString, int>& known = expense ? categories : sources;
            auto it = known.find(s.bankCategory);
            if (it == known.end()) {
                // Field 1 is the name field for both tables. A name that is not found is cached as
                // 0 and gives no target.
                it = known.insert(s.bankCategory,
                                  codeByName(db.table(expense ? TableId::Cat : TableId::InData), 1,
                                             s.bankCategory));
            }
            if (*it) {
                p.cat = *it;
                p.uncat = expense ? defaultSubcategory(db, *it) : 0;
                p.by = TargetSource::BankCategory;
            }
        }
        p.source = std::move(s);
        lines_.push_back(std::move(p));
    }
    // Runs after the targets are set, because it also sets the default inclusions.
    markDuplicates();
}

void StatementPreview::setAccount(int account) {
    account_ = account;
    // Duplicates are recomputed because both the booked ids and the existing records depend on the
    // account.
    markDuplicates();
}

void StatementPreview::markDuplicates() {
    // Every line without an error goes back to New with no note, and all duplicate marks are then
    // derived again.
    for (PreviewLine& p : lines_) {
        if (p.status == LineStatus::Error) continue;
        p.status = LineStatus::New;
        p.note.clear();
    }
    // The same operation id booked before on the account, or twice in the file.
    const QSet<QString> booked = bookedFitIds(db_, account_);
    QHash<QString, int> seen;  // id -> line in the file
    for (PreviewLine& p : lines_) {
        // The first line with an id claims it; later lines with the same id are duplicates that
        // point to the file line of the first.
        if (p.status == LineStatus::Error || p.source.fitId.isEmpty()) continue;
        if (booked.contains(p.source.fitId)) {
            p.status = LineStatus::Duplicate;
            p.note = QStringLiteral("операция %1 уже загружена на этот счет").arg(p.source.fitId);
        } else if (auto it = seen.constFind(p.source.fitId); it != seen.constEnd()) {
            p.status = LineStatus::Duplicate;
            p.note =
                QStringLiteral("операция %1 уже есть в строке %2").arg(p.source.fitId).arg(*it);
        } else {
            seen.insert(p.source.fitId, p.source.line);
        }
    }

    // The account's records of the statement's days (and three around them),
    // by kind and sum.
    int first = INT32_MAX, last = INT32_MIN;
    // The span of the statement's days, in Julian days. With no valid line, first stays above last
    // and no records are loaded.
    for (const PreviewLine& p : lines_) {
        if (p.status == LineStatus::Error) continue;
        const int day = static_cast<int>(p.source.date.toJulianDay());
        first = std::min(first, day);
        last = std::max(last, day);
    }
    struct Candidate {
        int day;
        bool used;
    };
    // Index 0 holds expenses and 1 holds incomes; within each, records are grouped by their exact
    // stored sum.
    std::unordered_map<int64_t, std::vector<Candidate>> records[2];
    if (first <= last) {
        for (int k = 0; k < 2; ++k) {
            const bool expenses = k == 0;
            const Table& t = db_.table(expenses ? TableId::Rash : TableId::InList);
            const int accountField =
                expenses ? int(F::Rash::CountPoint) : int(F::InList::CountPoint);
            const int dateField = expenses ? int(F::Rash::Date) : int(F::InList::Date);
            const int sumField = expenses ? int(F::Rash::Summ) : int(F::InList::Summ);
            const int32_t* accounts = t.intColumn(accountField);
            const int32_t* days = t.intColumn(dateField);
            const int64_t* sums = t.moneyColumn(sumField);
            for (Row r = 0; r < t.storageRows(); ++r) {
                // A record is a candidate only if it is on the account, live, dated, within three
                // days of the span, and has a sum.
                if (accounts[r] != account_ || !t.isLive(r)) continue;
                if (days[r] == Table::kEmptyInt || days[r] < first - kDuplicateDays ||
                    days[r] > last + kDuplicateDays || sums[r] == Table::kEmptyMoney) {
                    continue;
                }
                records[k][sums[r]].push_back({days[r], false});
            }
        }
    }
    // Lines already known by their id take their records first, then the
    // rest in the order of their dates; each takes the nearest free record.
    std::vector<size_t> order(lines_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Lines already marked as duplicates by id go first, so they use up their records before a New
    // line of the same sum can claim them. The sort is stable, so equal dates keep file order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const PreviewLine& x = lines_[a];
        const PreviewLine& y = lines_[b];
        const bool xKnown = x.status == LineStatus::Duplicate;
        const bool yKnown = y.status == LineStatus::Duplicate;
        if (xKnown != yKnown) return xKnown;
        return x.source.date < y.source.date;
    });
    for (size_t i : order) {
        PreviewLine& p = lines_[i];
        if (p.status == LineStatus::Error) continue;
        auto& byKind = records[p.kind == Ledger::Expenses ? 0 : 1];
        auto it = byKind.find(p.amount().raw());
        if (it == byKind.end()) continue;
        const int day = static_cast<int>(p.source.date.toJulianDay());
        Candidate* best = nullptr;
        for (Candidate& c : it->second) {
            // Takes the nearest unused record within three days; on a tie the first one found
            // stays. Example: a line on day D with records on D-2 and D+1 takes D+1, and one on
            // D+4 is ignored.
            if (c.used || std::abs(c.day - day) > kDuplicateDays) continue;
            if (!best || std::abs(c.day - day) < std::abs(best->day - day)) best = &c;
        }
        if (!best) continue;
        best->used = true;
        // Only New lines are relabelled. A line that is a duplicate by id keeps its note but still
        // uses up its record.
        if (p.status == LineStatus::New) {
            p.status = LineStatus::Duplicate;
            p.note = QStringLiteral("на счете уже есть запись на эту сумму от %1")
                         .arg(statementDateText(QDate::fromJulianDay(best->day)));
        }
    }
    // Errors are never included. Otherwise, unless the person chose, only New lines are included
    // by default.
    for (PreviewLine& p : lines_) {
        if (p.status == LineStatus::Error) {
            p.included = false;
        } else if (!p.inclusionChosen) {
            p.included = p.status == LineStatus::New;
        }
    }
}

// Out-of-range indexes and error lines are ignored. The choice is remembered, so markDuplicates no
// longer overrides it.
void StatementPreview::setIncluded(size_t index, bool on) {
    if (index >= lines_.size()) return;
    PreviewLine& p = lines_[index];
    if (p.status == LineStatus::Error) return;
    p.included = on;
    p.inclusionChosen = true;
}

// Incomes drop the subcategory. A category of 0 clears the target and its source.
void StatementPreview::setTarget(size_t index, int cat, int uncat) {
    if (index >= lines_.size()) return;
    PreviewLine& p = lines_[index];
    if (p.status == LineStatus::Error) return;
    p.cat = cat;
    p.uncat = p.kind == Ledger::Expenses ? uncat : 0;
    p.by = cat ? TargetSource::Person : TargetSource::None;
}

// Errors and duplicates are counted whether included or not; counts, totals and missing targets
// cover included lines only. Adding to the totals can throw MoneyRangeError, which problem()
// catches.
PreviewSummary StatementPreview::summary() const {
    PreviewSummary s;
    for (const PreviewLine& p : lines_) {
        if (p.status == LineStatus::Error) ++s.errors;
        if (p.status == LineStatus::Duplicate) ++s.duplicates;
        if (!p.included) continue;
        if (p.kind == Ledger::Expenses) {
            ++s.expenses;
            s.expenseTotal += p.amount();
        } else {
            ++s.incomes;
            s.incomeTotal += p.amount();
        }
        if (p.cat == 0) ++s.withoutTarget;
    }
    return s;
}

// Checks in order: the account exists, the totals are in range, something is included, and every
// included line has a target. An empty string means the statement can be booked.
QString StatementPreview::problem() const {
    if (!db_.table(TableId::Counts).findCode(account_)) {
        return QStringLiteral("Не выбран счет, к которому относится выписка.");
    }
    PreviewSummary s;
    try {
        s = summary();
    } catch (const MoneyRangeError&) {
        return QStringLiteral("Сумма выбранных операций вне допустимого диапазона.");
    }
    if (s.expenses + s.incomes == 0)
        return QStringLiteral("Не выбрано ни одной операции для записи.");
    if (s.withoutTarget > 0) {
        return QStringLiteral(
                   "Не выбрана категория расхода или источник дохода у операций: %1. Выберите "
                   "их или исключите эти операции.")
            .arg(s.withoutTarget);
    }
    return QString();
}

// An income shows its source's name; an expense shows its category, plus " / " and the subcategory
// when one is set. A missing row gives an empty name.
QString previewTargetText(const Database& db, const PreviewLine& line) {
    if (line.cat == 0) return QString();
    auto name = [&](TableId id, int code) {
        const Table& t = db.table(id);
        const auto r = t.findCode(code);
        const int field = id == TableId::UnCat    ? int(F::UnCat::Name)
                          : id == TableId::InData ? int(F::InData::Name)
                                                  : int(F::Cat::Name);
        return r ? t.text(*r, field) : QString();
    };
    if (line.kind == Ledger::Incomes) return name(TableId::InData, line.cat);
    const QString cat = name(TableId::Cat, line.cat);
    if (line.uncat == 0) return cat;
    return cat + QStringLiteral(" / ") + name(TableId::UnCat, line.uncat);
}

QString previewStatusText(const PreviewLine& line) {
    switch (line.status) {
        case LineStatus::New:
            return QStringLiteral("новая");
        case LineStatus::Duplicate:
            return QStringLiteral("вероятный дубликат: ") + line.note;
        case LineStatus::Error:
            return QStringLiteral("ошибка в строке %1: %2").arg(line.source.line).arg(line.note);
    }
    return QString();
}

QString previewSummaryText(const PreviewSummary& s) {
    return QStringLiteral(
               "К записи: расходов %1 на %2, доходов %3 на %4. Вероятных дубликатов: %5, "
               "ошибок: %6.")
        .arg(s.expenses)
        .arg(statementSumText(s.expenseTotal))
        .arg(s.incomes)
        .arg(statementSumText(s.incomeTotal))
        .arg(s.duplicates)
        .arg(s.errors);
}

}  // namespace velmara
