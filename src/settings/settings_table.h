// SPDX-License-Identifier: GPL-3.0-or-later
// Named settings in the table tbSets ("sets.adb").
//
// Each setting is one record: its Name and four value fields, of which the
// setting uses one; the other three hold the neutral values -1, -1.0, false
// and an empty text.
#pragma once

#include <QString>

namespace velmara {

class Database;
class Operation;

struct IniParam {
    bool found = false;
    int integer = -1;
    QString text;
    bool boolean = false;
    double real = -1.0;
};

// GetIniParam: the first record named exactly `name`. Leaves tbSets filtered
// on that name (as the program always has).
IniParam GetIniParam(Database& db, const QString& name);

// SetIniParam: writes all five fields into the record named `name`, creating
// it when there is none (a record whose name only begins with `name` is not
// taken for it).
void SetIniParam(Operation& op, const QString& name, int integer, const QString& text, bool boolean,
                 double real);

// Shorthands that put the neutral values into the other fields.
inline void SetIniBool(Operation& op, const QString& name, bool v) {
    SetIniParam(op, name, -1, QString(), v, -1.0);
}
inline void SetIniInt(Operation& op, const QString& name, int v) {
    SetIniParam(op, name, v, QString(), false, -1.0);
}
inline void SetIniText(Operation& op, const QString& name, const QString& v) {
    SetIniParam(op, name, -1, v, false, -1.0);
}

}  // namespace velmara
