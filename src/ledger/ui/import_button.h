// SPDX-License-Identifier: GPL-3.0-or-later
// The button "Импорт выписки…" of the expense and income lists, with a
// menu that also holds "Правила импорта…".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ledger/records.h"

class QToolButton;
class QWidget;

namespace velmara {

class Database;
class UserInteraction;

// "sbRImport" on the expense list, "sbDImport" on the income list; its menu
// items are "mnImportStatement" and "mnImportRules". `booked` gets the Code
// of the last record of the list's kind an import booked. A failure is
// told to the person and the page goes on.
QToolButton* makeStatementImportButton(Database& db, UserInteraction& ui, Ledger page,
                                       std::function<void(std::optional<int32_t>)> booked,
                                       QWidget* parent);

}  // namespace velmara
