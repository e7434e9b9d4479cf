// SPDX-License-Identifier: GPL-3.0-or-later
// What a value of a field may be.
//
// The same rules hold when a value is entered (Table refuses it with a
// FieldError) and when a table file is read (FileStore refuses the file), so
// that a file never holds, and the program never loads, a value it would not
// have written: money within the range of money, integers within their
// field's range (codes from 1, references from 0, months 1..12...), dates of
// the years 1..9999, texts that are valid Unicode, no longer than their field
// and without line breaks or control characters where the field is one line
// (TextKind in store/schema.h). In a record list, Month and Year agree with
// the Date they repeat.
//
// Each check gives the reason in Russian, or an empty text when the value is
// fine.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

#include "store/schema.h"
#include "store/value.h"

namespace velmara {

// The value as a whole: its kind and the field's rule for that kind.
QString valueProblem(const FieldDef& def, const Value& v);

QString integerProblem(const FieldDef& def, int64_t v);
QString moneyProblem(int64_t raw);
QString yearProblem(int year);
QString textProblem(const FieldDef& def, QStringView text);
// A stored text: also refuses bytes that are not UTF-8.
QString utf8TextProblem(const FieldDef& def, const char* utf8, size_t bytes);

// A record list's Month or Year that differs from its Date's.
QString datePartsProblem(int dateMonth, int dateYear, int32_t month, int32_t year);

}  // namespace velmara
