// SPDX-License-Identifier: GPL-3.0-or-later
// The monthly reminders of tbShow ("show.adb") and the start-up check that
// shows the due ones and warns about overdue credits, debts and loans.
//
// A reminder's only state is LastMonth: -1 (never shown or made due again),
// or the number of the month in which it was last shown. The year is not
// kept, so a reminder shown in March is due again in March of a later year
// only when it was shown in some month between or made due again.
//
// Every change is one committed operation; views of tbShow hear of it
// afterwards. Records are named by Code.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "store/table.h"

namespace velmara {

class Database;
class UserInteraction;

// The due rule: active, today's day of the month at least `dayOfMonth`, and
// not yet shown in today's month number.
bool reminderDue(bool active, int dayOfMonth, int lastMonth, QDate today);

// What the start-up check found besides the reminders it showed.
struct StartWarnings {
    std::optional<int32_t> overdueCredit;  // the first open credit or debt past its date
    bool unreturnedLoan = false;           // money lent that is past its date
    int remindersShown = 0;
};

// The start-up check (ShowInfoRun). Nothing when `showTrue` (the option
// "Показывать напоминания при запуске") is off. Otherwise every due reminder,
// in Code order, gets LastMonth = today's month (committed before its box is
// shown, so a crash cannot show it twice) and its own box; then the first
// open credit or debt (Code order, all users) whose next payment date is
// before today is reported with "Вы просрочили выплату по кредиту/долгу!"
// and `openCredit(code)` is called; then the first loan whose return date is
// before today (an empty date counts as long past) and of which money is
// still owed is reported with "Вам не вернули долг!" and `openCredit(nullopt)`
// is called. `openCredit` may be empty.
StartWarnings ShowInfoRun(Database& db, UserInteraction& ui, QDate today, bool showTrue,
                          const std::function<void(std::optional<int32_t>)>& openCredit = {});

// ---- The reminder list -------------------------------------------------------

// A new reminder: active, not seen, LastMonth -1, day 1. Returns its Code.
int32_t addReminder(Database& db);
// "Удалить запись?" (caption "Удаление"); Yes deletes it. False when nothing
// was deleted.
bool deleteReminder(Database& db, UserInteraction& ui, std::optional<int32_t> code);
// Typed text of the columns. Active takes exactly "Да" or "Нет" (other text
// leaves it unchanged); the day takes a whole number (other text is refused
// with a message). Returns whether the text was taken.
bool setReminderMessage(Database& db, UserInteraction& ui, Row r, const QString& text);
bool setReminderDay(Database& db, UserInteraction& ui, Row r, const QString& text);
bool setReminderActiveText(Database& db, Row r, const QString& text);
QString reminderActiveText(const Table& show, Row r);  // "Да" / "Нет"
// N5: the reminder is active and due again (LastMonth -1).
void makeReminderDueAgain(Database& db, std::optional<int32_t> code);
// The search button: asks "Поиск" / "Поиск сообщения:"; the Code of the first
// of `shown` whose message begins with the answer, any letter case.
std::optional<int32_t> findReminder(Database& db, UserInteraction& ui,
                                    const std::vector<Row>& shown);
// The save button: "show.adb" written now. Throws StoreError on failure.
void saveReminders(Database& db);

}  // namespace velmara
