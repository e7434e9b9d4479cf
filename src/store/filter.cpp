// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filter.h"

#include <QDate>
#include <QStringList>

namespace velmara {

namespace {

class Parser {
  public:
    Parser(const QString& expr, const TableSchema& schema) : expr_(expr), schema_(schema) {}

    // An empty or all-blank expression gives no conditions. Otherwise conditions must be separated
    // by the keyword "and", so "a=1 b=2" fails at "b" with the message that "and" is expected.
    CompiledFilter parse() {
        CompiledFilter out;
        skipBlanks();
        if (atEnd()) return out;
        for (;;) {
            out.conditions.push_back(condition());
            skipBlanks();
            if (atEnd()) break;
            if (!keyword(u"and")) fail(QStringLiteral("ожидается \"and\""));
        }
        return out;
    }

  private:
    // The position is reported from 1, one past the zero-based pos_. Because fail throws, no
    // caller ever continues after it.
    [[noreturn]] void fail(const QString& why) const {
        throw FilterError(
            QStringLiteral("Ошибка в выражении фильтра \"%1\" (таблица %2, позиция %3): %4")
                .arg(expr_, schema_.name)
                .arg(pos_ + 1)
                .arg(why));
    }
    bool atEnd() const { return pos_ >= expr_.size(); }
    QChar peek() const { return atEnd() ? QChar() : expr_[pos_]; }
    void skipBlanks() {
        while (!atEnd() && peek().isSpace())
            ++pos_;
    }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // Matches `word` in any letter case, but only when no letter, digit or underscore follows, so
    // "andy" or "trueish" is not taken as a keyword. On a mismatch pos_ stays where it was; on a
    // match the blanks after the word are skipped too.
    bool keyword(QStringView word) {
        qsizetype end = pos_ + word.size();
        if (end > expr_.size()) return false;
        if (QStringView(expr_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
            return false;
        }
        if (end < expr_.size() && identChar(expr_[end])) return false;
        pos_ = end;
        skipBlanks();
        return true;
    }

    // The field name is the longest run of letters, digits and underscores, looked up through
    // schema_.fieldIndex. Only "=" and "<>" are accepted as operators, so "<", ">" or ">=" fail
    // here.
    FilterCondition condition() {
        skipBlanks();
        qsizetype start = pos_;
        while (!atEnd() && identChar(peek()))
            ++pos_;
        if (pos_ == start) fail(QStringLiteral("ожидается имя поля"));
        const QString name = expr_.mid(start, pos_ - start);
        FilterCondition c;
        c.field = schema_.fieldIndex(name);
        if (c.field < 0) fail(QStringLiteral("нет поля \"%1\"").arg(name));
        c.type = schema_.fields[c.field].type;
        skipBlanks();
        if (peek() == QLatin1Char('=')) {
            ++pos_;
            c.equal = true;
        } else if (expr_.mid(pos_, 2) == QLatin1String("<>")) {
            pos_ += 2;
            c.equal = false;
        } else {
            fail(QStringLiteral("ожидается \"=\" или \"<>\""));
        }
        skipBlanks();
        literal(c, name);
        return c;
    }

    // Three literal shapes are tried in order: a quoted text, then true/false, then an integer.
    // The field's kind decides which shapes it accepts, and any other shape fails with wrongKind.
    void literal(FilterCondition& c, const QString& fieldName) {
        auto wrongKind = [&](const char* kind) {
            fail(QStringLiteral("поле \"%1\" нельзя сравнивать с %2")
                     .arg(fieldName, QString::fromUtf8(kind)));
        };
        // Inside quotes a doubled quote stands for one quote, so 'O''Neil' yields O'Neil. Reaching
        // the end of the expression before a closing quote fails.
        if (peek() == QLatin1Char('\'')) {
            ++pos_;
            QString text;
            for (;;) {
                if (atEnd()) fail(QStringLiteral("не закрыта кавычка"));
                QChar ch = expr_[pos_++];
                if (ch == QLatin1Char('\'')) {
                    if (peek() == QLatin1Char('\'')) {
                        text += ch;
                        ++pos_;
                        continue;
                    }
                    break;
                }
                text += ch;
            }
            // Text and memo fields keep the literal as UTF-8. Date fields take only an ISO date,
            // stored as its Julian day number, which is the form fieldIs produces for date values.
            if (c.type == FieldType::Text || c.type == FieldType::Memo) {
                c.text = text.toUtf8();
            } else if (c.type == FieldType::Date) {
                QDate d = QDate::fromString(text, Qt::ISODate);
                if (!d.isValid()) fail(QStringLiteral("неверная дата '%1'").arg(text));
                c.number = d.toJulianDay();
            } else {
                wrongKind("текстом");
            }
            return;
        }
        // A failed keyword leaves pos_ unchanged, so "false" is tried at the same place after
        // "true" misses.
        const bool isTrue = keyword(u"true");
        if (isTrue || keyword(u"false")) {
            if (c.type != FieldType::Boolean) wrongKind("логическим значением");
            c.number = isTrue ? 1 : 0;
            return;
        }
        // An optional sign followed by digits. toLongLong rejects an empty run, a lone sign and
        // values beyond 64 bits. A digit run followed by a letter, '.' or ',' is refused, so "1.5"
        // or "12abc" is never read as 1 or 12.
        qsizetype start = pos_;
        if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+')) ++pos_;
        while (!atEnd() && peek().isDigit())
            ++pos_;
        QString digits = expr_.mid(start, pos_ - start);
        bool ok = false;
        qlonglong n = digits.toLongLong(&ok);
        if (!ok) fail(QStringLiteral("ожидается число, true, false или текст в кавычках"));
        if (!atEnd() &&
            (identChar(peek()) || peek() == QLatin1Char('.') || peek() == QLatin1Char(','))) {
            fail(QStringLiteral("ожидается целое число"));
        }
        // Integer fields are limited to the 32-bit range. A money literal counts whole units, so 3
        // becomes 3 * Money::kScale raw. The bounds are checked by dividing, so the multiplication
        // cannot overflow. Date, boolean, text and float fields reject a bare number.
        switch (c.type) {
            case FieldType::Integer:
                if (n < INT32_MIN || n > INT32_MAX) fail(QStringLiteral("число вне диапазона"));
                c.number = n;
                break;
            case FieldType::Money:
                if (n > INT64_MAX / Money::kScale || n < INT64_MIN / Money::kScale) {
                    fail(QStringLiteral("число вне диапазона"));
                }
                c.number = n * Money::kScale;
                break;
            default:
                wrongKind("числом");
        }
    }

    // expr_ and schema_ are references, so the Parser must not outlive the caller's expression and
    // schema. compileFilter uses it only as a temporary within one call.
    const QString& expr_;
    const TableSchema& schema_;
    qsizetype pos_ = 0;
};

}  // namespace

CompiledFilter compileFilter(const QString& expression, const TableSchema& schema) {
    return Parser(expression, schema).parse();
}

// The index is checked here because no name lookup has validated it. A null `v` passes the kind
// check for every kind, and for dates it becomes day number 0 explicitly. A float field always
// throws, because no literal compares with one.
FilterCondition fieldIs(const TableSchema& schema, int field, const Value& v, bool equal) {
    if (field < 0 || field >= static_cast<int>(schema.fields.size())) {
        throw FilterError(
            QStringLiteral("В таблице %1 нет поля номер %2").arg(schema.name).arg(field));
    }
    FilterCondition c;
    c.field = field;
    c.type = schema.fields[static_cast<size_t>(field)].type;
    c.equal = equal;
    auto wrongKind = [&] {
        throw FilterError(
            QStringLiteral("Поле \"%1\" таблицы %2 нельзя сравнивать с этим значением")
                .arg(schema.fields[static_cast<size_t>(field)].name, schema.name));
    };
    switch (c.type) {
        case FieldType::Integer:
            if (!v.isNull() && !v.isInt()) wrongKind();
            c.number = v.toInt();
            break;
        case FieldType::Money:
            if (!v.isNull() && !v.isMoney()) wrongKind();
            c.number = v.toMoney().raw();
            break;
        case FieldType::Date:
            if (!v.isNull() && !v.isDate()) wrongKind();
            c.number = v.isNull() ? 0 : v.toDate().toJulianDay();
            break;
        case FieldType::Boolean:
            if (!v.isNull() && !v.isBool()) wrongKind();
            c.number = v.toBool() ? 1 : 0;
            break;
        case FieldType::Text:
        case FieldType::Memo:
            if (!v.isNull() && !v.isText()) wrongKind();
            c.text = v.toText().toUtf8();
            break;
        case FieldType::Float:
            wrongKind();
    }
    return c;
}

// Writes each condition as field, operator and literal, without blanks around the operator.
// compileFilter skips blanks as optional, so the result parses back to the same conditions
// wherever the grammar can express them.
QString filterExpression(const CompiledFilter& filter, const TableSchema& schema) {
    QStringList parts;
    for (const FilterCondition& c : filter.conditions) {
        QString literal;
        switch (c.type) {
            case FieldType::Money:
                // Raw money that is a whole multiple of the scale is written as whole units. For
                // example, 3 * Money::kScale becomes "3", which compileFilter scales back to the
                // same raw value.
                if (c.number % Money::kScale == 0) {
                    literal = QString::number(c.number / Money::kScale);
                } else {
                    // Not expressible in the text grammar; shown for reading only.
                    literal = Money::fromRaw(c.number).toString(QLatin1Char('.'));
                }
                break;
            case FieldType::Date:
                literal = QStringLiteral("'%1'").arg(
                    QDate::fromJulianDay(c.number).toString(Qt::ISODate));
                break;
            case FieldType::Boolean:
                literal = c.number ? QStringLiteral("true") : QStringLiteral("false");
                break;
            // Quotes are doubled as the parser expects, so a text holding O'Neil comes out as
            // 'O''Neil'.
            case FieldType::Text:
            case FieldType::Memo: {
                QString t = QString::fromUtf8(c.text);
                t.replace(QLatin1Char('\''), QStringLiteral("''"));
                literal = QStringLiteral("'%1'").arg(t);
                break;
            }
            // Integer fields print their number as is. Float conditions never reach this point,
            // because neither compileFilter nor fieldIs builds them.
            default:
                literal = QString::number(c.number);
        }
        parts << QStringLiteral("%1%2%3").arg(schema.fields[static_cast<size_t>(c.field)].name,
                                              c.equal ? QStringLiteral("=") : QStringLiteral("<>"),
                                              literal);
    }
    return parts.join(QStringLiteral(" and "));
}

}  // namespace velmara
