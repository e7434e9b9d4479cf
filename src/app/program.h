// SPDX-License-Identifier: GPL-3.0-or-later
// The start and the close of the program, apart from its windows.
//
// The main window calls these at its creation, once it is shown, and when it
// closes; what they do to the data and the settings is here, so that the
// whole sequence can be run and checked without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace velmara {

struct Session;

// Moves the sample records to the present: expenses dated today, yesterday,
// ... in their loaded order (records without a Code are skipped), likewise
// the incomes, both lists then ordered by date, and every plan row put into
// the current month. One operation.
void redateSampleRecords(Session& s);

// The data side of the main window's creation: converts a folder of the
// first file format once (after a backup copy of it), loads the tables, re-dates
// the sample at the first start, sets the current user and the month
// choices, applies the stored settings and the layout file, repairs missing
// "<не указано>" subcategories and applies the not-active account marks.
// At the first start the layout file is written right after the re-dating,
// so that only a new data folder makes a first start. A load failure only
// sets DBLoadError (reported by deferredStart) and writes nothing.
void createProgram(Session& s);

// Restart: the data folder was replaced by a backup copy; the program starts
// anew over it.
enum class StartOutcome { Run, Close, Restart };

// The deferred start step: the start password, the load-error report (with
// what failed, and the restore from a backup copy when there is one), the
// transfer log lines still due, the due reminders and overdue warnings
// (ShowInfoRun; `openCredit` shows the credit page, on the credit named when
// there is one), the backup copy (not at the first start). `showTips` tells
// whether the tips dialog is to be shown afterwards. `ready` runs once the
// password is accepted and the data are known to be loaded, before anything
// else is shown: the window shows its pages then, so that the reminders and
// the backup message stand over them and a reminder's jump to the credit
// page lands on a page that is seen.
StartOutcome deferredStart(Session& s, bool* showTips,
                           const std::function<void(std::optional<int32_t>)>& openCredit = {},
                           const std::function<void()>& ready = {});

// The close: settings and layout written back, every table and "nac.adb"
// saved. Nothing is written after a load error, nor to a data folder that
// a restore has replaced.
void closeProgram(Session& s);

}  // namespace velmara
