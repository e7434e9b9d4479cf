// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo as the person asks for them: from the window's actions
// (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y) and from the list "История операций".
//
// The store's history does the work (store/history.h); these steps ask what
// must be asked and tell the person why an undo was refused.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "store/history.h"

namespace velmara {

class Database;
class UserInteraction;

// The list of operations "История операций": the entries, newest first; the
// person picks the oldest one to undo, or closes the list.
struct HistoryChoiceResult {
    int32_t code = 0;  // the entry chosen
};
struct HistoryChoiceRequest {
    using Result = HistoryChoiceResult;
    static constexpr const char* dialogClass = "TfmHistory";
    std::vector<HistoryEntry> entries;
};

// The texts of the actions: "Отменить: расход 350,50 «Такси», 13.12.2026",
// and "Отменить" alone when there is nothing to undo.
QString undoText(const Database& db);
QString redoText(const Database& db);

// Undoes the newest operation (redoes the oldest undone one). A refusal or a
// failure is told to the person; false then, and when there was nothing.
bool undoLast(Database& db, UserInteraction& ui);
bool redoLast(Database& db, UserInteraction& ui);
// Shows the list; the operations from the newest down to the one chosen are
// undone after the person confirms. True when they were.
bool undoFromList(Database& db, UserInteraction& ui);

}  // namespace velmara
