// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the tips dialog over the tips table tbS ("sovet.adb"): each
// showing displays the first tip not yet seen (in Code order); "Далее>>" and
// closing mark the displayed tip seen; when all are seen, the next showing
// starts a new round with the first tip. Every mark is committed at once, so
// the round goes on after a restart.
//
// The displayed tip is kept by its Code: the hidden editor of the dialog may
// add and delete tips meanwhile, and a tip deleted there simply stops being
// displayed.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;

class Tips {
  public:
    explicit Tips(Database& db);

    // The dialog is shown: the first unseen tip, or a new round.
    void shown();
    // The tip on display, if any (nullopt after the last tip of a round, or
    // with an empty table).
    std::optional<Row> displayed() const;
    std::optional<int32_t> displayedCode() const { return displayed_; }
    QString caption() const;
    QString text() const;
    // "Далее>>": the displayed tip is seen; the next unseen one is displayed.
    // Does nothing when no tip is displayed.
    void next();
    // The dialog closes: the displayed tip is seen. Returns the new value of
    // the show-tips flag (false when "Больше не показывать" was ticked). A
    // mark that cannot be written is lost; the dialog closes all the same.
    bool closed(bool dontShowAgain);

  private:
    std::optional<int32_t> firstUnseen() const;
    void markDisplayedSeen();

    Database& db_;
    std::optional<int32_t> displayed_;
};

// ---- The hidden editor --------------------------------------------------
// Each change is one committed operation; codes are of tbS.

// A new tip with the next Code, not yet seen; its Code.
int32_t addTip(Database& db);
// Asks "Удалить запись?" and deletes the tip; false when the person said No
// or there is no such tip.
bool deleteTip(Database& db, UserInteraction& ui, std::optional<int32_t> code);
// The title of a tip, at most 200 characters; a longer one is refused with a
// message and nothing changes. Returns whether it was taken.
bool setTipCaption(Database& db, UserInteraction& ui, int32_t code, const QString& caption);
void setTipText(Database& db, int32_t code, const QString& text);
void setTipViewed(Database& db, int32_t code, bool viewed);

}  // namespace velmara
