// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/reminders.h"

#include <algorithm>

#include "common/interaction.h"
#include "common/run_msg.h"
#include "credits/credits.h"
#include "ledger/records.h"
#include "store/database.h"
#include "store/record_codes.h"

namespace velmara {

namespace {

// The live records of `t` in Code order (records without a Code last, in
// storage order).
std::vector<Row> inCodeOrder(const Table& t) {
    // allRows gives storage order, and stable_sort keeps that order among rows whose field 0 is
    // equal or missing.
    std::vector<Row> rows = t.allRows();
    std::stable_sort(rows.begin(), rows.end(), [&t](Row a, Row b) {
        const auto ca = t.intValue(a, 0), cb = t.intValue(b, 0);
        // A row with a value comes before a row without one, and two rows without a value compare
        // equal. So for values 7, none, 3, none, the order is 3, 7, none, none, with the two empty
        // rows left in their storage order.
        if (!ca || !cb) return ca.has_value() && !cb.has_value();
        return *ca < *cb;
    });
    return rows;
}

std::optional<int32_t> firstOverdueCredit(const Table& credit, QDate today) {
    for (Row r : inCodeOrder(credit)) {
        // The first row in Code order that creditOverdue accepts wins; its Code is read separately
        // and may itself be empty.
        if (creditOverdue(credit, r, today)) return credit.intValue(r, F::Credit::Code);
    }
    return std::nullopt;
}

bool anyUnreturnedLoan(const Table& ic, QDate today) {
    for (Row r : inCodeOrder(ic)) {
        // A loan of which nothing is owed any more (returned in parts down to
        // nothing) is no longer money to wait for.
        if (auto sum = ic.moneyValue(r, F::IC::Sum); sum && *sum <= Money()) continue;
        const QDate back = ic.date(r, F::IC::Date2);
        // A return date equal to today is not yet late; an invalid or empty date counts as late.
        if (!back.isValid() || back < today) return true;
    }
    return false;
}

}  // namespace

bool reminderDue(bool active, int dayOfMonth, int lastMonth, QDate today) {
    // Example: dayOfMonth 15, lastMonth -1, today 20 March gives due. After showing, lastMonth is
    // 3, so it is not due again until the 15th or later of another month. A dayOfMonth of 31 is
    // never reached in a 30-day month.
    return active && today.day() >= dayOfMonth && lastMonth != today.month();
}

StartWarnings ShowInfoRun(Database& db, UserInteraction& ui, QDate today, bool showTrue,
                          const std::function<void(std::optional<int32_t>)>& openCredit) {
    StartWarnings found;
    // With the option off, no reminder, credit or loan is checked, and all counts stay empty.
    if (!showTrue) return found;

    Table& show = db.tbShow();
    std::vector<int32_t> due;
    // The due Codes are collected first and the boxes are shown afterwards, so the scan never runs
    // while a box is up.
    for (Row r : inCodeOrder(show)) {
        const auto code = show.intValue(r, F::Show::Code);
        // Rows without a Code are skipped because they could not be found again by Code.
        if (!code) continue;
        if (reminderDue(show.boolean(r, F::Show::Active), show.intOr(r, F::Show::DayOfMonth, 0),
                        show.intOr(r, F::Show::LastMonth, -1), today)) {
            due.push_back(*code);
        }
    }
    for (int32_t code : due) {
        // Looked up again: the person may have done anything while the
        // previous box was up.
        auto r = show.findCode(code);
        if (!r) continue;
        const QString text = show.text(*r, F::Show::Message);
        // Each reminder gets its own operation, committed before its box appears.
        Database::Operation op(db);
        // The program's own note that the reminder was shown: nothing the
        // person would undo.
        op.keepOutOfHistory();
        show.setValue(op, *r, F::Show::LastMonth, today.month());
        op.commit();
        RunMsg(ui, text, QStringLiteral("Напоминание"));
        ++found.remindersShown;
    }

    // The credit and loan checks run whether or not any reminder was due.
    found.overdueCredit = firstOverdueCredit(db.tbCredit(), today);
    if (found.overdueCredit) {
        RunMsg(ui, QStringLiteral("Вы просрочили выплату по кредиту/долгу!"));
        if (openCredit) openCredit(found.overdueCredit);
    }
    found.unreturnedLoan = anyUnreturnedLoan(db.tbIC(), today);
    if (found.unreturnedLoan) {
        RunMsg(ui, QStringLiteral("Вам не вернули долг!"));
        if (openCredit) openCredit(std::nullopt);
    }
    return found;
}

int32_t addReminder(Database& db) {
    Database::Operation op(db);
    op.describe(QStringLiteral("новое напоминание"));
    const Row r = createRecord(op, TableId::Show,
                               {{F::Show::Active, true},
                                {F::Show::Seen, false},
                                {F::Show::LastMonth, -1},
                                {F::Show::DayOfMonth, 1}});
    // The Code is read back from the new row; the result is 0 if the row has none.
    const int32_t code = db.tbShow().intOr(r, F::Show::Code, 0);
    op.commit();
    return code;
}

bool deleteReminder(Database& db, UserInteraction& ui, std::optional<int32_t> code) {
    // The existence check comes before the question, so a missing reminder asks nothing. The row
    // is looked up again after the answer, since the table may have changed while the question was
    // up.
    if (!code || !db.tbShow().findCode(*code)) return false;
    if (!ui.question(QStringLiteral("Удалить запись?"), QStringLiteral("Удаление"))) return false;
    auto r = db.tbShow().findCode(*code);
    if (!r) return false;
    Database::Operation op(db);
    op.describe(
        QStringLiteral("удаление напоминания «%1»").arg(db.tbShow().text(*r, F::Show::Message)));
    db.tbShow().remove(op, *r);
    op.commit();
    return true;
}

bool setReminderMessage(Database& db, UserInteraction& ui, Row r, const QString& text) {
    // A FieldError raised while the message is set or committed is shown as an error box, and
    // false is returned.
    try {
        Database::Operation op(db);
        op.describe(QStringLiteral("изменение напоминания «%1»").arg(text));
        db.tbShow().setValue(op, r, F::Show::Message, text);
        op.commit();
    } catch (const FieldError& e) {
        ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    return true;
}

bool setReminderDay(Database& db, UserInteraction& ui, Row r, const QString& text) {
    bool ok = false;
    // The text is trimmed, so " 12 " is taken as 12. The number is not range-checked here.
    const int day = text.trimmed().toInt(&ok);
    if (!ok) {
        ui.message(QStringLiteral("\"%1\" не является целым числом.").arg(text.trimmed()),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    Database::Operation op(db);
    op.describe(QStringLiteral("день напоминания «%1»").arg(db.tbShow().text(r, F::Show::Message)));
    db.tbShow().setValue(op, r, F::Show::DayOfMonth, day);
    op.commit();
    return true;
}

bool setReminderActiveText(Database& db, Row r, const QString& text) {
    Table& show = db.tbShow();
    // A row without a Code is refused before any text is compared.
    if (!show.intValue(r, F::Show::Code)) return false;
    bool active = false;
    // The comparison is exact and case-sensitive, so "да" is refused.
    if (text == QStringLiteral("Да")) {
        active = true;
    } else if (text != QStringLiteral("Нет")) {
        return false;
    }
    Database::Operation op(db);
    op.describe((active ? QStringLiteral("напоминание «%1» включено")
                        : QStringLiteral("напоминание «%1» выключено"))
                    .arg(show.text(r, F::Show::Message)));
    show.setValue(op, r, F::Show::Active, active);
    op.commit();
    return true;
}

QString reminderActiveText(const Table& show, Row r) {
    return show.boolean(r, F::Show::Active) ? QStringLiteral("Да") : QStringLiteral("Нет");
}

void makeReminderDueAgain(Database& db, std::optional<int32_t> code) {
    // A missing Code, or one no longer in the table, does nothing.
    auto r = code ? db.tbShow().findCode(*code) : std::nullopt;
    if (!r) return;
    Database::Operation op(db);
    op.describe(QStringLiteral("напоминание «%1» снова к показу")
                    .arg(db.tbShow().text(*r, F::Show::Message)));
    // Both fields are changed in one update, so the history holds a single step.
    db.tbShow().update(op, *r, {{F::Show::LastMonth, -1}, {F::Show::Active, true}});
    op.commit();
}

std::optional<int32_t> findReminder(Database& db, UserInteraction& ui,
                                    const std::vector<Row>& shown) {
    auto text = ui.prompt(QStringLiteral("Поиск"), QStringLiteral("Поиск сообщения:"), QString());
    // A cancelled or empty answer gives nullopt without searching.
    if (!text || text->isEmpty()) return std::nullopt;
    return firstCodeBeginningWith(db.tbShow(), shown, F::Show::Message, *text);
}

void saveReminders(Database& db) {
    Status st = db.saveTable(TableId::Show);
    // A failed save is turned into an exception carrying the store's message.
    if (!st) throw StoreError(st.message());
}

}  // namespace velmara
