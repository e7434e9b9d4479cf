// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory table: the records of one table file, an index of their
// Codes, and the changes not yet written to disk.
//
// Storage is column-wise: one vector per field (32-bit integers and day
// numbers, 64-bit money, flags, and references into one text arena), so a
// million expense records fit in well under a hundred bytes each.
//
// Records are addressed by Row: the record's place in storage. It stays
// valid while the record lives and until the end of the current operation:
// between operations (after a commit) deleted records are swept away and
// Rows are renumbered. Never keep a Row across operations; keep the record's
// Code.
//
// Every change (insert, update, remove, clear) belongs to an Operation
// (store/operation.h), which each mutator takes: there is no other way to
// change a table. A change is posted at once and remembered as pending until
// the operation commits (the owning Database has written it to the file) or
// ends without commit, which puts every record back as it was at the last
// commit. Loading, taking committed changes and rolling back are the
// store's own business (Database, Operation, FileStore, TableLoader).
//
// What is shown, in which order, and which record is current belongs to
// views (TableView), as many as the program needs; a view hears of changes
// once they are committed, through the TableObserver interface.
#pragma once

#include "common/status.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/filter.h"
#include "store/operation.h"
#include "store/schema.h"
#include "store/table_observer.h"
#include "store/table_view.h"
#include "store/text_fold.h"
#include "store/value.h"

namespace velmara {

using Row = uint32_t;
using FieldValues = std::vector<std::pair<int, Value>>;

// A value that does not fit its field (text longer than the field's width,
// a number of the wrong kind). The message is meant for the person.
class FieldError : public Error {
  public:
    using Error::Error;
};

class Database;
class FileStore;
class TableLoader;

class Table : public QObject {
    Q_OBJECT

  public:
    explicit Table(const TableSchema& schema, QObject* parent = nullptr);
    ~Table() override;

    // The database the table belongs to; nullptr for a loose table.
    Database* database() const { return db_; }

    const TableSchema& schema() const { return schema_; }
    TableId id() const { return schema_.id; }
    const QString& name() const { return schema_.name; }
    // Position of a field by name, any letter case; throws FieldError when the
    // table has no such field.
    int field(QStringView fieldName) const;

    // ---- Records ---------------------------------------------------------
    int liveCount() const { return static_cast<int>(liveCount_); }
    bool isLive(Row r) const { return r < dead_.size() && !dead_[r]; }
    // Every live record in storage order (the order of the file).
    std::vector<Row> allRows() const;
    // Live records whose field equals `v` exactly, in storage order.
    std::vector<Row> rowsWhere(int field, const Value& v) const;

    Value value(Row r, int field) const;
    bool isNull(Row r, int field) const;
    std::optional<int32_t> intValue(Row r, int field) const;
    int32_t intOr(Row r, int field, int32_t fallback) const;
    std::optional<Money> moneyValue(Row r, int field) const;
    Money money(Row r, int field) const { return moneyValue(r, field).value_or(Money()); }
    QDate date(Row r, int field) const;
    bool boolean(Row r, int field) const;  // an empty flag is false
    double real(Row r, int field) const;   // an empty value is 0
    QString text(Row r, int field) const;
    // UTF-8 bytes of a text field without copying; empty when null.
    std::pair<const char*, uint32_t> textBytes(Row r, int field) const;

    // ---- Changes ---------------------------------------------------------
    // Each takes the operation it belongs to; throws std::logic_error when
    // that operation is over or is not over this table.
    // Appends a record with the given values (others empty), posted at once.
    Row insert(Operation& op, const FieldValues& values = {});
    void update(Operation& op, Row r, const FieldValues& values);
    void setValue(Operation& op, Row r, int field, const Value& v) { update(op, r, {{field, v}}); }
    // Deletes the record.
    void remove(Operation& op, Row r);
    // Deletes every record ("Empty").
    void clear(Operation& op);

    // ---- Order and filter keys (for views) --------------------------------
    // -1, 0 or 1 as record a's field orders before, with or after b's (texts
    // ignore letter case; an empty value first).
    int compare(Row a, Row b, int field) const;
    // A key whose unsigned order is the order of a field that is not text:
    // an empty value lowest.
    uint64_t orderKey(Row r, int field) const;
    // Whether the record meets one condition of a filter.
    bool meets(Row r, const FilterCondition& c) const;
    // The views over this table register themselves.
    void addObserver(TableObserver* o);
    void removeObserver(TableObserver* o);

    // ---- Column scans ----------------------------------------------------
    // The storage of one field, for computations that pass over every record
    // (the reports over a million expenses): element r is the value of Row r,
    // for r below storageRows(), dead records included (ask isLive()). The
    // pointer is good until the table next changes. Integer and Date fields
    // give int32 (a Date as its Julian day), Money fields raw ten-thousandths,
    // Boolean fields 1, 0 or -1; the kEmpty* values mark an empty field.
    // Throws FieldError for a field of another kind.
    static constexpr int32_t kEmptyInt = std::numeric_limits<int32_t>::min();
    static constexpr int64_t kEmptyMoney = std::numeric_limits<int64_t>::min();
    static constexpr int8_t kEmptyBool = -1;
    Row storageRows() const { return static_cast<Row>(dead_.size()); }
    const int32_t* intColumn(int field) const;  // Integer, Date
    const int64_t* moneyColumn(int field) const;
    const int8_t* boolColumn(int field) const;

    // ---- Codes -----------------------------------------------------------
    // The live record with that Code, whatever the filter.
    std::optional<Row> findCode(int32_t code) const;
    int32_t maxCode() const;  // 0 for an empty table

    // ---- Pending changes ---------------------------------------------------
    enum class ChangeKind { Upsert, Delete };
    struct Change {
        Row row;
        uint32_t rid;  // the record's id in the file
        ChangeKind kind;
    };
    bool hasPendingChanges() const { return !pending_.empty(); }
    std::vector<Change> pendingChanges() const;
    // The record's id in its file.
    uint32_t rid(Row r) const { return rid_[r]; }

    // ---- Images (the operation history, store/history.h) ------------------
    // Every record the pending changes touch, as it was at the last commit
    // (`before`, none for a new record) and as it is now (`after`, none for a
    // deleted one); a record changed back to what it was is left out.
    struct Image {
        uint32_t rid;
        std::optional<std::vector<Value>> before;
        std::optional<std::vector<Value>> after;
    };
    std::vector<Image> pendingImages() const;
    // Every field of a live record, in the schema's order.
    std::vector<Value> recordValues(Row r) const { return snapshot(r); }
    // Puts a record back under the id it had in the file (an undone
    // deletion). The caller makes sure no live record has that id.
    Row restoreRecord(Operation& op, uint32_t rid, const std::vector<Value>& values);

    // Bytes held by the table's storage (for the
    // benchmarks).
    size_t memoryBytes() const;

  private:
    friend class Database;
    friend class Operation;
    friend class FileStore;
    friend class TableLoader;

    // The pending changes became durable: they are published to the owned
    // views, which then tell their listeners. `notify` false leaves the
    // telling to notifyViews(), so that a commit over several tables tells
    // no listener before every table has taken its changes.
    void acceptChanges(bool notify = true);
    void notifyViews();
    // Puts every record back as it was at the last accepted change. Owned
    // views never saw the changes and stay as they are.
    void rollbackChanges();
    void requireOperation(const Operation& op) const;
    // The changes themselves, remembered as pending.
    Row post(const FieldValues& values);
    void post(Row r, const FieldValues& values);

    // Bulk load: replaces the whole content. Values are set with the load*
    // calls between loadBegin() and loadEnd(); nothing is pending afterwards.
    void loadBegin(size_t expectedRows);
    // Room for `bytes` of text, so that the text of a load is never moved
    // while it grows. Room never written takes no memory.
    void loadReserveText(size_t bytes) { arena_.reserve(bytes); }
    Row loadAppend(uint32_t rid) { return appendBlank(rid); }
    void loadInt(Row r, int field, int32_t v) { cols_[field].i32[r] = v; }
    void loadMoney(Row r, int field, int64_t raw) { cols_[field].i64[r] = raw; }
    void loadDay(Row r, int field, int32_t julianDay) { cols_[field].i32[r] = julianDay; }
    void loadBool(Row r, int field, bool v) { cols_[field].b8[r] = v ? 1 : 0; }
    void loadReal(Row r, int field, double v) { cols_[field].f64[r] = v; }
    void loadText(Row r, int field, const char* utf8, uint32_t len) {
        if (len == 0) return;
        cols_[field].txt[r] = TextRef{static_cast<uint32_t>(arena_.size()), len};
        arena_.insert(arena_.end(), utf8, utf8 + len);
    }
    // Appends the records of `part` (same table, loaded with load* calls but
    // not finished with loadEnd) after this table's.
    void loadAppendPart(Table& part);
    void loadEnd();
    // After the whole table was written anew with record ids 1..N in storage
    // order, the in-memory ids follow.
    void renumberRids();

    struct TextRef {
        uint32_t off = 0;
        uint32_t len = 0;  // 0: empty
    };
    struct Column {
        FieldType type;
        std::vector<int32_t> i32;  // Integer (null INT32_MIN), Date (Julian day, null INT32_MIN)
        std::vector<int64_t> i64;  // Money raw (null INT64_MIN)
        std::vector<double> f64;   // Float (null NaN)
        std::vector<int8_t> b8;    // Boolean (-1 null)
        std::vector<TextRef> txt;  // Text, Memo
    };
    enum class PendingKind : uint8_t { Inserted, Updated, Deleted };
    struct PendingEntry {
        PendingKind kind;
        std::vector<Value> before;
    };

    // Calls f(storage, empty) with the vector that holds the column's values
    // and that kind's empty marker: the one place that maps kinds to storage.
    template <class F>
    static void withStorage(Column& c, F&& f);

    Row appendBlank(uint32_t rid);
    void storeValue(Row r, int field, const Value& v);  // no bookkeeping
    std::vector<Value> snapshot(Row r) const;
    void restore(Row r, const std::vector<Value>& values);
    void checkFits(int field, const Value& v) const;
    // A record list's Month and Year must agree with its Date (DateParts).
    void checkDateParts(std::optional<Row> r, const FieldValues& values) const;
    // Changes are remembered for the views until they are published.
    void touch(Row r, bool structural, uint64_t fields);
    void publish();

    void indexCode(Row r);
    void unindexCode(Row r);
    void rebuildCodeIndex();
    void noteCode(Row r);
    void forgetCode(Row r);
    void maybeCompact();
    void compact();

    const TableSchema& schema_;
    Database* db_ = nullptr;  // set by the Database that owns the table
    bool looseOpen_ = false;  // an operation over this loose table is open
    std::vector<Column> cols_;
    std::vector<char> arena_;
    size_t arenaGarbage_ = 0;
    std::vector<uint32_t> rid_;
    std::vector<uint8_t> dead_;
    size_t liveCount_ = 0;
    uint32_t nextRid_ = 1;

    std::unordered_map<int32_t, Row> codeIndex_;
    bool duplicateCodes_ = false;  // two live records shared a Code (damaged data)
    // The highest live Code, kept while records come and found again by a
    // scan only after the record that held it went: creating many records in
    // a row stays linear.
    mutable std::optional<int32_t> maxCode_;
    std::unordered_map<Row, PendingEntry> pending_;

    std::vector<TableObserver*> views_;  // the views over this table
    std::vector<Row> touched_;           // changed since the last publish
    bool touchedStructure_ = false;      // records were inserted or deleted
    uint64_t touchedFields_ = 0;         // fields changed in place (bit per field)
};

inline uint64_t Table::orderKey(Row r, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            return static_cast<uint32_t>(c.i32[r]) ^ 0x80000000u;
        case FieldType::Money:
            return static_cast<uint64_t>(c.i64[r]) ^ (uint64_t{1} << 63);
        case FieldType::Boolean:
            return static_cast<uint64_t>(c.b8[r] + 1);
        case FieldType::Float: {
            const double d = c.f64[r];
            if (d != d) return 0;  // empty
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            return (bits >> 63) ? ~bits : (bits | (uint64_t{1} << 63));
        }
        default:
            return 0;
    }
}

}  // namespace velmara
