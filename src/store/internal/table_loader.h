// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a table whole, the way a file is read into it: the store's own way
// past the operations, for the readers of files and the makers of test and
// benchmark data. Nothing it sets is pending; the views over the table are
// told that its whole content was replaced.
//
// Usage: loadBegin(n), then loadAppend() and the load* calls for each
// record, then loadEnd(). The table must outlive the loader; a loader holds
// nothing but the table, so one may be made for each call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/table.h"

namespace velmara {

class TableLoader {
  public:
    explicit TableLoader(Table& table) : t_(table) {}

    // Empties the table, making room for `expectedRows` records.
    void loadBegin(size_t expectedRows) { t_.loadBegin(expectedRows); }
    // Room for the text of the whole load (at most a file's size): the text
    // is then never moved or copied while it grows.
    void reserveText(size_t bytes) { t_.loadReserveText(bytes); }
    // A new record with the file's record id `rid`, every field empty.
    Row loadAppend(uint32_t rid) { return t_.loadAppend(rid); }
    void loadInt(Row r, int field, int32_t v) { t_.loadInt(r, field, v); }
    void loadMoney(Row r, int field, int64_t raw) { t_.loadMoney(r, field, raw); }
    void loadDay(Row r, int field, int32_t julianDay) { t_.loadDay(r, field, julianDay); }
    void loadBool(Row r, int field, bool v) { t_.loadBool(r, field, v); }
    void loadReal(Row r, int field, double v) { t_.loadReal(r, field, v); }
    void loadText(Row r, int field, const char* utf8, uint32_t len) {
        t_.loadText(r, field, utf8, len);
    }
    // Appends the records of `part` (the same table's, loaded with load*
    // calls but not ended) after the table's own, letting go of each of
    // part's columns as soon as it is copied: the records are held twice
    // one column at a time, never whole. `part` is left empty.
    void loadAppendPart(Table& part) { t_.loadAppendPart(part); }
    void loadEnd() { t_.loadEnd(); }
    // Leaves the table empty (a read that failed half way).
    void abandon() {
        t_.loadBegin(0);
        t_.loadEnd();
    }

  private:
    Table& t_;
};

}  // namespace velmara
