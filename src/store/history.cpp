// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/history.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "common/clock.h"
#include "store/database.h"
#include "store/operation.h"
#include "store/table.h"

namespace velmara {

namespace {

// Stamps are written and parsed with this format, in record and entryAt, so changing it would
// leave old entries with invalid times.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// Tables whose changes are no part of the history.
bool recorded(const TableSchema& s) {
    // History is left out so that writing an entry does not record itself. readImages refuses any
    // entry that names a table this excludes.
    return s.stored() && s.id != TableId::History && s.id != TableId::Sets && s.id != TableId::S &&
           s.id != TableId::CountOutDue;
}

// ---- Images as text ------------------------------------------------------------
// One entry's images: {"v":1,"tables":[{"t":"tbRash","f":[field names],
// "r":[[rid, before or null, after or null], ...]}, ...]}. Values by kind:
// integers and floating values as numbers, money as the text of its
// ten-thousandths (exact beyond a double), dates as "yyyy-MM-dd", flags as
// true/false, texts as texts, an empty field as null. Fields are named so
// that an entry outlives a table that later gains a field.

QJsonValue toJson(const Value& v) {
    // Null is checked first, so an empty field of any type is written as null. Integers are
    // checked before money, and text is what remains.
    if (v.isNull()) return QJsonValue::Null;
    if (v.isInt()) return v.toInt();
    if (v.isMoney()) return QString::number(v.toMoney().raw());
    if (v.isDate()) return v.toDate().toString(kDayFormat);
    if (v.isBool()) return v.toBool();
    if (v.isReal()) return v.toReal();
    return v.toText();
}

// An absent image, meaning no record before an insert or after a removal, becomes null. Otherwise
// the array follows the schema's field order.
QJsonValue imageJson(const std::optional<std::vector<Value>>& image) {
    if (!image) return QJsonValue::Null;
    QJsonArray a;
    for (const Value& v : *image)
        a.append(toJson(v));
    return a;
}

// The message says nothing changed because these errors are thrown while reading and checking,
// before replay writes anything.
StoreError damagedEntry(const QString& detail) {
    return StoreError(
        QStringLiteral("История операций повреждена (%1). Ничего не изменено.").arg(detail));
}

// The JSON value is checked against the type of today's field, and each mismatch throws
// damagedEntry, naming the field.
Value fromJson(const QJsonValue& j, const FieldDef& f) {
    if (j.isNull()) return Value();
    auto bad = [&] { return damagedEntry(QStringLiteral("поле %1").arg(f.name)); };
    switch (f.type) {
        case FieldType::Integer: {
            // Not a whole number reads as the lowest, which is the empty mark
            // and so refused like any value out of range.
            const qint64 n = j.toInteger(std::numeric_limits<qint64>::min());
            // INT32_MIN itself is refused as well, so -2147483648 throws while -2147483647 passes.
            if (n <= INT32_MIN || n > INT32_MAX) throw bad();
            return Value(static_cast<int>(n));
        }
        case FieldType::Money: {
            bool ok = false;
            // A value that is not a string reads as empty text and fails the conversion. For
            // example, "3505000" is 350.5 and passes if it is in range.
            const qint64 raw = j.toString().toLongLong(&ok);
            const Money m = Money::fromRaw(raw);
            if (!ok || !m.inRange()) throw bad();
            return Value(m);
        }
        case FieldType::Date: {
            // Only the exact form is accepted: "2026-2-3" fails.
            const QDate d = QDate::fromString(j.toString(), kDayFormat);
            if (!d.isValid()) throw bad();
            return Value(d);
        }
        case FieldType::Boolean:
            if (!j.isBool()) throw bad();
            return Value(j.toBool());
        case FieldType::Float:
            // Any JSON number passes, so a whole value such as 2 is accepted as 2.0.
            if (!j.isDouble()) throw bad();
            return Value(j.toDouble());
        case FieldType::Text:
        case FieldType::Memo:
            if (!j.isString()) throw bad();
            return Value(j.toString());
    }
    // Reached only for a type the switch does not list.
    return Value();
}

// The pending images of one recorded table, as collected by record() and written by imagesText.
struct TableImages {
    TableId table;
    std::vector<Table::Image> images;
};

// Field names are written in schema order and every image follows that order, which lets
// readImages map them onto a later schema.
QString imagesText(const std::vector<TableImages>& parts) {
    QJsonArray tables;
    for (const TableImages& p : parts) {
        const TableSchema& s = schemaOf(p.table);
        QJsonArray fields;
        for (const FieldDef& f : s.fields)
            fields.append(f.name);
        QJsonArray records;
        for (const Table::Image& im : p.images)
            records.append(
                QJsonArray{static_cast<qint64>(im.rid), imageJson(im.before), imageJson(im.after)});
        tables.append(QJsonObject{{QStringLiteral("t"), s.name},
                                  {QStringLiteral("f"), fields},
                                  {QStringLiteral("r"), records}});
    }
    // readImages accepts version 1 only.
    const QJsonObject root{{QStringLiteral("v"), 1}, {QStringLiteral("tables"), tables}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// One entry's images read back against today's tables.
struct ReadImages {
    // Points into the Database, so a ReadImages is valid only while that Database lives.
    Table* table;
    struct Record {
        uint32_t rid;
        std::optional<std::vector<Value>> before;
        std::optional<std::vector<Value>> after;
    };
    std::vector<Record> records;
    std::vector<bool> known;  // fields of today's table that the entry holds
};

// Any parse or shape error throws, and so does any value that fits no field type. replay calls
// this first, so a bad entry stops before anything is checked or written.
std::vector<ReadImages> readImages(Database& db, const QString& text) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (doc.isNull() || !doc.isObject()) throw damagedEntry(err.errorString());
    const QJsonObject root = doc.object();
    // A missing or non-numeric "v" reads as 0 and is refused.
    if (root.value(QStringLiteral("v")).toInt() != 1) {
        throw damagedEntry(QStringLiteral("неизвестная версия"));
    }
    std::vector<ReadImages> out;
    for (const QJsonValue& tv : root.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject to = tv.toObject();
        const QString name = to.value(QStringLiteral("t")).toString();
        const TableSchema* s = schemaByName(name);
        if (!s || !recorded(*s)) throw damagedEntry(QStringLiteral("таблица %1").arg(name));
        ReadImages part{&db.table(s->id), {}, std::vector<bool>(s->fields.size(), false)};
        // For example, entry fields [Code, Sum, Old] against today's [Code, Date, Sum] give at =
        // [0, 2, -1] and known = [true, false, true]; values of Old are dropped.
        std::vector<int> at;  // the entry's field -> today's field (-1: gone)
        for (const QJsonValue& fv : to.value(QStringLiteral("f")).toArray()) {
            const int i = s->fieldIndex(fv.toString());
            at.push_back(i);
            if (i >= 0) part.known[static_cast<size_t>(i)] = true;
        }
        auto image = [&](const QJsonValue& j) -> std::optional<std::vector<Value>> {
            if (j.isNull()) return std::nullopt;
            const QJsonArray a = j.toArray();
            if (a.size() != static_cast<qsizetype>(at.size())) {
                throw damagedEntry(QStringLiteral("запись таблицы %1").arg(name));
            }
            // Fields of today's table that the entry lacks are left as empty values; replay masks
            // them out with known.
            std::vector<Value> values(s->fields.size());
            for (qsizetype k = 0; k < a.size(); ++k) {
                const int i = at[static_cast<size_t>(k)];
                if (i >= 0) values[static_cast<size_t>(i)] = fromJson(a[k], s->fields[i]);
            }
            return values;
        };
        for (const QJsonValue& rv : to.value(QStringLiteral("r")).toArray()) {
            const QJsonArray r = rv.toArray();
            // A record that is not exactly three elements reads as rid 0 and is refused, as is a
            // rid above INT32_MAX.
            const qint64 rid = r.size() == 3 ? r[0].toInteger() : 0;
            if (rid < 1 || rid > INT32_MAX) {
                throw damagedEntry(QStringLiteral("номер записи таблицы %1").arg(name));
            }
            part.records.push_back({static_cast<uint32_t>(rid), image(r[1]), image(r[2])});
        }
        out.push_back(std::move(part));
    }
    return out;
}

// ---- Naming an unnamed operation ---------------------------------------------------

QString tableWord(TableId id) {
    // Tables without a word here are named by their schema name.
    switch (id) {
        case TableId::Cat:
            return QStringLiteral("категории расходов");
        case TableId::UnCat:
            return QStringLiteral("подкатегории");
        case TableId::InData:
            return QStringLiteral("источники доходов");
        case TableId::Users:
            return QStringLiteral("пользователи");
        case TableId::Counts:
            return QStringLiteral("счета");
        case TableId::InList:
            return QStringLiteral("доходы");
        case TableId::Rash:
            return QStringLiteral("расходы");
        case TableId::Credit:
            return QStringLiteral("кредиты и долги");
        case TableId::CrList:
            return QStringLiteral("погашения");
        case TableId::IC:
            return QStringLiteral("займы");
        case TableId::Show:
            return QStringLiteral("напоминания");
        case TableId::RashPlan:
            return QStringLiteral("план расходов");
        case TableId::DohodPlan:
            return QStringLiteral("план доходов");
        case TableId::MailIn:
            return QStringLiteral("записи из почты");
        case TableId::ImpRule:
            return QStringLiteral("правила импорта");
        case TableId::ImpFitId:
            return QStringLiteral("импортированные операции");
        case TableId::ImpCsv:
            return QStringLiteral("разметка выписок");
        default:
            return schemaOf(id).name;
    }
}

// An expense or an income alone (its balance aside) is named by itself:
// "расход 350,50 «Такси», 13.12.2026".
bool nameRecord(Database& db, const std::vector<TableImages>& parts, QString* what,
                std::optional<Money>* sum) {
    const TableImages* record = nullptr;
    bool fromMail = false;
    for (const TableImages& p : parts) {
        if (p.table == TableId::Counts) continue;
        // A letter booked with its record.
        if (p.table == TableId::MailIn && p.images.size() == 1) {
            // The letter's image is not used for naming; it only adds "(из письма)".
            fromMail = true;
            continue;
        }
        // Any second record part, any other table, or more than one image means the change is not
        // a single expense or income. For example, Rash(1) plus Counts(1) is named; two Rash
        // records are not.
        if (record || (p.table != TableId::Rash && p.table != TableId::InList) ||
            p.images.size() != 1) {
            return false;
        }
        record = &p;
    }
    if (!record) return false;
    const Table::Image& im = record->images.front();
    const bool expense = record->table == TableId::Rash;
    const RecordFields& f = expense ? kExpenseFields : kIncomeFields;
    // A removal has no after image, so it is named by the values removed.
    const std::vector<Value>& v = im.after ? *im.after : *im.before;
    QString kind;
    if (!im.before) {
        kind = expense ? QStringLiteral("расход") : QStringLiteral("доход");
    } else if (!im.after) {
        kind = expense ? QStringLiteral("удаление расхода") : QStringLiteral("удаление дохода");
    } else {
        kind = expense ? QStringLiteral("изменение расхода") : QStringLiteral("изменение дохода");
    }
    const Money m = v[static_cast<size_t>(f.sum)].toMoney();
    QString group;
    // The group is looked up by code in the group table, and its field 1 gives the name. When
    // there is no group or the name is empty, the record's info text is used instead.
    const Table& groups = db.table(f.groups);
    if (auto g = groups.findCode(v[static_cast<size_t>(f.group)].toInt())) {
        group = groups.text(*g, 1);
    }
    if (group.isEmpty()) group = v[static_cast<size_t>(f.info)].toText();
    *what = kind + QLatin1Char(' ') + historySum(m);
    if (!group.isEmpty()) *what += QStringLiteral(" «%1»").arg(group);
    const QDate day = v[static_cast<size_t>(f.date)].toDate();
    // An invalid or empty date leaves the name without a day.
    if (day.isValid()) *what += QStringLiteral(", ") + day.toString(QStringLiteral("dd.MM.yyyy"));
    if (fromMail) *what += QStringLiteral(" (из письма)");
    *sum = m;
    return true;
}

// For example, "изменение: расходы (2), счета (1)".
QString nameByTables(const std::vector<TableImages>& parts) {
    QStringList words;
    for (const TableImages& p : parts)
        words << QStringLiteral("%1 (%2)").arg(tableWord(p.table)).arg(p.images.size());
    return QStringLiteral("изменение: ") + words.join(QStringLiteral(", "));
}

// A stamp that does not parse gives an invalid QDateTime, and a missing code gives 0.
HistoryEntry entryAt(const Table& t, Row r) {
    HistoryEntry e;
    e.code = t.intOr(r, F::History::Code, 0);
    e.when = QDateTime::fromString(t.text(r, F::History::Stamp), kStampFormat);
    e.what = t.text(r, F::History::What);
    e.sum = t.moneyValue(r, F::History::Sum);
    e.undone = t.boolean(r, F::History::Undone);
    e.images = t.text(r, F::History::Images);
    return e;
}

// Every entry's row, oldest first.
std::vector<Row> rowsByCode(const Table& t) {
    // Rows without a code sort as 0, so they come before all others.
    std::vector<Row> rows = t.allRows();
    std::sort(rows.begin(), rows.end(), [&](Row a, Row b) {
        return t.intOr(a, F::History::Code, 0) < t.intOr(b, F::History::Code, 0);
    });
    return rows;
}

// Keeps the flag of entries undone within one operation that undoes many.
struct ReplayGuard {
    bool& flag;
    // While the flag is set, record() ignores the changes replay makes. The destructor clears it
    // even when replay throws.
    explicit ReplayGuard(bool& f) : flag(f) { flag = true; }
    ~ReplayGuard() { flag = false; }
};

}  // namespace

QString historySum(Money m) {
    // Money is kept in ten-thousandths, so dividing by 100 after rounding gives cents. For
    // example, raw 3505050 rounds to 3505100, which gives 35051 cents and prints "350,51"; raw
    // -123450 gives -1235 cents and prints "-12,35".
    const int64_t cents = m.rounded(2, Money::Rounding::HalfAwayFromZero).raw() / 100;
    const int64_t a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

OperationHistory::OperationHistory(Database& db) : db_(db) {}

// For keepOut, only a depth-1 call counts, and a call with keepOut never sets a name. Otherwise a
// name is replaced only by a shallower one. For example, depth 2 "A" and then depth 1 "B" leaves
// B; a later depth 2 "C" is ignored.
void OperationHistory::label(int depth, const QString& what, std::optional<Money> sum,
                             bool keepOut) {
    // Only the outermost operation keeps the whole out.
    if (keepOut) {
        if (depth == 1) keepOut_ = true;
        return;
    }
    // The outermost operation names the whole; of inner ones, the first.
    if (labelDepth_ != 0 && labelDepth_ <= depth) return;
    labelDepth_ = depth;
    what_ = what;
    sum_ = sum;
}

// Called after every record() path, so each operation starts unnamed and not kept out.
void OperationHistory::forgetLabel() {
    keepOut_ = false;
    labelDepth_ = 0;
    what_.clear();
    sum_.reset();
}

// Each path, recorded or not, clears the label. Otherwise all pending images of recorded tables
// become one new entry, written inside the same operation as the changes.
void OperationHistory::record(Operation& op) {
    if (replaying_ || keepOut_ || !recording_ || db_.readOnly() || db_.DBLoadError()) {
        forgetLabel();
        return;
    }
    std::vector<TableImages> parts;
    for (int i = 0; i < kTableCount; ++i) {
        Table& t = db_.table(static_cast<TableId>(i));
        if (!recorded(t.schema()) || !t.hasPendingChanges()) continue;
        TableImages p{t.id(), t.pendingImages()};
        if (!p.images.empty()) parts.push_back(std::move(p));
    }
    // The label is copied out before forgetLabel clears it, and the clearing happens before the
    // early return for an operation with no recorded changes.
    QString what = what_;
    std::optional<Money> sum = sum_;
    const bool named = labelDepth_ != 0;
    forgetLabel();
    if (parts.empty()) return;
    // An explicit label always wins. Without one, a single expense or income is named by itself,
    // and anything else by its tables.
    if (!named && !nameRecord(db_, parts, &what, &sum)) what = nameByTables(parts);

    Table& h = db_.tbHistory();
    // A new operation after undos: what was undone can no longer be redone.
    std::vector<Row> rows = rowsByCode(h);
    // Undone entries are dropped, so redo has nothing left after a new operation.
    std::vector<Row> kept;
    for (Row r : rows) {
        if (h.boolean(r, F::History::Undone)) {
            h.remove(op, r);
        } else {
            kept.push_back(r);
        }
    }
    // This leaves kKept - 1 of the newest entries so that, with the new one, there are kKept. For
    // example, with kept.size() == kKept, only the oldest is removed; with fewer, none is.
    for (size_t i = 0; i + kKept <= kept.size(); ++i)
        h.remove(op, kept[i]);
    static const SystemClock systemClock;
    // A set clock_ replaces the system clock for stamps.
    const QDateTime now = (clock_ ? clock_ : &systemClock)->now();
    // The text is cut to kInfoWidth to fit the field.
    h.insert(op, {{F::History::Code, db_.nextCode(TableId::History)},
                  {F::History::Stamp, now.toString(kStampFormat)},
                  {F::History::What, what.left(kInfoWidth)},
                  {F::History::Sum, sum ? Value(*sum) : Value()},
                  {F::History::Undone, false},
                  {F::History::Images, imagesText(parts)}});
}

// Newest first: the sorted rows are walked from the end.
std::vector<HistoryEntry> OperationHistory::entries() const {
    const Table& h = db_.table(TableId::History);
    std::vector<Row> rows = rowsByCode(h);
    std::vector<HistoryEntry> out;
    out.reserve(rows.size());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        out.push_back(entryAt(h, *it));
    return out;
}

// Undo goes from the newest entry that is not undone.
std::optional<HistoryEntry> OperationHistory::nextUndo() const {
    const Table& h = db_.table(TableId::History);
    const std::vector<Row> rows = rowsByCode(h);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!h.boolean(*it, F::History::Undone)) return entryAt(h, *it);
    }
    return std::nullopt;
}

std::optional<HistoryEntry> OperationHistory::nextRedo() const {
    const Table& h = db_.table(TableId::History);
    // Undo marks entries from the newest down, so the oldest undone entry is the one undone last,
    // and redo brings it back first.
    for (Row r : rowsByCode(h)) {
        if (h.boolean(r, F::History::Undone)) return entryAt(h, r);
    }
    return std::nullopt;
}

void OperationHistory::replay(Operation& op, const HistoryEntry& entry, bool undo) {
    const std::vector<ReadImages> parts = readImages(db_, entry.images);
    // The message names the record by its Code when the image has one, and otherwise by rid.
    auto refuse = [&](const Table& t, const std::optional<std::vector<Value>>& image,
                      uint32_t rid) {
        QString which = QStringLiteral("запись №%1").arg(rid);
        if (image && t.schema().hasCode && (*image)[0].isInt()) {
            which = QStringLiteral("запись с кодом %1").arg((*image)[0].toInt());
        }
        return StoreError(QStringLiteral("Операцию «%1» нельзя %2: %3 в таблице «%4» изменилась "
                                         "после нее (данные меняла другая программа?). Ничего "
                                         "не изменено.")
                              .arg(entry.what,
                                   undo ? QStringLiteral("отменить") : QStringLiteral("вернуть"),
                                   which, tableWord(t.id())));
    };
    // Every record is checked before any is changed.
    std::vector<std::unordered_map<uint32_t, Row>> where(parts.size());
    // where maps each rid to today's row, both for the comparison and for the writes that follow.
    for (size_t p = 0; p < parts.size(); ++p) {
        const Table& t = *parts[p].table;
        for (Row r : t.allRows())
            where[p].emplace(t.rid(r), r);
        for (const ReadImages::Record& rec : parts[p].records) {
            // To undo, today's record must equal the after image; to redo, the before image.
            // Absent on both sides means the record is still missing, as expected.
            const auto& expected = undo ? rec.after : rec.before;
            auto at = where[p].find(rec.rid);
            std::optional<std::vector<Value>> now;
            if (at != where[p].end()) {
                now = t.recordValues(at->second);
                // A field the entry does not know is not compared.
                for (size_t f = 0; f < now->size(); ++f) {
                    // Fields the entry does not know are copied from the expected image, or
                    // emptied when that is absent, so they never cause a mismatch.
                    if (!parts[p].known[f]) (*now)[f] = expected ? (*expected)[f] : Value();
                }
            }
            if (now != expected) throw refuse(t, expected ? expected : now, rec.rid);
        }
        // A record put back must not meet another one under its Code.
        if (!t.schema().hasCode) continue;
        // The codes map is built lazily, only when some record must be re-created, and leaves out
        // every record this entry changes, since those will take other values.
        std::unordered_map<int32_t, uint32_t> codes;  // of the records that stay as they are
        std::unordered_set<uint32_t> replayed;
        bool codesRead = false;
        for (const ReadImages::Record& rec : parts[p].records)
            replayed.insert(rec.rid);
        for (const ReadImages::Record& rec : parts[p].records) {
            const auto& target = undo ? rec.before : rec.after;
            // Only records that will be re-created are checked, meaning a target exists but no row
            // with that rid does, and only those whose Code is an integer.
            if (!target || where[p].count(rec.rid) || !(*target)[0].isInt()) continue;
            if (!codesRead) {
                codesRead = true;
                for (const auto& [rid, r] : where[p]) {
                    if (!replayed.count(rid)) codes.emplace(t.intOr(r, 0, Table::kEmptyInt), rid);
                }
            }
            if (codes.count((*target)[0].toInt())) throw refuse(t, target, rec.rid);
        }
    }
    // The writes start only after every part has passed. An absent target removes the row, a
    // present row is updated, and otherwise the record is re-created.
    for (size_t p = 0; p < parts.size(); ++p) {
        Table& t = *parts[p].table;
        for (const ReadImages::Record& rec : parts[p].records) {
            const auto& target = undo ? rec.before : rec.after;
            auto at = where[p].find(rec.rid);
            if (!target) {
                t.remove(op, at->second);
            } else if (at != where[p].end()) {
                FieldValues values;
                for (size_t f = 0; f < target->size(); ++f)
                    values.emplace_back(static_cast<int>(f), (*target)[f]);
                t.update(op, at->second, values);
            } else {
                // Re-creating under the same rid keeps later entries' rids valid for their own
                // checks.
                t.restoreRecord(op, rec.rid, *target);
            }
        }
    }
    Table& h = db_.tbHistory();
    // The Undone flag changes in the same operation as the data, so the two are committed
    // together.
    if (auto r = h.findCode(entry.code)) h.update(op, *r, {{F::History::Undone, undo}});
    // Listeners' step runs inside the operation, so their writes are part of the same commit.
    for (const Listener& l : listeners_) {
        if (l.step) l.step(op, entry, undo);
    }
}

// Called after the commit, so listeners see changes already written.
void OperationHistory::notifyReplayed(const std::vector<HistoryEntry>& entries, bool undone) {
    for (const Listener& l : listeners_) {
        if (l.done) l.done(entries, undone);
    }
}

std::optional<HistoryEntry> OperationHistory::undo() {
    const auto entry = nextUndo();
    if (!entry) return std::nullopt;
    {
        // If replay throws, the exception leaves this block before commit, and no listener is
        // notified.
        Operation op(db_);
        ReplayGuard guard(replaying_);
        replay(op, *entry, true);
        op.commit();
    }
    // The notification comes after the block ends, that is, after commit and after the guard has
    // cleared replaying_.
    notifyReplayed({*entry}, true);
    return entry;
}

std::optional<HistoryEntry> OperationHistory::redo() {
    const auto entry = nextRedo();
    if (!entry) return std::nullopt;
    {
        Operation op(db_);
        ReplayGuard guard(replaying_);
        replay(op, *entry, false);
        op.commit();
    }
    notifyReplayed({*entry}, false);
    return entry;
}

void OperationHistory::undoTo(int32_t code) {
    std::vector<HistoryEntry> done;
    // entries() is newest first, so this collects entries that are not undone from the newest down
    // to code and stops at the first older one. For example, codes 7, 6, 5 with code 6 undo 7 and
    // then 6.
    for (const HistoryEntry& e : entries()) {
        if (e.undone) continue;
        if (e.code < code) break;
        done.push_back(e);
    }
    if (done.empty()) return;
    {
        Operation op(db_);
        ReplayGuard guard(replaying_);
        // Each replay sees the changes the previous ones made in this operation, so entries are
        // undone newest first.
        for (const HistoryEntry& e : done)
            replay(op, e, true);
        op.commit();
    }
    // One notification lists every entry undone by this call.
    notifyReplayed(done, true);
}

}  // namespace velmara
