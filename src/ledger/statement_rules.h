// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that learn the categories of imported operations, in the table
// tbImpRule ("imprules.adb" in the data folder).
//
// A rule maps a description to an expense category and subcategory, or to
// an income source: the description contains the pattern, or starts with
// it, ignoring letter case, "ё" against "е" and runs of blanks. A rule is
// for expenses or for incomes and applies only to operations of its kind.
// When several rules fit, the longest pattern wins, being the most
// particular; between patterns as long, the newest rule.
//
// A rule names its category by Code. A rule whose category, subcategory or
// source is gone proposes nothing (the rules list shows it as such) until
// the person points it elsewhere or deletes it.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/records.h"

namespace velmara {

class Database;
class Operation;

enum class RuleMatch { Contains = 1, StartsWith = 2 };

struct ImportRule {
    int32_t code = 0;  // 0: not stored yet
    QString pattern;
    RuleMatch match = RuleMatch::Contains;
    Ledger kind = Ledger::Expenses;
    int cat = 0;    // expenses: the category; incomes: the income source
    int uncat = 0;  // expenses: the subcategory (0: none)
    friend bool operator==(const ImportRule&, const ImportRule&) = default;
};

// The pattern text as rules compare it: folded case, "ё" as "е", blanks
// made single.
std::string foldedForRules(const QString& text);

// The stored rules in the order of their codes. Records the program did not
// write (an unknown match or kind, an empty pattern) are left out and
// counted in `damaged`.
std::vector<ImportRule> importRules(const Database& db, int* damaged = nullptr);

// Finds the rule for a description among a fixed set of rules.
class RuleMatcher {
  public:
    explicit RuleMatcher(std::vector<ImportRule> rules);
    // The rule that fits, or nullopt.
    std::optional<ImportRule> match(const QString& description, Ledger kind) const;

  private:
    struct Folded {
        ImportRule rule;
        std::string pattern;
    };
    std::vector<Folded> rules_;  // longest pattern first, newest first among equals
};

// Whether the rule's category (and subcategory) or source exists.
bool ruleTargetExists(const Database& db, const ImportRule& rule);

// A pattern proposed for a description: its words without those holding
// digits (card numbers, dates, amounts), at most 60 characters; the whole
// description when no word is left.
QString proposedPattern(const QString& description);

// Within the caller's operation: the rules become `rules` — the stored ones
// not in it are deleted, the ones with a code are changed, those without
// get consecutive codes. Throws StoreError when the codes run out.
void replaceImportRules(Operation& op, const std::vector<ImportRule>& rules);
// Within the caller's operation: adds the rules or, for one whose pattern,
// match and kind a stored rule has, points that rule to its target.
void rememberImportRules(Operation& op, const std::vector<ImportRule>& rules);

}  // namespace velmara
