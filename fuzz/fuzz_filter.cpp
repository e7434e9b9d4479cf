// SPDX-License-Identifier: GPL-3.0-or-later
// Filter expressions on the expense table.
//
// Input: UTF-8 text of an expression.
// Invariants checked:
//   - compiling never crashes; a refusal is a FilterError with a message;
//   - a compiled filter's text compiles again to the same conditions and
//     gives the same text (what is shown can be restored).
#include "fuzz_check.h"
#include "store/filter.h"

using namespace velmara;

namespace {

bool sameConditions(const CompiledFilter& a, const CompiledFilter& b) {
    if (a.conditions.size() != b.conditions.size()) return false;
    for (size_t i = 0; i < a.conditions.size(); ++i) {
        const FilterCondition& x = a.conditions[i];
        const FilterCondition& y = b.conditions[i];
        if (x.field != y.field || x.type != y.type || x.equal != y.equal || x.number != y.number ||
            x.text != y.text) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TableSchema& schema = schemaOf(TableId::Rash);
    const QString expression = QString::fromUtf8(fuzz::bytesOf(data, size));
    CompiledFilter filter;
    try {
        filter = compileFilter(expression, schema);
    } catch (const FilterError& e) {
        FUZZ_CHECK(!e.message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(filter.empty() == expression.trimmed().isEmpty());
    for (const FilterCondition& c : filter.conditions) {
        FUZZ_CHECK(c.field >= 0 && c.field < static_cast<int>(schema.fields.size()));
        FUZZ_CHECK(c.type == schema.fields[static_cast<size_t>(c.field)].type);
    }
    const QString text = filterExpression(filter, schema);
    CompiledFilter again;
    try {
        again = compileFilter(text, schema);
    } catch (const FilterError&) {
        FUZZ_CHECK(!"the text of a compiled filter is refused");
    }
    FUZZ_CHECK(sameConditions(filter, again));
    FUZZ_CHECK(filterExpression(again, schema) == text);
    return 0;
}
