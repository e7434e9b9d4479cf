// SPDX-License-Identifier: GPL-3.0-or-later
// Filter expressions of the tables.
//
// Grammar: an expression is empty (every record passes) or one or more
// comparisons joined by "and" (any letter case, blanks around it):
//     comparison := field ("=" | "<>") literal
//     literal    := integer | true | false | 'text'     ('' inside text is one ')
// Field names are case-insensitive. Integer literals compare with integer,
// money and date fields (a date by its day number is not offered: date fields
// accept only quoted dates 'yyyy-MM-dd'), true/false with boolean fields (an
// empty boolean is false), text literals with text fields (exact, case
// matters; an empty field equals ''). An empty integer field is never equal to
// a number and always unequal to it.
//
// A malformed expression, an unknown field or a literal of the wrong kind
// throws FilterError naming the expression.
#pragma once

#include "common/status.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "store/schema.h"

namespace velmara {

class FilterError : public Error {
  public:
    using Error::Error;
};

struct FilterCondition {
    int field = -1;
    FieldType type = FieldType::Integer;
    bool equal = true;   // "=" when true, "<>" otherwise
    int64_t number = 0;  // integer, date (Julian day) or money (raw) literal, 0/1 for booleans
    QByteArray text;     // UTF-8 of a text literal
};

struct CompiledFilter {
    std::vector<FilterCondition> conditions;
    bool empty() const { return conditions.empty(); }
};

CompiledFilter compileFilter(const QString& expression, const TableSchema& schema);

// A condition built by a rule, without text to parse: the field equals (or,
// with `equal` false, differs from) `v`. Throws FilterError when `v` is not of
// the field's kind; an empty `v` compares as 0, '' or false.
FilterCondition fieldIs(const TableSchema& schema, int field, const Value& v, bool equal = true);

// Conditions joined by "and".
inline CompiledFilter allOf(std::vector<FilterCondition> conditions) {
    return CompiledFilter{std::move(conditions)};
}

// The expression text of a filter, in the grammar above (for showing and
// restoring it).
QString filterExpression(const CompiledFilter& filter, const TableSchema& schema);

}  // namespace velmara
