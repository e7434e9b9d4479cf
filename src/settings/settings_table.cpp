// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_table.h"

#include "store/database.h"

namespace velmara {

// When no record carries this name, `found` stays false and every field keeps the neutral default
// from IniParam's initialisers: -1, -1.0, false and an empty text.
IniParam GetIniParam(Database& db, const QString& name) {
    using namespace F::Sets;
    const Table& sets = db.tbSets();
    IniParam p;
    const std::vector<Row> named = sets.rowsWhere(Name, name);
    if (named.empty()) return p;
    const Row r = named.front();
    // A matching record whose Name reads back empty is treated as absent, so `found` stays false.
    if (sets.text(r, Name).isEmpty()) return p;
    p.found = true;
    // A null number field reads as the neutral -1 or -1.0, the same value the shorthands write
    // into unused fields.
    p.integer = sets.intOr(r, IntegerValue, -1);
    p.real = sets.isNull(r, RealValue) ? -1.0 : sets.real(r, RealValue);
    p.boolean = sets.boolean(r, BooleanValue);
    p.text = sets.text(r, StringValue);
    return p;
}

void SetIniParam(Operation& op, const QString& name, int integer, const QString& text, bool boolean,
                 double real) {
    using namespace F::Sets;
    Table& sets = op.db().tbSets();
    const std::vector<Row> named = sets.rowsWhere(Name, name);
    // Only the first of several records with the same name is updated; any others stay unchanged.
    const std::optional<Row> target =
        named.empty() ? std::nullopt : std::optional<Row>(named.front());
    // All five fields are written on every call, so a shorthand that sets one value also resets
    // the other three to neutral.
    const FieldValues values = {{Name, name},
                                {IntegerValue, integer},
                                {StringValue, text},
                                {BooleanValue, boolean},
                                {RealValue, real}};
    if (target) {
        sets.update(op, *target, values);
    } else {
        sets.insert(op, values);
    }
}

}  // namespace velmara
