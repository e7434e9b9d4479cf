// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/table.h"

#include "store/field_rules.h"

#include "store/text_fold.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace velmara {

namespace {

// The lowest int32 marks an empty Integer or Date cell; FieldDef's min starts one above it, so no
// accepted value reads back as empty.
constexpr int32_t kNullI32 = std::numeric_limits<int32_t>::min();
static_assert(kNullI32 == Table::kEmptyInt);
// The other empty marks: the lowest int64 for Money, -1 for Boolean (true is stored as 1 and false
// as 0), NaN for Float, and a zero length for Text and Memo.
constexpr int64_t kNullI64 = std::numeric_limits<int64_t>::min();
static_assert(kNullI64 == Table::kEmptyMoney);
constexpr int8_t kNullBool = -1;

// Gives the type's name for the mismatch message in checkFits; Text and Memo share one name.
QString typeName(FieldType t) {
    switch (t) {
        case FieldType::Integer:
            return QStringLiteral("целое число");
        case FieldType::Text:
        case FieldType::Memo:
            return QStringLiteral("текст");
        case FieldType::Money:
            return QStringLiteral("сумма");
        case FieldType::Date:
            return QStringLiteral("дата");
        case FieldType::Boolean:
            return QStringLiteral("да/нет");
        case FieldType::Float:
            return QStringLiteral("число");
    }
    return QString();
}

// A null Value fits every type, because storeValue turns it into the column's empty mark.
bool kindMatches(FieldType t, const Value& v) {
    if (v.isNull()) return true;
    switch (t) {
        case FieldType::Integer:
            return v.isInt();
        case FieldType::Text:
        case FieldType::Memo:
            return v.isText();
        case FieldType::Money:
            return v.isMoney();
        case FieldType::Date:
            return v.isDate();
        case FieldType::Boolean:
            return v.isBool();
        case FieldType::Float:
            return v.isReal();
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

Table::Table(const TableSchema& schema, QObject* parent) : QObject(parent), schema_(schema) {
    // One Column per schema field, in schema order, so a position from F:: indexes cols_ directly;
    // withStorage fills only the vector that matches the field's type.
    cols_.reserve(schema_.fields.size());
    for (const FieldDef& f : schema_.fields)
        cols_.push_back(Column{f.type, {}, {}, {}, {}, {}});
}

Table::~Table() = default;

// insert, update, remove, clear and restoreRecord all call this first, so they throw
// std::logic_error unless the Operation covers this table.
void Table::requireOperation(const Operation& op) const {
    if (!op.covers(*this)) {
        throw std::logic_error("a table is changed only in an open operation over it");
    }
}

// schema_.fieldIndex returns -1 for an unknown name; this method throws FieldError instead.
int Table::field(QStringView fieldName) const {
    int i = schema_.fieldIndex(fieldName);
    if (i < 0) {
        throw FieldError(
            QStringLiteral("В таблице %1 нет поля \"%2\"").arg(schema_.name, fieldName.toString()));
    }
    return i;
}

// ---- Records ---------------------------------------------------------------

std::vector<Row> Table::allRows() const {
    // A Row is a position in the column vectors; removed rows stay there, marked in dead_, until
    // compact(), so every scan skips them.
    std::vector<Row> out;
    out.reserve(liveCount_);
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) out.push_back(r);
    }
    return out;
}

std::vector<Row> Table::rowsWhere(int f, const Value& v) const {
    std::vector<Row> out;
    for (Row r = 0; r < dead_.size(); ++r) {
        // Whole Values are compared, so a null v matches the rows whose field is empty.
        if (!dead_[r] && value(r, f) == v) out.push_back(r);
    }
    return out;
}

Value Table::value(Row r, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
            // A Date is stored as its Julian day number in the same int32 vector as Integer.
            return c.i32[r] == kNullI32 ? Value() : Value(static_cast<int>(c.i32[r]));
        case FieldType::Date:
            return c.i32[r] == kNullI32 ? Value() : Value(QDate::fromJulianDay(c.i32[r]));
        case FieldType::Money:
            return c.i64[r] == kNullI64 ? Value() : Value(Money::fromRaw(c.i64[r]));
        case FieldType::Boolean:
            return c.b8[r] == kNullBool ? Value() : Value(c.b8[r] != 0);
        case FieldType::Float:
            return std::isnan(c.f64[r]) ? Value() : Value(c.f64[r]);
        case FieldType::Text:
        case FieldType::Memo:
            // A zero-length text comes back through text() as an empty string, since text has no
            // separate empty mark.
            return Value(text(r, f));
    }
    return Value();
}

bool Table::isNull(Row r, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            return c.i32[r] == kNullI32;
        case FieldType::Money:
            return c.i64[r] == kNullI64;
        case FieldType::Boolean:
            return c.b8[r] == kNullBool;
        case FieldType::Float:
            return std::isnan(c.f64[r]);
        case FieldType::Text:
        case FieldType::Memo:
            // storeValue keeps no bytes for text whose UTF-8 is empty, so an empty string and an
            // absent text both read as null.
            return c.txt[r].len == 0;
    }
    return true;
}

// The int32 vector is read directly without checking the type, so this suits Integer and Date
// fields only; for a Date it gives the Julian day.
std::optional<int32_t> Table::intValue(Row r, int f) const {
    int32_t v = cols_[f].i32[r];
    if (v == kNullI32) return std::nullopt;
    return v;
}

int32_t Table::intOr(Row r, int f, int32_t fallback) const {
    int32_t v = cols_[f].i32[r];
    return v == kNullI32 ? fallback : v;
}

std::optional<Money> Table::moneyValue(Row r, int f) const {
    int64_t v = cols_[f].i64[r];
    if (v == kNullI64) return std::nullopt;
    return Money::fromRaw(v);
}

QDate Table::date(Row r, int f) const {
    int32_t v = cols_[f].i32[r];
    return v == kNullI32 ? QDate() : QDate::fromJulianDay(v);
}

// An empty cell (-1) reads as false, the same as a stored false.
bool Table::boolean(Row r, int f) const {
    return cols_[f].b8[r] == 1;
}

// An empty Float reads as 0.0; isNull tells the two apart.
double Table::real(Row r, int f) const {
    double v = cols_[f].f64[r];
    return std::isnan(v) ? 0.0 : v;
}

QString Table::text(Row r, int f) const {
    auto [p, n] = textBytes(r, f);
    return textFromUtf8(p, n);
}

std::pair<const char*, uint32_t> Table::textBytes(Row r, int f) const {
    const TextRef& t = cols_[f].txt[r];
    // A zero length returns a literal empty string, so callers get a valid pointer even when
    // arena_ is empty.
    if (t.len == 0) return {"", 0};
    return {arena_.data() + t.off, t.len};
}

// The raw vector gives fast scans and includes dead rows and empty marks; the pointer is valid
// only until the column is resized by appendBlank, compact, loadBegin or loadAppendPart.
const int32_t* Table::intColumn(int f) const {
    const FieldType t = schema_.fields.at(static_cast<size_t>(f)).type;
    if (t != FieldType::Integer && t != FieldType::Date) {
        throw FieldError(QStringLiteral("Поле %1 таблицы %2 не является числом или датой")
                             .arg(schema_.fields[f].name, schema_.name));
    }
    return cols_[f].i32.data();
}

const int64_t* Table::moneyColumn(int f) const {
    if (schema_.fields.at(static_cast<size_t>(f)).type != FieldType::Money) {
        throw FieldError(QStringLiteral("Поле %1 таблицы %2 не является суммой")
                             .arg(schema_.fields[f].name, schema_.name));
    }
    return cols_[f].i64.data();
}

const int8_t* Table::boolColumn(int f) const {
    if (schema_.fields.at(static_cast<size_t>(f)).type != FieldType::Boolean) {
        throw FieldError(QStringLiteral("Поле %1 таблицы %2 не является флагом")
                             .arg(schema_.fields[f].name, schema_.name));
    }
    return cols_[f].b8.data();
}

// post calls this for every value before it stores any, so a bad value throws while the record is
// still unchanged.
void Table::checkFits(int f, const Value& v) const {
    if (f < 0 || f >= static_cast<int>(cols_.size())) {
        throw FieldError(QStringLiteral("В таблице %1 нет поля номер %2").arg(schema_.name).arg(f));
    }
    const FieldDef& def = schema_.fields[f];
    if (!kindMatches(def.type, v)) {
        throw FieldError(QStringLiteral("Поле %1 таблицы %2 ожидает значение типа \"%3\"")
                             .arg(def.name, schema_.name, typeName(def.type)));
    }
    // The width counts QString UTF-16 units; with width 250, a text of 251 units throws.
    if (def.width > 0 && v.isText() && v.toText().size() > def.width) {
        throw FieldError(QStringLiteral("Текст длиннее %1 символов не помещается в поле \"%2\"")
                             .arg(def.width)
                             .arg(def.name));
    }
    // A value the program would refuse to load from a file is not taken in.
    if (const QString why = valueProblem(def, v); !why.isEmpty()) {
        throw FieldError(
            QStringLiteral("Недопустимое значение поля \"%1\": %2.").arg(def.name, why));
    }
}

void Table::checkDateParts(std::optional<Row> r, const FieldValues& values) const {
    const DateParts& parts = schema_.dateParts;
    if (parts.date < 0) return;
    // The record as it will be: the new values over the current ones.
    auto after = [&](int field) {
        // Scanning from the end lets the last entry for a field win, which matches storeValue
        // writing the entries in order, each over the one before.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            if (it->first == field) return it->second;
        }
        // For a new record (r empty), a field missing from values is empty.
        return r ? value(*r, field) : Value();
    };
    const Value date = after(parts.date);
    // A record without a date has no month or year to check.
    if (date.isNull()) return;
    const QString why = datePartsProblem(date.toDate().month(), date.toDate().year(),
                                         after(parts.month).toInt(), after(parts.year).toInt());
    if (!why.isEmpty()) {
        throw FieldError(QStringLiteral("Недопустимое значение поля \"%1\": %2.")
                             .arg(schema_.fields[parts.month].name, why));
    }
}

// Calls f with the one vector this column's type uses and with that type's empty mark, so code
// that touches every column (append, reserve, compact) is written once.
template <class F>
void Table::withStorage(Column& c, F&& f) {
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            f(c.i32, kNullI32);
            return;
        case FieldType::Money:
            f(c.i64, kNullI64);
            return;
        case FieldType::Boolean:
            f(c.b8, kNullBool);
            return;
        case FieldType::Float:
            f(c.f64, std::numeric_limits<double>::quiet_NaN());
            return;
        case FieldType::Text:
        case FieldType::Memo:
            f(c.txt, TextRef{});
            return;
    }
}

// Appends an empty cell to each column and an entry to rid_ and dead_, so all of them keep the
// same length; the new Row is that length before the push.
Row Table::appendBlank(uint32_t rid) {
    Row r = static_cast<Row>(rid_.size());
    for (Column& c : cols_)
        withStorage(c, [](auto& v, auto empty) { v.push_back(empty); });
    rid_.push_back(rid);
    dead_.push_back(0);
    ++liveCount_;
    // nextRid_ stays above every id seen, so an id that was loaded or restored is never handed out
    // again.
    if (rid >= nextRid_) nextRid_ = rid + 1;
    return r;
}

// Nothing is checked here: post runs checkFits first, and restore writes values taken from
// snapshot.
void Table::storeValue(Row r, int f, const Value& v) {
    Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
            c.i32[r] = v.isNull() ? kNullI32 : v.toInt();
            break;
        case FieldType::Date:
            c.i32[r] = v.isNull() ? kNullI32 : static_cast<int32_t>(v.toDate().toJulianDay());
            break;
        case FieldType::Money:
            c.i64[r] = v.isNull() ? kNullI64 : v.toMoney().raw();
            break;
        case FieldType::Boolean:
            c.b8[r] = v.isNull() ? kNullBool : (v.toBool() ? 1 : 0);
            break;
        case FieldType::Float:
            c.f64[r] = v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toReal();
            break;
        case FieldType::Text:
        case FieldType::Memo: {
            // Text is never overwritten in place. The old bytes stay in arena_ and are counted as
            // garbage for maybeCompact, and the new bytes are appended; changing "abc" to "abcd"
            // adds 3 to arenaGarbage_ and 4 bytes to arena_.
            arenaGarbage_ += c.txt[r].len;
            const QByteArray utf8 = v.toText().toUtf8();
            if (utf8.isEmpty()) {
                c.txt[r] = TextRef{};
            } else {
                c.txt[r] = TextRef{static_cast<uint32_t>(arena_.size()),
                                   static_cast<uint32_t>(utf8.size())};
                arena_.insert(arena_.end(), utf8.begin(), utf8.end());
            }
            break;
        }
    }
}

// Gives a full copy of the record's values, used as the before-image for rollback and for
// pendingImages.
std::vector<Value> Table::snapshot(Row r) const {
    std::vector<Value> out;
    out.reserve(cols_.size());
    for (int f = 0; f < static_cast<int>(cols_.size()); ++f)
        out.push_back(value(r, f));
    return out;
}

void Table::restore(Row r, const std::vector<Value>& values) {
    for (int f = 0; f < static_cast<int>(values.size()); ++f)
        storeValue(r, f, values[f]);
}

Row Table::insert(Operation& op, const FieldValues& values) {
    requireOperation(op);
    return post(values);
}

Row Table::post(const FieldValues& values) {
    for (const auto& [f, v] : values)
        checkFits(f, v);
    checkDateParts(std::nullopt, values);
    Row r = appendBlank(nextRid_);
    for (const auto& [f, v] : values)
        storeValue(r, f, v);
    // An insert keeps no before-image, because rollback only marks the row dead.
    pending_[r] = PendingEntry{PendingKind::Inserted, {}};
    indexCode(r);
    // noteCode only raises a cached maximum; when none is cached, maxCode() scans again later.
    noteCode(r);
    touch(r, true, 0);
    return r;
}

void Table::update(Operation& op, Row r, const FieldValues& values) {
    requireOperation(op);
    post(r, values);
}

// A dead row is skipped silently.
void Table::post(Row r, const FieldValues& values) {
    if (!isLive(r)) return;
    for (const auto& [f, v] : values)
        checkFits(f, v);
    checkDateParts(r, values);
    // Sets one bit per changed field; position f sets bit f & 63, so field 64 shares bit 0 with
    // field 0.
    uint64_t fields = 0;
    for (const auto& [f, v] : values) {
        if (value(r, f) != v) fields |= uint64_t{1} << (f & 63);
    }
    // When every value equals the current one, no pending entry is made and views are not told.
    if (fields == 0) return;
    // Only the first change to a row in an operation keeps a before-image, which is the row's
    // state when the operation began; rollback restores that state.
    if (!pending_.count(r)) pending_[r] = PendingEntry{PendingKind::Updated, snapshot(r)};
    // Only a change of the Code itself moves the record in the index.
    const bool codeChanges = schema_.hasCode && (fields & 1);
    if (codeChanges) {
        // These must run while the old Code is still in cols_[0], because both read it from there.
        unindexCode(r);
        forgetCode(r);
    }
    for (const auto& [f, v] : values)
        storeValue(r, f, v);
    if (codeChanges) {
        indexCode(r);
        noteCode(r);
    }
    touch(r, false, fields);
}

void Table::remove(Operation& op, Row r) {
    requireOperation(op);
    if (!isLive(r)) return;
    auto it = pending_.find(r);
    // The record has not changed in this operation yet, so its current values become the image
    // that rollback puts back.
    if (it == pending_.end()) {
        pending_[r] = PendingEntry{PendingKind::Deleted, snapshot(r)};
    } else if (it->second.kind == PendingKind::Inserted) {
        pending_.erase(it);
    } else {
        it->second.kind = PendingKind::Deleted;
    }
    unindexCode(r);
    forgetCode(r);
    for (Column& c : cols_) {
        // The dead row's text becomes garbage for maybeCompact to reclaim.
        if (c.type == FieldType::Text || c.type == FieldType::Memo) arenaGarbage_ += c.txt[r].len;
    }
    // The row stays in place, so other Rows keep their numbers until compact().
    dead_[r] = 1;
    --liveCount_;
    touch(r, true, 0);
}

// Handles each live row as remove does, but resets the code index, the duplicate flag and the
// maximum once at the end instead of per row.
void Table::clear(Operation& op) {
    requireOperation(op);
    for (Row r = 0; r < dead_.size(); ++r) {
        if (dead_[r]) continue;
        auto it = pending_.find(r);
        if (it == pending_.end()) {
            pending_[r] = PendingEntry{PendingKind::Deleted, snapshot(r)};
        } else if (it->second.kind == PendingKind::Inserted) {
            pending_.erase(it);
        } else {
            it->second.kind = PendingKind::Deleted;
        }
        dead_[r] = 1;
        touch(r, true, 0);
    }
    liveCount_ = 0;
    codeIndex_.clear();
    duplicateCodes_ = false;
    // The maximum is set to 0 as a known value rather than cleared, since no live record is left.
    maxCode_ = 0;
}

// Returns -1, 0 or 1. An empty Integer, Date or Money cell holds its type's lowest value and so
// sorts first, and an empty Boolean (-1) sorts before false.
int Table::compare(Row a, Row b, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            return (c.i32[a] > c.i32[b]) - (c.i32[a] < c.i32[b]);
        case FieldType::Money:
            return (c.i64[a] > c.i64[b]) - (c.i64[a] < c.i64[b]);
        case FieldType::Boolean:
            return (c.b8[a] > c.b8[b]) - (c.b8[a] < c.b8[b]);
        case FieldType::Float: {
            double x = c.f64[a], y = c.f64[b];
            bool nx = std::isnan(x), ny = std::isnan(y);
            if (nx || ny) return ny - nx;  // empty first
            return (x > y) - (x < y);
        }
        case FieldType::Text:
        case FieldType::Memo: {
            auto [pa, la] = textBytes(a, f);
            auto [pb, lb] = textBytes(b, f);
            // Both texts are folded on every call before the byte comparison, so a sort folds each
            // text many times.
            std::string fa = foldUtf8(pa, la), fb = foldUtf8(pb, lb);
            int cmp = fa.compare(fb);
            return (cmp > 0) - (cmp < 0);
        }
    }
    return 0;
}

bool Table::meets(Row r, const FilterCondition& c) const {
    const Column& col = cols_[c.field];
    bool eq;
    switch (col.type) {
        case FieldType::Integer:
        case FieldType::Date: {
            const int32_t v = col.i32[r];
            eq = v != kNullI32 && v == c.number;
            break;
        }
        case FieldType::Money: {
            const int64_t v = col.i64[r];
            eq = v != kNullI64 && v == c.number;
            break;
        }
        case FieldType::Boolean:
            // An empty Boolean counts as false, so c.number 0 matches both empty and false cells.
            eq = (col.b8[r] == 1 ? 1 : 0) == c.number;
            break;
        case FieldType::Text:
        case FieldType::Memo: {
            const auto [p, len] = textBytes(r, c.field);
            eq = len == static_cast<uint32_t>(c.text.size()) &&
                 (len == 0 || std::memcmp(p, c.text.constData(), len) == 0);
            break;
        }
        default:
            // A Float field never counts as equal, so a condition with equal false matches every
            // row.
            eq = false;
    }
    // With c.equal false the test is inverted: the row is kept when the values differ, and an
    // empty cell then counts as differing.
    return eq == c.equal;
}

// ---- Views -------------------------------------------------------------------

void Table::addObserver(TableObserver* o) {
    views_.push_back(o);
}

void Table::removeObserver(TableObserver* o) {
    views_.erase(std::remove(views_.begin(), views_.end(), o), views_.end());
}

// Nothing is recorded when no observer listens. Rows gather until publish(), and the structural
// flag and field bits pile up over every touch in between.
void Table::touch(Row r, bool structural, uint64_t fields) {
    if (views_.empty()) return;
    touched_.push_back(r);
    touchedStructure_ = touchedStructure_ || structural;
    touchedFields_ |= fields;
}

// Sorting and unique report a row touched many times only once: touches 5, 2, 5 become [2, 5].
void Table::publish() {
    if (touched_.empty()) return;
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
    std::vector<Row> changed;
    // touched_ and the flags are reset before any observer is called, so the next batch starts
    // empty.
    changed.swap(touched_);
    const bool structural = touchedStructure_;
    const uint64_t fields = touchedFields_;
    touchedStructure_ = false;
    touchedFields_ = 0;
    for (TableObserver* v : views_)
        v->tableChanged(changed, structural, fields);
}

// ---- Codes -----------------------------------------------------------------

void Table::indexCode(Row r) {
    // Only tables whose lookups target them keep the index; the others are searched by a scan in
    // findCode.
    if (!schema_.indexCodes) return;
    int32_t code = cols_[0].i32[r];
    if (code == kNullI32) return;
    // A duplicate code keeps a single entry pointing at the lower Row and sets duplicateCodes_, so
    // that unindexCode looks for a successor.
    auto [it, inserted] = codeIndex_.emplace(code, r);
    if (!inserted) {
        duplicateCodes_ = true;
        if (r < it->second) it->second = r;
    }
}

void Table::unindexCode(Row r) {
    if (!schema_.indexCodes) return;
    int32_t code = cols_[0].i32[r];
    auto it = codeIndex_.find(code);
    // The entry is absent or belongs to another row with the same code, so nothing is removed.
    if (it == codeIndex_.end() || it->second != r) return;
    codeIndex_.erase(it);
    // Another live record with the same code (only in damaged data) takes over.
    if (!duplicateCodes_) return;
    // This linear scan runs only once duplicates have been seen.
    for (Row o = 0; o < dead_.size(); ++o) {
        if (o != r && !dead_[o] && cols_[0].i32[o] == code) {
            codeIndex_[code] = o;
            break;
        }
    }
}

void Table::noteCode(Row r) {
    // An empty maxCode_ means unknown, and maxCode() computes it when asked.
    if (!schema_.hasCode || !maxCode_) return;
    const int32_t code = cols_[0].i32[r];
    if (code != kNullI32 && code > *maxCode_) maxCode_ = code;
}

void Table::forgetCode(Row r) {
    // The highest code going means finding the next highest, when asked.
    if (schema_.hasCode && maxCode_ && cols_[0].i32[r] == *maxCode_) maxCode_.reset();
}

void Table::rebuildCodeIndex() {
    // The cached maximum becomes unknown even for a table without an index.
    maxCode_.reset();
    duplicateCodes_ = false;
    codeIndex_.clear();
    if (!schema_.indexCodes) return;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) indexCode(r);
    }
}

std::optional<Row> Table::findCode(int32_t code) const {
    if (!schema_.hasCode) return std::nullopt;
    if (schema_.indexCodes) {
        auto it = codeIndex_.find(code);
        if (it == codeIndex_.end()) return std::nullopt;
        return it->second;
    }
    // Without an index, the scan returns the lowest live Row holding the code.
    const auto& codes = cols_[0].i32;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r] && codes[r] == code) return r;
    }
    return std::nullopt;
}

int32_t Table::maxCode() const {
    if (!schema_.hasCode) return 0;
    if (maxCode_) return *maxCode_;
    // Caches the largest live code; a table with no live code gives 0, and one whose codes are all
    // negative gives a negative result.
    int32_t best = 0;
    bool any = false;
    const auto& codes = cols_[0].i32;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (dead_[r] || codes[r] == kNullI32) continue;
        if (!any || codes[r] > best) best = codes[r];
        any = true;
    }
    maxCode_ = any ? best : 0;
    return *maxCode_;
}

// ---- Durable changes -------------------------------------------------------

std::vector<Table::Change> Table::pendingChanges() const {
    std::vector<Change> out;
    out.reserve(pending_.size());
    for (const auto& [r, e] : pending_) {
        // Inserted and Updated entries become an upsert and Deleted entries a delete; sorting by
        // Row makes the order repeatable.
        out.push_back(Change{
            r, rid_[r], e.kind == PendingKind::Deleted ? ChangeKind::Delete : ChangeKind::Upsert});
    }
    std::sort(out.begin(), out.end(),
              [](const Change& a, const Change& b) { return a.row < b.row; });
    return out;
}

std::vector<Table::Image> Table::pendingImages() const {
    std::vector<Image> out;
    out.reserve(pending_.size());
    for (const auto& [r, e] : pending_) {
        Image im{rid_[r], std::nullopt, std::nullopt};
        if (e.kind != PendingKind::Inserted) im.before = e.before;
        if (e.kind != PendingKind::Deleted && !dead_[r]) im.after = snapshot(r);
        // A field changed and then changed back (Summ 100 to 200 to 100) leaves before equal to
        // after, so no image is made.
        if (im.before == im.after) continue;
        out.push_back(std::move(im));
    }
    std::sort(out.begin(), out.end(), [](const Image& a, const Image& b) { return a.rid < b.rid; });
    return out;
}

// Puts a record back under its old id; values are checked with checkFits, but its date parts are
// not checked here.
Row Table::restoreRecord(Operation& op, uint32_t rid, const std::vector<Value>& values) {
    requireOperation(op);
    for (int f = 0; f < static_cast<int>(values.size()); ++f)
        checkFits(f, values[f]);
    const uint32_t next = nextRid_;
    const Row r = appendBlank(rid);
    // A record put back keeps its own id; new ones go on from the highest.
    nextRid_ = std::max(next, rid + 1);
    restore(r, values);
    pending_[r] = PendingEntry{PendingKind::Inserted, {}};
    indexCode(r);
    noteCode(r);
    touch(r, true, 0);
    return r;
}

void Table::acceptChanges(bool notify) {
    // Clearing the pending entries drops the before-images, so this operation can no longer be
    // rolled back.
    pending_.clear();
    // Held until notifyViews(): listeners hear nothing before every table of
    // the commit has taken its changes.
    for (TableObserver* v : views_)
        v->tableHold();
    publish();
    // Compacting waits until pending_ is empty, because pending_ is keyed by Rows that compact
    // renumbers.
    maybeCompact();
    // With notify false, the caller must call notifyViews later to release the holds placed above.
    if (notify) notifyViews();
}

void Table::notifyViews() {
    // A listener may destroy views; walk a copy.
    const std::vector<TableObserver*> views = views_;
    for (TableObserver* v : views) {
        // A view that is no longer registered is skipped, because a listener called before it may
        // have removed it.
        if (std::find(views_.begin(), views_.end(), v) != views_.end()) v->tableRelease();
    }
}

void Table::rollbackChanges() {
    if (pending_.empty()) return;
    // An Inserted row is marked dead, an Updated row gets its before-image back, and a Deleted row
    // gets its values back and is marked live again.
    for (auto& [r, e] : pending_) {
        switch (e.kind) {
            case PendingKind::Inserted:
                if (!dead_[r]) {
                    dead_[r] = 1;
                    --liveCount_;
                }
                break;
            case PendingKind::Updated:
                restore(r, e.before);
                break;
            case PendingKind::Deleted:
                restore(r, e.before);
                if (dead_[r]) {
                    dead_[r] = 0;
                    ++liveCount_;
                }
                break;
        }
    }
    pending_.clear();
    // Owned views were never told of these changes.
    touched_.clear();
    touchedStructure_ = false;
    touchedFields_ = 0;
    // Any rolled-back row may have had its Code changed, so the index and the maximum are rebuilt
    // from scratch.
    rebuildCodeIndex();
    maybeCompact();
}

void Table::maybeCompact() {
    // Compacting renumbers Rows, which would leave pending_ pointing at the wrong rows.
    if (!pending_.empty()) return;
    const size_t dead = dead_.size() - liveCount_;
    // Dead rows trigger a compaction when they are over a quarter of the live ones, or on any dead
    // row in a table under 4096 rows. With 10000 live and 2000 dead there is none, since 8000 is
    // not over 10000 and there are 12000 rows.
    if (dead > 0 && (dead * 4 > liveCount_ || dead_.size() < 4096)) {
        compact();
    } else if (arenaGarbage_ > (1u << 20) && arenaGarbage_ * 2 > arena_.size()) {
        compact();
    }
}

void Table::compact() {
    const size_t oldSize = dead_.size();
    // newIndex maps each old Row to its new Row, or to UINT32_MAX when the row was removed; views
    // get it to move or drop their rows.
    std::vector<uint32_t> newIndex(oldSize, UINT32_MAX);
    uint32_t n = 0;
    for (Row r = 0; r < oldSize; ++r) {
        if (!dead_[r]) newIndex[r] = n++;
    }
    std::vector<char> arena;
    // The new arena is reserved for the live text only.
    arena.reserve(arena_.size() - std::min(arena_.size(), arenaGarbage_));
    for (Column& c : cols_) {
        withStorage(c, [&](auto& values, auto) {
            std::remove_reference_t<decltype(values)> kept;
            kept.reserve(n);
            for (Row r = 0; r < oldSize; ++r) {
                if (dead_[r]) continue;
                auto v = values[r];
                // Text is copied into the new arena with its offset rewritten; an empty text keeps
                // TextRef{}.
                if constexpr (std::is_same_v<decltype(v), TextRef>) {
                    if (v.len > 0) {
                        TextRef moved{static_cast<uint32_t>(arena.size()), v.len};
                        arena.insert(arena.end(), arena_.begin() + v.off,
                                     arena_.begin() + v.off + v.len);
                        v = moved;
                    }
                }
                kept.push_back(v);
            }
            values.swap(kept);
        });
    }
    arena_.swap(arena);
    arenaGarbage_ = 0;
    std::vector<uint32_t> rids;
    rids.reserve(n);
    for (Row r = 0; r < oldSize; ++r) {
        if (!dead_[r]) rids.push_back(rid_[r]);
    }
    rid_.swap(rids);
    // Every row left is live.
    dead_.assign(n, 0);
    for (TableObserver* v : views_)
        v->tableRowsMoved(newIndex);
    // The Rows have changed, so the code index is rebuilt.
    rebuildCodeIndex();
}

// ---- Loading -----------------------------------------------------------------

void Table::loadBegin(size_t expectedRows) {
    // Empties every vector, whatever the column's type, and then reserves room for expectedRows in
    // the one vector that the type uses.
    for (Column& c : cols_) {
        c.i32.clear();
        c.i64.clear();
        c.b8.clear();
        c.f64.clear();
        c.txt.clear();
        withStorage(c, [&](auto& v, auto) { v.reserve(expectedRows); });
    }
    arena_.clear();
    arenaGarbage_ = 0;
    rid_.clear();
    rid_.reserve(expectedRows);
    dead_.clear();
    dead_.reserve(expectedRows);
    liveCount_ = 0;
    // Ids start at 1, and loaded rows raise nextRid_ through appendBlank.
    nextRid_ = 1;
    pending_.clear();
    codeIndex_.clear();
    maxCode_.reset();
    touched_.clear();
    // The views drop their records now: none of the old Rows is valid.
    for (TableObserver* v : views_)
        v->tableReloaded();
}

void Table::loadAppendPart(Table& part) {
    // Each of part's vectors is let go as soon as it is copied, so that the
    // merge holds the records twice only one column at a time.
    auto take = [](auto& to, auto& from) {
        to.insert(to.end(), from.begin(), from.end());
        std::remove_reference_t<decltype(from)>().swap(from);
    };
    // The shift is taken before part's arena is appended: with a 500-byte arena, part's text at
    // offset 10 moves to 510.
    const uint32_t shift = static_cast<uint32_t>(arena_.size());
    for (size_t f = 0; f < cols_.size(); ++f) {
        Column& c = cols_[f];
        Column& p = part.cols_[f];
        take(c.i32, p.i32);
        take(c.i64, p.i64);
        take(c.b8, p.b8);
        take(c.f64, p.f64);
        const size_t at = c.txt.size();
        take(c.txt, p.txt);
        // Only non-empty refs are shifted, and empty ones keep offset 0.
        for (size_t i = at; i < c.txt.size(); ++i) {
            if (c.txt[i].len) c.txt[i].off += shift;
        }
    }
    take(arena_, part.arena_);
    take(rid_, part.rid_);
    take(dead_, part.dead_);
    liveCount_ += part.liveCount_;
    nextRid_ = std::max(nextRid_, part.nextRid_);
    // part is left empty and can take the next block; its views are told it was reloaded.
    part.loadBegin(0);
}

void Table::loadEnd() {
    // The text is not shrunk to fit: that would copy all of it, and room
    // that was reserved for the load and never written takes no memory.
    rebuildCodeIndex();
    // Views hear a reload again here, so they rebuild from the complete data.
    for (TableObserver* v : views_)
        v->tableReloaded();
}

void Table::renumberRids() {
    // Live rows get ids 1..n in Row order, and dead rows keep their old ids.
    uint32_t next = 1;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) rid_[r] = next++;
    }
    nextRid_ = next;
}

size_t Table::memoryBytes() const {
    // The text's room beyond its end was never written and holds no memory.
    size_t total = arena_.size() + rid_.capacity() * sizeof(uint32_t) + dead_.capacity();
    for (const Column& c : cols_) {
        total += c.i32.capacity() * 4 + c.i64.capacity() * 8 + c.f64.capacity() * 8 +
                 c.b8.capacity() + c.txt.capacity() * sizeof(TextRef);
    }
    // Each index entry is counted as 32 bytes.
    total += codeIndex_.size() * 32;
    return total;
}

}  // namespace velmara
