// The rules of the tips dialog over the tips table tbS ("sovet.adb"): each
// showing displays the first tip not yet seen (in Code order); "Далее>>" and
// closing mark the displayed tip seen; when all are seen, the next showing
// starts a new round with the first tip.
#pragma once

#include <optional>

#include "store/table.h"
#include "store/table_view.h"

namespace velmara {

class Database;

class Tips {
  public:
    explicit Tips(Database& db);

    // The dialog is shown: the first unseen tip, or a new round.
    void shown();
    // The tip on display, if any.
    std::optional<Row> displayed() const;
    QString caption() const;
    QString text() const;
    // "Далее>>": the displayed tip is seen; the next unseen one is displayed.
    void next();
    // The dialog closes: the displayed tip is seen. Returns the new value of
    // the show-tips flag (false when "Больше не показывать" was ticked).
    bool closed(bool dontShowAgain);

  private:
    void markDisplayedSeen();
    Database& db_;
    TableView unseen_;  // the tips not yet seen, in Code order
};

}  // namespace velmara
