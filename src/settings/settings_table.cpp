#include "settings/settings_table.h"

#include "store/database.h"

namespace velmara {

namespace {
QString quotedLiteral(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
}  // namespace

IniParam GetIniParam(Database& db, const QString& name) {
    using namespace F::Sets;
    Table& sets = db.tbSets();
    sets.setFilter(QStringLiteral("Name=") + quotedLiteral(name), true);
    IniParam p;
    if (sets.count() == 0) return p;
    const Row r = sets.rowAt(0);
    if (sets.text(r, Name).isEmpty()) return p;
    p.found = true;
    p.integer = sets.intOr(r, IntegerValue, -1);
    p.real = sets.isNull(r, RealValue) ? -1.0 : sets.real(r, RealValue);
    p.boolean = sets.boolean(r, BooleanValue);
    p.text = sets.text(r, StringValue);
    return p;
}

void SetIniParam(Database& db, const QString& name, int integer, const QString& text, bool boolean,
                 double real) {
    using namespace F::Sets;
    Table& sets = db.tbSets();
    sets.setFilterOn(false);
    std::optional<Row> target;
    for (Row r : sets.viewRows()) {
        if (sets.text(r, Name) == name) {
            target = r;
            break;
        }
    }
    const FieldValues values = {{Name, name},
                                {IntegerValue, integer},
                                {StringValue, text},
                                {BooleanValue, boolean},
                                {RealValue, real}};
    if (target) {
        sets.update(*target, values);
    } else {
        sets.insert(values);
    }
}

}  // namespace velmara
