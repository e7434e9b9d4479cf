// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>
#include <thread>
#include <utility>

#include "store/internal/text_interner.h"
#include "store/radix_sort.h"
#include "store/table.h"
#include "store/text_fold.h"

namespace velmara {

namespace {

// Below this many records a text order is interned on one core: starting a
// thread costs more than it saves.
constexpr size_t kParallelTextSort = 1u << 15;

// More changed records than this in one publication rebuild the order from
// scratch instead of moving each record.
constexpr size_t kIncrementalLimit = 64;

}  // namespace

// Registers with the table before building, so that every later commit, sweep or reload reaches
// this view. Queued flags are cleared last because the initial order and cursor were built before
// any listener could be connected, so the first flush should not carry a stale reset.
TableView::TableView(Table& table, QObject* parent) : QObject(parent), table_(table) {
    table_.addObserver(this);
    rebuildOrder();
    refreshCursorAfterReset(std::nullopt);
    resetQueued_ = currentQueued_ = false;
}

// Unregisters so that the table never calls into a destroyed view.
TableView::~TableView() {
    table_.removeObserver(this);
}

// ---- Order and view ----------------------------------------------------------

bool TableView::lessRow(Row a, Row b) const {
    // Compares by the sort field, negated for a descending order. Equal values fall through to the
    // Row comparison, so no two records compare equal and each Row has exactly one place; the
    // lower_bound searches in indexOf() and attach() rely on that.
    if (sortField_ >= 0) {
        int c = table_.compare(a, b, sortField_);
        if (sortDesc_) c = -c;
        if (c != 0) return c < 0;
    }
    return a < b;
}

void TableView::rebuildOrder() {
    order_.clear();
    order_.clear();
    order_.reserve(static_cast<size_t>(table_.liveCount()));
    const Row stored = table_.storageRows();
    for (Row r = 0; r < stored; ++r) {
        if (table_.isLive(r)) order_.push_back(r);
    }
    // order_ now holds the live records in storage order; the sort only runs for a sort field and
    // at least two records.
    if (sortField_ >= 0 && order_.size() > 1) {
        const FieldType type = table_.schema().fields[static_cast<size_t>(sortField_)].type;
        const size_t n = order_.size();
        if (type == FieldType::Text || type == FieldType::Memo) {
            // Notes and names repeat a lot: rank the distinct texts once and
            // sort the records by rank, which is a radix sort of integers.
            // A big list is interned in two halves at once, one on each core.
            std::vector<uint64_t> keys(n);  // first the text's number, then its rank
            // Each interner numbers the texts it has seen, and keys[i] gets that number; ranges do
            // not overlap, so the two halves write disjoint parts of keys.
            auto intern = [&](TextInterner& in, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) {
                    auto [p, len] = table_.textBytes(order_[i], sortField_);
                    keys[i] = in.id(p, len);
                }
            };
            TextInterner interner;
            if (n >= kParallelTextSort) {
                const size_t half = n / 2;
                TextInterner upper;
                std::thread worker([&] { intern(upper, half, n); });
                intern(interner, 0, half);
                worker.join();
                // The two interners numbered their texts independently: each distinct text of the
                // upper half is interned again into the main interner, and the upper half's keys
                // are mapped to those numbers. For example, if "Smith" is 0 in upper but 3 in the
                // main interner, every upper key 0 becomes 3.
                std::vector<uint32_t> remap(upper.distinct.size());
                for (size_t d = 0; d < upper.distinct.size(); ++d) {
                    const std::string_view t = upper.distinct[d];
                    remap[d] = interner.id(t.data(), static_cast<uint32_t>(t.size()));
                }
                for (size_t i = half; i < n; ++i)
                    keys[i] = remap[keys[i]];
            } else {
                intern(interner, 0, n);
            }
            // From here every key is a number in the main interner, and distinct lists its texts
            // by that number.
            const std::vector<std::string_view>& distinct = interner.distinct;
            std::vector<std::string> folded(distinct.size());
            for (size_t d = 0; d < distinct.size(); ++d) {
                folded[d] = foldUtf8(distinct[d].data(), distinct[d].size());
            }
            std::vector<uint32_t> byText(distinct.size());
            std::iota(byText.begin(), byText.end(), 0);
            // Sorts the distinct texts by their folded form, compared bytewise as std::string.
            std::sort(byText.begin(), byText.end(),
                      [&](uint32_t a, uint32_t b) { return folded[a] < folded[b]; });
            // Texts that differ only in letter case share a rank.
            std::vector<uint32_t> rank(distinct.size());
            // Ranks count up only where the folded text changes. For example "apple", "Apple",
            // "bee" fold to "apple", "apple", "bee" and get ranks 0, 0, 1; afterwards r is the
            // highest rank.
            uint32_t r = 0;
            for (size_t k = 0; k < byText.size(); ++k) {
                if (k > 0 && folded[byText[k]] != folded[byText[k - 1]]) ++r;
                rank[byText[k]] = r;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint64_t k = rank[keys[i]];
                // Descending uses r - k so the highest rank becomes 0. With r = 2, rank 0 maps to
                // 2 and rank 2 to 0.
                keys[i] = sortDesc_ ? (r - k) : k;
            }
            radixSort(order_, keys);
        } else {
            std::vector<uint64_t> keys(n);
            for (size_t i = 0; i < n; ++i) {
                const uint64_t k = table_.orderKey(order_[i], sortField_);
                // Inverting all bits reverses the unsigned order of the keys, which gives a
                // descending sort.
                keys[i] = sortDesc_ ? ~k : k;
            }
            radixSort(order_, keys);
        }
    }
    rebuildView();
}

void TableView::rebuildView() {
    view_.clear();
    // When the view is the order itself, view_ stays empty and view() returns order_.
    if (!viewIsOrder()) {
        view_.reserve(order_.size() / 8 + 16);
        for (Row r : order_) {
            if (passesFilter(r)) view_.push_back(r);
        }
    }
    // memoryBytes() counts capacity, so spare room left from the reserve is released.
    view_.shrink_to_fit();
}

void TableView::removeRows(const std::vector<Row>& rows, std::vector<int>* shownAt) {
    if (rows.empty()) return;
    // Binary search requires `rows` to be sorted, which the observer contract gives for `changed`
    // and so for any subset taken from it in order.
    auto isOneOf = [&](Row r) {
        return rows.size() == 1 ? r == rows.front()
                                : std::binary_search(rows.begin(), rows.end(), r);
    };
    // `rows` is sorted; one pass keeps the rest in order.
    auto strip = [&](std::vector<Row>& v, bool shown) {
        size_t kept = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (isOneOf(v[i])) {
                // Positions recorded are those before any removal, i.e. the places listeners last
                // saw.
                if (shown && shownAt) shownAt->push_back(static_cast<int>(i));
                continue;
            }
            v[kept++] = v[i];
        }
        v.resize(kept);
    };
    // Positions are taken from order_ only when it is what is shown; otherwise they come from
    // stripping view_.
    strip(order_, viewIsOrder());
    if (!viewIsOrder()) strip(view_, true);
}

void TableView::attach(Row r) {
    auto cmp = [this](Row a, Row b) { return lessRow(a, b); };
    // order_ must already be sorted under the current values. Every record whose sort value
    // changed has been taken out before any is put back.
    order_.insert(std::lower_bound(order_.begin(), order_.end(), r, cmp), r);
    if (!viewIsOrder() && passesFilter(r)) {
        view_.insert(std::lower_bound(view_.begin(), view_.end(), r, cmp), r);
    }
}

int TableView::indexOf(Row r) const {
    // A filtered-out record is rejected before searching, because the search by value would
    // otherwise land on a neighbour's place.
    if (!table_.isLive(r)) return -1;
    if (!viewIsOrder() && !passesFilter(r)) return -1;
    const auto& v = view();
    auto it =
        std::lower_bound(v.begin(), v.end(), r, [this](Row a, Row b) { return lessRow(a, b); });
    if (it != v.end() && *it == r) return static_cast<int>(it - v.begin());
    return -1;
}

bool TableView::passesFilter(Row r) const {
    if (!filterOn_) return true;
    for (const FilterCondition& c : filter_.conditions) {
        if (!table_.meets(r, c)) return false;
    }
    return true;
}

void TableView::setFilterText(const QString& expression) {
    // Compiling first means that a malformed expression throws before any member changes, so the
    // old filter stays.
    CompiledFilter compiled = compileFilter(expression, table_.schema());
    // The current record is kept across the rebuild if it still passes the new filter.
    std::optional<Row> keep = curRow_;
    filterText_ = expression;
    filter_ = std::move(compiled);
    if (filterOn_) {
        rebuildView();
        refreshCursorAfterReset(keep);
        notifyReset();
    }
    // When filtering is off, only the text is stored and nothing is queued; flush() still sends
    // anything already pending.
    flush();
}

void TableView::setFilterOn(bool on) {
    if (on == filterOn_) return;
    std::optional<Row> keep = curRow_;
    filterOn_ = on;
    rebuildView();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

void TableView::setFilter(const QString& expression, bool on) {
    // The compiled overload sets filterText_ from the compiled filter; it is then overwritten so
    // the caller's own spelling is kept.
    setFilter(compileFilter(expression, table_.schema()), on);
    filterText_ = expression;
}

void TableView::setFilter(CompiledFilter filter, bool on) {
    std::optional<Row> keep = curRow_;
    filterText_ = filterExpression(filter, table_.schema());
    filter_ = std::move(filter);
    filterOn_ = on;
    rebuildView();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

void TableView::restoreFilter(const FilterState& s) {
    setFilter(s.text, s.on);
}

void TableView::setSortName(const QString& name) {
    int f = -1;
    bool desc = false;
    if (!name.isEmpty()) {
        QString fieldName = name;
        // "Name_DESC" loses its five-character suffix and becomes "Name", descending.
        if (name.endsWith(QLatin1String("_DESC"), Qt::CaseInsensitive)) {
            fieldName.chop(5);
            desc = true;
        }
        // The field is looked up before any member changes, so a lookup that throws leaves the old
        // order in place.
        f = table_.field(fieldName);
    }
    std::optional<Row> keep = curRow_;
    sortName_ = name;
    sortField_ = f;
    sortDesc_ = desc;
    rebuildOrder();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

// ---- Changes of the table ------------------------------------------------------

bool TableView::placedBy(uint64_t fields) const {
    // Each field owns one bit of the mask, with the index taken modulo 64. Field 70, for example,
    // tests bit 6.
    if (sortField_ >= 0 && (fields >> (sortField_ & 63)) & 1) return true;
    if (filterOn_) {
        for (const FilterCondition& fc : filter_.conditions) {
            if ((fields >> (fc.field & 63)) & 1) return true;
        }
    }
    return false;
}

void TableView::tableChanged(const std::vector<Row>& changed, bool structural, uint64_t fields) {
    if (changed.empty()) return;
    // True when the changed fields include the sort field or a field the active filter tests.
    const bool moves = placedBy(fields);
    if (!structural && !moves) {
        // Values changed in place: every record keeps its place.
        for (Row r : changed) {
            // Records the view does not show give -1 and are not reported.
            const int idx = indexOf(r);
            if (idx >= 0) notifyRow(idx);
        }
        flush();
        return;
    }
    const std::optional<Row> keep = curRow_;
    // The old index is kept as the fallback place when the current record leaves the view.
    const int keepIdx = curIdx_;
    // Past kIncrementalLimit records one full rebuild and a single contentReset() replace the
    // per-row edits.
    if (changed.size() > kIncrementalLimit) {
        rebuildOrder();
        notifyReset();
    } else {
        // Records inserted or deleted, or moved by a change of their order
        // or filter fields. The changed records are taken out by identity
        // (their values may already be new, so no search by value finds
        // them) and put back where their values now belong; the rest stays
        // in order. When nothing moved, a record that is still there keeps
        // its place and is only reported changed.
        std::vector<Row> out;
        std::vector<Row> stayed;
        for (Row r : changed) {
            // A record counts as stayed only if nothing moved, it is still live and it is still
            // shown. New records are not in the view yet, and deleted ones are not live, so both
            // go out.
            if (!moves && table_.isLive(r) && indexOf(r) >= 0) {
                stayed.push_back(r);
            } else {
                out.push_back(r);
            }
        }
        std::vector<int> gone;
        removeRows(out, &gone);
        // Deleted records are only removed; live ones are reinserted one by one into the already
        // sorted vectors.
        for (Row r : out) {
            if (table_.isLive(r)) attach(r);
        }
        // Their places once every one of them is back.
        std::vector<int> came;
        for (Row r : out) {
            if (!table_.isLive(r)) continue;
            if (const int idx = indexOf(r); idx >= 0) came.push_back(idx);
        }
        // Removals are sent from the last place up, so each index is still valid when the listener
        // applies it. For example, gone {2, 5} is sent as 5, then 2.
        std::sort(gone.begin(), gone.end(), std::greater<int>());
        // Insertions are sent from the first place down, each at its final index, so earlier
        // insertions never shift later ones.
        std::sort(came.begin(), came.end());
        for (int idx : gone)
            editsQueued_.push_back(RowEdit{false, idx});
        for (int idx : came)
            editsQueued_.push_back(RowEdit{true, idx});
        for (Row r : stayed)
            notifyRow(indexOf(r));
        updateEdges();
    }
    if (keep && table_.isLive(*keep) && indexOf(*keep) >= 0) {
        setCurrentInternal(keep, keepIdx);
    } else {
        // The current record left the view: the one now at its place (or
        // the last) becomes current.
        setCurrentInternal(std::nullopt, keepIdx);
    }
    updateEdges();
    flush();
}

void TableView::reload(bool keepCurrent) {
    const std::optional<Row> keep = curRow_;
    rebuildOrder();
    // The current record is kept only when asked and when it is still live; otherwise the cursor
    // goes to the first record.
    refreshCursorAfterReset(keepCurrent && keep && table_.isLive(*keep) ? keep : std::nullopt);
    notifyReset();
    flush();
}

void TableView::tableRowsMoved(const std::vector<uint32_t>& newIndex) {
    // Rows are renumbered in place, keeping their positions. No notification is queued, because
    // shown indices do not change.
    for (Row& r : order_)
        r = newIndex[r];
    for (Row& r : view_)
        r = newIndex[r];
    if (curRow_) {
        curRow_ = newIndex[*curRow_] == UINT32_MAX ? std::nullopt
                                                   : std::optional<Row>(newIndex[*curRow_]);
    }
}

// ---- Cursor --------------------------------------------------------------

std::optional<Row> TableView::currentRow() const {
    // A Row left in curRow_ is not reported while there is no current index.
    if (curIdx_ < 0) return std::nullopt;
    return curRow_;
}

std::optional<int32_t> TableView::currentCode() const {
    auto r = currentRow();
    if (!r || !table_.schema().hasCode) return std::nullopt;
    // When the schema has a code, field 0 holds it.
    return table_.intValue(*r, 0);
}

void TableView::setCurrentInternal(std::optional<Row> r, int fallbackIndex) {
    const int before = curIdx_;
    const std::optional<Row> beforeRow = curRow_;
    int idx = r ? indexOf(*r) : -1;
    const int n = count();
    // When r is not shown, the record at the fallback place becomes current, clamped to the shown
    // range. For example, with 3 shown records a fallback of 7 gives index 2.
    if (idx < 0 && n > 0) {
        idx = std::clamp(fallbackIndex, 0, n - 1);
        r = rowAt(idx);
    }
    if (idx < 0) {
        curIdx_ = -1;
        curRow_.reset();
    } else {
        curIdx_ = idx;
        curRow_ = r;
    }
    // currentChanged() is queued only when the index or the record actually changed.
    if (curIdx_ != before || curRow_ != beforeRow) notifyCurrent();
}

void TableView::refreshCursorAfterReset(std::optional<Row> keep) {
    // A record that stays in the view stays current; otherwise the first.
    if (keep && indexOf(*keep) >= 0) {
        setCurrentInternal(keep, 0);
    } else {
        setCurrentInternal(std::nullopt, 0);
    }
    updateEdges();
}

void TableView::updateEdges() {
    // With no current record (-1), both edges are set.
    bof_ = curIdx_ <= 0;
    eof_ = curIdx_ < 0 || curIdx_ >= count() - 1;
}

void TableView::setCurrentIndex(int index) {
    if (count() == 0) {
        setCurrentInternal(std::nullopt, -1);
        bof_ = eof_ = true;
        flush();
        return;
    }
    // An out-of-range index is clamped, so -5 goes to the first record and a large index to the
    // last.
    index = std::clamp(index, 0, count() - 1);
    setCurrentInternal(rowAt(index), index);
    // Both edges are cleared even at the first or last record; first() and last() set them again
    // afterwards.
    bof_ = eof_ = false;
    flush();
}

bool TableView::setCurrentRow(Row r) {
    int idx = indexOf(r);
    if (idx < 0) return false;
    setCurrentIndex(idx);
    return true;
}

bool TableView::setCurrentCode(int32_t code) {
    auto r = table_.findCode(code);
    return r && setCurrentRow(*r);
}

void TableView::first() {
    setCurrentIndex(0);
    bof_ = true;
    eof_ = count() == 0;
    flush();
}

void TableView::last() {
    setCurrentIndex(count() - 1);
    eof_ = true;
    bof_ = count() == 0;
    flush();
}

void TableView::next() {
    if (curIdx_ >= 0 && curIdx_ + 1 < count()) {
        setCurrentIndex(curIdx_ + 1);
    } else {
        // Past the end nothing moves and nothing is flushed; only eof_ is set. prior() does the
        // same at the start with bof_.
        eof_ = true;
    }
}

void TableView::prior() {
    if (curIdx_ > 0) {
        setCurrentIndex(curIdx_ - 1);
    } else {
        bof_ = true;
    }
}

bool TableView::locate(int f, const Value& v) {
    const FieldType type = table_.schema().fields[static_cast<size_t>(f)].type;
    const auto& rows = view();
    if (type == FieldType::Text || type == FieldType::Memo) {
        // The needle is folded once, and each record's text is folded only as far as the needle's
        // length.
        const QByteArray needleUtf8 = v.toText().toUtf8();
        const std::string needle = foldUtf8(needleUtf8.constData(), needleUtf8.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            auto [p, len] = table_.textBytes(rows[i], f);
            if (foldedStartsWith(p, len, needle)) {
                setCurrentIndex(static_cast<int>(i));
                return true;
            }
        }
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Records are scanned linearly in view order, and the first equal value wins.
        if (table_.value(rows[i], f) == v) {
            setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// ---- Display link ----------------------------------------------------------

void TableView::disableControls() {
    // A counter, so calls nest; the link is back on only after the matching number of
    // enableControls() calls.
    ++displayOff_;
}

void TableView::enableControls() {
    // An unmatched call, with the link already on, does nothing.
    if (displayOff_ == 0) return;
    if (--displayOff_ > 0) return;
    Batch b;
    // Everything missed while off is sent as one batch: a reset if any rows were affected, plus a
    // current change if one was missed.
    b.reset = std::exchange(missedReset_, false);
    b.current = std::exchange(missedCurrent_, false);
    send(b);
}

void TableView::notifyReset() {
    updateEdges();
    resetQueued_ = true;
}

void TableView::flush() {
    Batch b;
    b.reset = resetQueued_;
    // A reset always reports the current record too, since its index may have changed.
    b.current = currentQueued_ || resetQueued_;
    b.edits.swap(editsQueued_);
    b.rows.swap(rowsQueued_);
    resetQueued_ = currentQueued_ = false;
    // During a commit over several tables the notifications accumulate in heldBatch_, and
    // tableRelease() sends them in one batch.
    if (held_) {
        Batch& h = heldBatch_;
        h.reset = h.reset || b.reset;
        h.current = h.current || b.current;
        h.edits.insert(h.edits.end(), b.edits.begin(), b.edits.end());
        h.rows.insert(h.rows.end(), b.rows.begin(), b.rows.end());
        return;
    }
    send(b);
}

void TableView::tableRelease() {
    if (!held_) return;
    held_ = false;
    Batch b = std::exchange(heldBatch_, Batch{});
    send(b);
}

void TableView::send(Batch& b) {
    if (!b.any()) return;
    if (displayOff_ > 0) {
        // Row edits and row changes that a listener missed would carry stale indices, so they
        // collapse into a reset.
        missedReset_ = missedReset_ || b.reset || !b.edits.empty() || !b.rows.empty();
        missedCurrent_ = missedCurrent_ || b.current;
        return;
    }
    // A reset supersedes any row edits or row changes in the same batch, so those are not emitted.
    if (b.reset) {
        emit contentReset();
        emit shownChanged();
    } else {
        if (!b.edits.empty()) {
            for (const RowEdit& e : b.edits) {
                if (e.inserted) {
                    emit rowsInserted(e.index);
                } else {
                    emit rowsRemoved(e.index);
                }
            }
            emit shownChanged();
        }
        for (int r : b.rows)
            emit rowChanged(r);
    }
    // Inserted or removed rows can shift the current index even when the current record stays the
    // same.
    if (b.current || !b.edits.empty()) emit currentChanged(curIdx_);
}

size_t TableView::memoryBytes() const {
    // Counts capacity, not size, i.e. the memory actually held.
    return order_.capacity() * sizeof(Row) + view_.capacity() * sizeof(Row);
}

}  // namespace velmara
