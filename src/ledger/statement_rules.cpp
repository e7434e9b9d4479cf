// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

#include "ledger/statement_memory.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/text_fold.h"

namespace velmara {

namespace R = F::ImpRule;

namespace {

// Kind is stored as 1 for expenses and 2 for incomes. An expense fills CatPont, and fills
// UnCatPoint only when uncat is not 0, leaving DohodPont empty. An income fills only DohodPont.
// The pattern is cut to kTitleWidth.
FieldValues ruleValues(const ImportRule& r) {
    const bool expense = r.kind == Ledger::Expenses;
    return {{R::Pattern, r.pattern.simplified().left(kTitleWidth)},
            {R::Match, static_cast<int>(r.match)},
            {R::Kind, expense ? 1 : 2},
            {R::CatPont, expense ? Value(r.cat) : Value()},
            {R::UnCatPoint, expense && r.uncat ? Value(r.uncat) : Value()},
            {R::DohodPont, expense ? Value() : Value(r.cat)}};
}

}  // namespace

// Patterns and descriptions both pass through this, so RuleMatcher and rememberImportRules compare
// them byte by byte in the same folded UTF-8 form.
std::string foldedForRules(const QString& text) {
    const QByteArray utf8 = text.simplified().toUtf8();
    return foldUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// Targets are not checked here (ruleTargetExists does that); a rule pointing to a deleted category
// is still returned. The result is sorted by code, ascending.
std::vector<ImportRule> importRules(const Database& db, int* damaged) {
    const Table& t = db.table(TableId::ImpRule);
    std::vector<ImportRule> out;
    int bad = 0;
    for (Row r : t.allRows()) {
        ImportRule rule;
        rule.code = t.intOr(r, R::Code, 0);
        rule.pattern = t.text(r, R::Pattern).simplified();
        const int match = t.intOr(r, R::Match, 0);
        const int kind = t.intOr(r, R::Kind, 0);
        if (rule.code < 1 || rule.pattern.isEmpty() || (match != 1 && match != 2) ||
            (kind != 1 && kind != 2)) {
            ++bad;
            continue;
        }
        rule.match = static_cast<RuleMatch>(match);
        rule.kind = kind == 1 ? Ledger::Expenses : Ledger::Incomes;
        // Only the columns of the rule's own kind are read; the other kind's columns are ignored.
        if (rule.kind == Ledger::Expenses) {
            rule.cat = t.intOr(r, R::CatPont, 0);
            rule.uncat = t.intOr(r, R::UnCatPoint, 0);
        } else {
            rule.cat = t.intOr(r, R::DohodPont, 0);
        }
        out.push_back(std::move(rule));
    }
    std::sort(out.begin(), out.end(),
              [](const ImportRule& a, const ImportRule& b) { return a.code < b.code; });
    if (damaged) *damaged = bad;
    return out;
}

// Each pattern is folded once here rather than on every match. A pattern that folds to nothing is
// dropped, because it would fit every description.
RuleMatcher::RuleMatcher(std::vector<ImportRule> rules) {
    for (ImportRule& r : rules) {
        std::string p = foldedForRules(r.pattern);
        if (p.empty()) continue;
        rules_.push_back({std::move(r), std::move(p)});
    }
    // Length is the byte size of the folded UTF-8, so a Cyrillic letter counts twice. Among equal
    // lengths the higher code comes first. The stable sort keeps the given order for any rules
    // left equal.
    std::stable_sort(rules_.begin(), rules_.end(), [](const Folded& a, const Folded& b) {
        if (a.pattern.size() != b.pattern.size()) return a.pattern.size() > b.pattern.size();
        return a.rule.code > b.rule.code;
    });
}

// The first rule of the right kind in the sorted order wins. A rule whose target is gone is not
// skipped here.
std::optional<ImportRule> RuleMatcher::match(const QString& description, Ledger kind) const {
    if (rules_.empty()) return std::nullopt;
    const std::string text = foldedForRules(description);
    for (const Folded& f : rules_) {
        if (f.rule.kind != kind) continue;
        // When the text is shorter than the pattern, compare returns nonzero, so such a text never
        // fits a StartsWith rule.
        const bool fits = f.rule.match == RuleMatch::StartsWith
                              ? text.compare(0, f.pattern.size(), f.pattern) == 0
                              : text.find(f.pattern) != std::string::npos;
        if (fits) return f.rule;
    }
    return std::nullopt;
}

// A subcategory counts only when it belongs to the rule's category: an existing subcategory of
// another category gives false.
bool ruleTargetExists(const Database& db, const ImportRule& rule) {
    if (rule.kind == Ledger::Incomes)
        return db.table(TableId::InData).findCode(rule.cat).has_value();
    if (!db.table(TableId::Cat).findCode(rule.cat)) return false;
    if (rule.uncat == 0) return true;
    const Table& u = db.table(TableId::UnCat);
    const auto r = u.findCode(rule.uncat);
    return r && u.intOr(*r, F::UnCat::Cat, 0) == rule.cat;
}

QString proposedPattern(const QString& description) {
    static const QRegularExpression digit(QStringLiteral("\\d"));
    QStringList kept;
    for (const QString& word :
         description.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Example: "Оплата кафе «Ромашка» 12.01 карта *1234" keeps "Оплата кафе «Ромашка» карта".
        if (word.contains(digit)) continue;
        kept << word;
    }
    QString p = kept.join(QLatin1Char(' '));
    // Punctuation left dangling at either end says nothing; a quote or a
    // bracket that pairs with one inside stays.
    static const std::pair<QChar, QChar> pairs[] = {{QLatin1Char('"'), QLatin1Char('"')},
                                                    {QChar(0x00AB), QChar(0x00BB)},
                                                    {QLatin1Char('('), QLatin1Char(')')}};
    // A trailing mark stays when it closes a pair whose opening mark occurs earlier; a leading
    // mark stays when its closing mark occurs later. So "ООО «Ромашка»" keeps its "»", while "Кафе
    // -" loses the "-". A plain '"' pairs with any other '"' in the text.
    auto paired = [&](bool atEnd) {
        const QChar c = atEnd ? p.back() : p.front();
        const QString inside = atEnd ? p.left(p.size() - 1) : p.mid(1);
        for (const auto& [open, close] : pairs) {
            if ((atEnd ? close : open) == c && inside.contains(atEnd ? open : close)) return true;
        }
        return false;
    };
    while (!p.isEmpty() && !p.back().isLetterOrNumber() && !paired(true))
        p.chop(1);
    while (!p.isEmpty() && !p.front().isLetterOrNumber() && !paired(false))
        p.remove(0, 1);
    // When every word held a digit, or only punctuation was left, the whole description becomes
    // the pattern.
    if (p.isEmpty()) p = description.simplified();
    if (p.size() > 60) {
        p = p.left(60);
        // The cut moves back to the last blank only when that blank lies beyond position 20, so a
        // word is not split; otherwise the cut stays at exactly 60 characters.
        const qsizetype blank = p.lastIndexOf(QLatin1Char(' '));
        if (blank > 20) p = p.left(blank);
    }
    return p;
}

// Works in three passes. Stored rows whose code is not in `rules` are deleted. Each rule with a
// code found in the table is updated. Every other rule, including one whose code is no longer
// stored, is created with a new code. A rule with a blank pattern is skipped; if it has a code,
// its stored row stays as it was.
void replaceImportRules(Operation& op, const std::vector<ImportRule>& rules) {
    Table& t = op.db().table(TableId::ImpRule);
    std::set<int32_t> kept;
    for (const ImportRule& r : rules) {
        if (r.code > 0) kept.insert(r.code);
    }
    for (Row r : t.allRows()) {
        // A row with no code reads as 0, which `kept` never holds, so such a row is deleted.
        if (!kept.count(t.intOr(r, R::Code, 0))) t.remove(op, r);
    }
    for (const ImportRule& rule : rules) {
        if (rule.pattern.simplified().isEmpty()) continue;
        if (rule.code > 0) {
            if (auto r = t.findCode(rule.code)) {
                t.update(op, *r, ruleValues(rule));
                continue;
            }
        }
        createRecord(op, TableId::ImpRule, ruleValues(rule));
    }
}

// A rule counts as already stored when kind, match and folded pattern are equal. `stored` is kept
// up to date in memory, so a later rule in the same list with the same pattern updates the earlier
// one instead of adding a second. Damaged rows are not in `stored`, so they are never matched.
void rememberImportRules(Operation& op, const std::vector<ImportRule>& rules) {
    Database& db = op.db();
    Table& t = db.table(TableId::ImpRule);
    std::vector<ImportRule> stored = importRules(db);
    for (const ImportRule& rule : rules) {
        const std::string pattern = foldedForRules(rule.pattern);
        if (pattern.empty()) continue;
        auto same = std::find_if(stored.begin(), stored.end(), [&](const ImportRule& s) {
            return s.kind == rule.kind && s.match == rule.match &&
                   foldedForRules(s.pattern) == pattern;
        });
        if (same != stored.end()) {
            // ruleValues writes the incoming pattern text as well, so the stored rule takes the
            // new spelling along with the new target.
            if (auto r = t.findCode(same->code)) t.update(op, *r, ruleValues(rule));
            same->cat = rule.cat;
            same->uncat = rule.uncat;
            continue;
        }
        const Row r = createRecord(op, TableId::ImpRule, ruleValues(rule));
        ImportRule added = rule;
        // The new code is read back so that a later equal rule in `rules` updates this row.
        added.code = t.intOr(r, R::Code, 0);
        stored.push_back(added);
    }
}

}  // namespace velmara
