// SPDX-License-Identifier: GPL-3.0-or-later
// A view of one table: which records it shows (filter), in which order
// (sort), and which one is current (cursor).
//
// A table may have any number of views. Each page, dialog or computation
// that shows or walks records owns its own view, so setting a filter or an
// order here never changes what another part of the program sees.
//
// Ownership: the view is created over a Table that must outlive it (tables
// live as long as their Database); the view registers itself with the table
// and unregisters when destroyed.
//
// Keeping up with changes: a view hears of the table's changes only when they
// are published, that is after the operation that made them has been written
// to the files (Database::Operation::commit). Changes that a failed commit
// undoes are never seen. Until then the view keeps showing the records as
// they were committed; values read through it are the table's live values.
//
// Listeners hear of a commit row by row when it changed a few records:
// rowsRemoved() for each shown row that went (from the last up, at its
// place before), then rowsInserted() for each that came (from the first
// down, at its new place), so that a grid keeps its selection and scroll;
// a record that moved goes at its old place and comes at its new one. They
// hear contentReset() instead when the whole content was replaced (another
// filter or order, a load, a commit of many records). After either,
// shownChanged() says that what is shown changed. rowChanged() reports a
// shown row changed in place, and currentChanged() the current record
// moved. While the display link is off (disableControls()) they hear
// nothing; enableControls() then sends one contentReset(), shownChanged()
// and currentChanged().
//
// Rows: a view refers to records by their Row in the table. After a commit
// the table may sweep deleted records and renumber Rows; views are told and
// follow. Keep a record's Code, not its Row, across operations.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "store/filter.h"
#include "store/table_observer.h"
#include "store/value.h"

namespace velmara {

class Table;

class TableView : public QObject, private TableObserver {
    Q_OBJECT

  public:
    explicit TableView(Table& table, QObject* parent = nullptr);
    ~TableView() override;
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    Table& table() const { return table_; }

    // ---- Filter ------------------------------------------------------------
    const QString& filterText() const { return filterText_; }
    bool filterOn() const { return filterOn_; }
    // Sets the expression (throws FilterError when it is malformed; the old
    // filter then stays) and applies it when filtering is on.
    void setFilterText(const QString& expression);
    void setFilterOn(bool on);
    void setFilter(const QString& expression, bool on = true);
    // A filter built by a rule from typed conditions (no text to parse).
    void setFilter(CompiledFilter filter, bool on = true);
    bool passesFilter(Row r) const;

    struct FilterState {
        QString text;
        bool on = false;
    };
    FilterState filterState() const { return {filterText_, filterOn_}; }
    void restoreFilter(const FilterState& s);

    // ---- Order -------------------------------------------------------------
    // "Code" style names order ascending by that field; "Field_DESC" orders
    // descending. An empty name is the storage order. Ties keep storage
    // order. Text orders ignore letter case. Throws FieldError for an unknown
    // field.
    const QString& sortName() const { return sortName_; }
    void setSortName(const QString& name);

    // ---- Shown records -----------------------------------------------------
    int count() const { return static_cast<int>(view().size()); }
    Row rowAt(int index) const { return view()[static_cast<size_t>(index)]; }
    int indexOf(Row r) const;  // -1 when the view does not show it
    const std::vector<Row>& rows() const { return view(); }
    // Every record in this view's order, whatever the filter.
    const std::vector<Row>& orderedRows() const { return order_; }

    // ---- Cursor ------------------------------------------------------------
    int currentIndex() const { return curIdx_; }
    std::optional<Row> currentRow() const;
    bool hasCurrent() const { return curIdx_ >= 0; }
    // The Code of the current record (nullopt when none or it has none).
    std::optional<int32_t> currentCode() const;
    void setCurrentIndex(int index);
    bool setCurrentRow(Row r);          // false when the view does not show it
    bool setCurrentCode(int32_t code);  // false when the view does not show it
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

    // ---- Display link ------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return displayOff_ > 0; }

    size_t memoryBytes() const;

  signals:
    void contentReset();
    void rowsRemoved(int index);
    void rowsInserted(int index);
    void shownChanged();
    void rowChanged(int index);
    void currentChanged(int index);

  private:
    // What the table tells (TableObserver).
    void tableChanged(const std::vector<Row>& changed, bool structural, uint64_t fields) override;
    void tableHold() override { held_ = true; }
    void tableRelease() override;
    void tableReloaded() override { reload(false); }
    void tableRowsMoved(const std::vector<uint32_t>& newIndex) override;

    // Whether a change of these fields can move a record in or out of the
    // view or to another place.
    bool placedBy(uint64_t fields) const;
    void reload(bool keepCurrent);  // the whole content was replaced or restored
    void flush();                   // sends the queued notifications: reset first, then current

    bool lessRow(Row a, Row b) const;
    void rebuildOrder();
    void rebuildView();
    // Takes `rows` (sorted) out by identity, as their values may have
    // changed; `shownAt` gets the places they had among the shown records.
    void removeRows(const std::vector<Row>& rows, std::vector<int>* shownAt = nullptr);
    void attach(Row r);  // puts r where its values belong
    std::vector<Row>& view() { return viewIsOrder() ? order_ : view_; }
    const std::vector<Row>& view() const { return viewIsOrder() ? order_ : view_; }
    bool viewIsOrder() const { return !filterOn_ || filter_.empty(); }

    void setCurrentInternal(std::optional<Row> r, int fallbackIndex);
    void refreshCursorAfterReset(std::optional<Row> keep);
    void updateEdges();
    void notifyReset();
    void notifyRow(int index) { rowsQueued_.push_back(index); }
    void notifyCurrent() { currentQueued_ = true; }
    // One change of the shown rows, in the order listeners hear of them.
    struct RowEdit {
        bool inserted;  // else removed
        int index;
    };
    // The notifications of one change, as flush() and the commit's
    // release send them.
    struct Batch {
        bool reset = false;
        std::vector<RowEdit> edits;
        std::vector<int> rows;
        bool current = false;
        bool any() const { return reset || !edits.empty() || !rows.empty() || current; }
    };
    void send(Batch& b);

    Table& table_;

    QString filterText_;
    bool filterOn_ = false;
    CompiledFilter filter_;
    QString sortName_;
    int sortField_ = -1;
    bool sortDesc_ = false;
    std::vector<Row> order_;  // every live record, in order
    std::vector<Row> view_;   // the records that pass the filter, in order

    std::optional<Row> curRow_;
    int curIdx_ = -1;
    bool bof_ = true;
    bool eof_ = true;

    int displayOff_ = 0;
    bool missedReset_ = false;
    bool missedCurrent_ = false;
    bool resetQueued_ = false;
    bool currentQueued_ = false;
    std::vector<RowEdit> editsQueued_;
    std::vector<int> rowsQueued_;
    bool held_ = false;
    Batch heldBatch_;
};

// Switches a view's display link off for the lifetime of the object.
class ViewLinkOff {
  public:
    explicit ViewLinkOff(TableView& v) : v_(v) { v_.disableControls(); }
    ~ViewLinkOff() { v_.enableControls(); }
    ViewLinkOff(const ViewLinkOff&) = delete;
    ViewLinkOff& operator=(const ViewLinkOff&) = delete;

  private:
    TableView& v_;
};

}  // namespace velmara
