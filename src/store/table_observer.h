// SPDX-License-Identifier: GPL-3.0-or-later
// The interface through which a table tells the views over it of its
// changes; TableView implements it, and the table knows views only so.
#pragma once

#include <cstdint>
#include <vector>

namespace velmara {

using Row = uint32_t;

// What a table tells the views over it (TableView): the changes of a
// commit, and the sweeps and reloads that renumber its Rows.
class TableObserver {
  public:
    // `changed`: records inserted, changed or deleted (sorted, no
    // duplicates). `structural`: records were inserted or deleted.
    // `fields`: the fields changed in place, a bit each.
    virtual void tableChanged(const std::vector<Row>& changed, bool structural,
                              uint64_t fields) = 0;
    // A commit over several tables begins (notifications wait) and ends.
    virtual void tableHold() = 0;
    virtual void tableRelease() = 0;
    // The whole content was replaced (loaded).
    virtual void tableReloaded() = 0;
    // Deleted records were swept: Row r is now newIndex[r] (UINT32_MAX: gone).
    virtual void tableRowsMoved(const std::vector<uint32_t>& newIndex) = 0;

  protected:
    ~TableObserver() = default;
};

}  // namespace velmara
