// An in-memory table: the records of one table file, a filtered and ordered
// view over them, a current record, and the changes not yet written to disk.
//
// Storage is column-wise: one vector per field (32-bit integers and day
// numbers, 64-bit money, flags, and references into one text arena), so a
// million expense records fit in well under a hundred bytes each.
//
// Records are addressed two ways:
//  * a Row is the record's place in storage. It stays valid while the
//    record lives and until the end of the current operation: between
//    operations (after a commit) deleted records are swept away and Rows are
//    renumbered. Never keep a Row across operations; keep the record's Code.
//  * a view index (0 .. count()-1) is the record's place in the view: the
//    records that the filter lets through, in the current order.
//
// Every change (insert, update, remove, clear) is posted at once and is
// remembered as pending until the owning Database writes it to the file and
// calls acceptChanges(), or throws it away with rollbackChanges(), which puts
// every record back as it was at the last commit.
//
// Views are kept up to date incrementally on every change; changing the
// filter or the order rebuilds them. Listeners (grid models) hear
// contentReset() when rows appeared, vanished or moved, rowChanged() when a
// shown row changed in place, and currentChanged() when the current record
// moved. While the display link is off (disableControls()) they hear nothing;
// enableControls() then sends one contentReset() and currentChanged().
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/filter.h"
#include "store/schema.h"
#include "store/value.h"

namespace velmara {

using Row = uint32_t;
using FieldValues = std::vector<std::pair<int, Value>>;

// A value that does not fit its field (text longer than the field's width,
// a number of the wrong kind). The message is meant for the person.
class FieldError : public std::runtime_error {
  public:
    explicit FieldError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

class Table : public QObject {
    Q_OBJECT

  public:
    explicit Table(const TableSchema& schema, QObject* parent = nullptr);
    ~Table() override;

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

    // Appends a record with the given values (others empty), posted at once.
    // The record becomes current when the view shows it.
    Row insert(const FieldValues& values = {});
    void update(Row r, const FieldValues& values);
    void setValue(Row r, int field, const Value& v) { update(r, {{field, v}}); }
    // Deletes the record; when it was current, the next shown record (or the
    // last) becomes current.
    void remove(Row r);
    // Deletes every record ("Empty").
    void clear();

    // ---- View: filter, order, current record -----------------------------
    int count() const;  // records the filter lets through
    Row rowAt(int index) const;
    int indexOf(Row r) const;  // -1 when the view does not show it
    std::vector<Row> viewRows() const;
    // Every live record in the current order, whatever the filter.
    const std::vector<Row>& orderedRows() const { return order_; }

    const QString& filterText() const { return filterText_; }
    bool filterOn() const { return filterOn_; }
    // Sets the expression (throws FilterError when it is malformed; the old
    // filter then stays) and applies it when filtering is on.
    void setFilterText(const QString& expression);
    void setFilterOn(bool on);
    void setFilter(const QString& expression, bool on = true);
    bool passesFilter(Row r) const;

    struct FilterState {
        QString text;
        bool on = false;
    };
    FilterState filterState() const { return {filterText_, filterOn_}; }
    void restoreFilter(const FilterState& s);

    // "" or "Code" style names order ascending by that field; "Field_DESC"
    // orders descending. An empty name is the storage order. Ties keep
    // storage order. Text orders ignore letter case. Throws FieldError for an
    // unknown field.
    const QString& sortName() const { return sortName_; }
    void setSortName(const QString& name);

    int currentIndex() const { return curIdx_; }
    std::optional<Row> currentRow() const;
    bool hasCurrent() const { return curIdx_ >= 0; }
    void setCurrentIndex(int index);
    bool setCurrentRow(Row r);  // false when the view does not show it
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    int recNo() const { return curIdx_ + 1; }  // 1-based; 0 when empty

    // Makes the first shown record (in view order) whose field matches `v`
    // current. Text matches when the record's text begins with `v`, ignoring
    // letter case (Cyrillic included); other kinds match when equal.
    bool locate(int field, const Value& v);

    // ---- Codes -----------------------------------------------------------
    // The live record with that Code, whatever the filter.
    std::optional<Row> findCode(int32_t code) const;
    int32_t maxCode() const;  // 0 for an empty table

    // ---- Display link ----------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return displayOff_ > 0; }

    // ---- Durable changes (used by Database) ------------------------------
    enum class ChangeKind { Upsert, Delete };
    struct Change {
        Row row;
        uint32_t rid;
        ChangeKind kind;
    };
    bool hasPendingChanges() const { return !pending_.empty(); }
    std::vector<Change> pendingChanges() const;
    void acceptChanges();
    void rollbackChanges();
    uint32_t rid(Row r) const { return rid_[r]; }

    // Bulk load: replaces the whole content. Values are set with the load*
    // calls between loadBegin() and loadEnd(); nothing is pending afterwards.
    void loadBegin(size_t expectedRows);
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

    // A copy of every live record (no view, nothing pending), for dialogs
    // that work on their own copies.
    std::unique_ptr<Table> clone(QObject* parent = nullptr) const;

    // Bytes held by the table's storage and views (for the benchmarks).
    size_t memoryBytes() const;

  signals:
    void contentReset();
    void rowChanged(int index);
    void currentChanged(int index);

  private:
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

    Row appendBlank(uint32_t rid);
    void storeValue(Row r, int field, const Value& v);  // no bookkeeping
    std::vector<Value> snapshot(Row r) const;
    void restore(Row r, const std::vector<Value>& values);
    void checkFits(int field, const Value& v) const;

    int compareField(Row a, Row b, int field) const;
    bool lessRow(Row a, Row b) const;
    void rebuildOrder();
    void rebuildView();
    void detach(Row r);  // takes r out of order_ and view_ (its values unchanged yet)
    void attach(Row r);  // puts r back where its values belong
    bool affectsPlacement(int field) const;
    std::vector<Row>& view() { return viewIsOrder() ? order_ : view_; }
    const std::vector<Row>& view() const { return viewIsOrder() ? order_ : view_; }
    bool viewIsOrder() const { return !filterOn_ || filter_.empty(); }

    void indexCode(Row r);
    void unindexCode(Row r);
    void rebuildCodeIndex();

    void setCurrentInternal(std::optional<Row> r, int fallbackIndex);
    void refreshCursorAfterReset(std::optional<Row> keep);
    void updateEdges();
    void notifyReset();
    void notifyRow(int index);
    void notifyCurrent();
    void flush();  // sends the queued notifications: reset first, then current
    void maybeCompact();
    void compact();

    const TableSchema& schema_;
    std::vector<Column> cols_;
    std::vector<char> arena_;
    size_t arenaGarbage_ = 0;
    std::vector<uint32_t> rid_;
    std::vector<uint8_t> dead_;
    size_t liveCount_ = 0;
    uint32_t nextRid_ = 1;

    QString filterText_;
    bool filterOn_ = false;
    CompiledFilter filter_;
    QString sortName_;
    int sortField_ = -1;
    bool sortDesc_ = false;
    std::vector<Row> order_;
    std::vector<Row> view_;

    std::optional<Row> curRow_;
    int curIdx_ = -1;
    bool bof_ = true;
    bool eof_ = true;

    std::unordered_map<int32_t, Row> codeIndex_;
    std::unordered_map<Row, PendingEntry> pending_;

    int displayOff_ = 0;
    bool missedReset_ = false;
    bool missedCurrent_ = false;
    bool resetQueued_ = false;
    bool currentQueued_ = false;
};

// Switches a table's display link off for the lifetime of the object.
class DisplayLinkOff {
  public:
    explicit DisplayLinkOff(Table& t) : t_(t) { t_.disableControls(); }
    ~DisplayLinkOff() { t_.enableControls(); }
    DisplayLinkOff(const DisplayLinkOff&) = delete;
    DisplayLinkOff& operator=(const DisplayLinkOff&) = delete;

  private:
    Table& t_;
};

// Folds text for comparisons that ignore letter case: case folding, and "ё"
// counts as "е". Works on UTF-8.
std::string foldUtf8(const char* utf8, size_t len);

}  // namespace velmara
