// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QFileInfo>

#include "app/session.h"
#include "backup/backup.h"
#include "ledger/reference_books.h"
#include "reminders/reminders.h"
#include "settings/ini_file.h"
#include "settings/options.h"
#include "store/record_codes.h"
#include "users/password.h"

namespace velmara {

namespace {

void redateList(Operation& op, const RecordFields& f, QDate today) {
    Table& t = op.db().table(f.table);
    int k = 0;
    for (Row r : t.allRows()) {
        if (t.isNull(r, f.code)) continue;
        const QDate d = today.addDays(-k);
        t.update(op, r, {{f.date, d}, {f.month, d.month()}, {f.year, d.year()}});
        ++k;
    }
}

// The first start is recognised by the missing layout file. It is written
// as soon as a first start has brought the data in, not only at the close:
// after a crash in the first session the next start must not re-date the
// person's records again nor skip the backup copy. An existing file (a data
// folder made anew beside an old layout) is kept as it is.
void markFirstStartDone(Session& s) {
    if (QFileInfo::exists(s.iniPath())) return;
    SaveIni(s.iniPath(), IniLayout{});
}

// The text of what a step of the start or the close threw.
QString whatFailed(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return QString::fromLocal8Bit(e.what());
}

// A step the start or the close goes on without: the person learns that it
// failed and why, and the program carries on.
template <class F>
void runOrTell(Session& s, const QString& what, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        s.ui.message(what + QStringLiteral("\r\n") + whatFailed(e), QStringLiteral("Ошибка"),
                     MessageKind::Error);
    }
}

}  // namespace

void redateSampleRecords(Session& s) {
    Database& db = s.db;
    const QDate today = s.today();
    Database::Operation op(db);
    redateList(op, kExpenseFields, today);
    redateList(op, kIncomeFields, today);
    for (Table* plan : {&db.tbRashPlan(), &db.tbDohodPlan()}) {
        for (Row r : plan->allRows()) {
            plan->update(op, r, {{F::Plan::Year, today.year()}, {F::Plan::Month, today.month()}});
        }
    }
    op.commit();
}

void createProgram(Session& s) {
    Database& db = s.db;
    // A failure sets DBLoadError, which deferredStart reports.
    static_cast<void>(db.loadAll());
    // The accounts' not-active marks load with the tables: a mark file that
    // cannot be read is a load error like a table's.
    if (!db.DBLoadError() && !s.inactiveAccounts.load()) db.setDBLoadError();
    // The tips belong to the tips dialog; without them it shows nothing, and
    // nothing else depends on them.
    if (!db.DBLoadError()) static_cast<void>(db.loadTips());
    const QDate today = s.today();
    if (s.isFRun && !db.DBLoadError() && db.tbRash().liveCount() < 22 &&
        db.tbInList().liveCount() < 7) {
        // The sample keeps its dates; nothing else depends on them.
        runOrTell(s, QStringLiteral("Не удалось перенести примеры записей на сегодняшние даты."),
                  [&] { redateSampleRecords(s); });
    }
    if (s.isFRun && !db.DBLoadError()) markFirstStartDone(s);
    // What each list shows follows from the options and the current user set
    // here; the pages apply it to their own views when they start.
    db.setCurrentUserCode(1);
    Options& o = s.options;
    o.seMonthOut = o.seMonthIn = today.month();
    o.seYearOut = o.seYearIn = today.year();
    // Settings after a failing one keep their initial values.
    runOrTell(s, QStringLiteral("Не удалось применить сохраненные настройки."), [&] {
        const OptionsLoadResult r =
            OptionsSetProcess(db, o, s.isFRun, today, s.formats.shortDateFormat(), 1);
        if (r.currentUserSet) s.currentUser.set(r.currentUser);
    });
    s.layout = LoadIni(s.iniPath());
    if (!db.DBLoadError()) {
        runOrTell(s,
                  QStringLiteral("Не удалось добавить недостающие подкатегории \"<не указано>\"."),
                  [&] { SetNoDetectUnCat(s.db, s.today()); });
    }
    if (s.isFRun) {
        o.seMonthOut = o.seMonthIn = today.month();
        o.seYearOut = o.seYearIn = today.year();
    }
    s.inactiveAccounts.SetNACount();
}

StartOutcome deferredStart(Session& s, bool* showTips,
                           const std::function<void(std::optional<int32_t>)>& openCredit) {
    if (showTips) *showTips = false;
    if (s.options.cbInPWD && !s.options.startPassword.isEmpty()) {
        const QString typed = s.ui.password(QStringLiteral("Введите пароль:"));
        if (!startPasswordMatches(s.options.startPassword, typed)) {
            s.ui.message(QStringLiteral("Пароль не верен!"), QStringLiteral("Ошибка"),
                         MessageKind::Error);
            return StartOutcome::Close;
        }
    }
    if (s.db.DBLoadError()) {
        s.ui.message(QStringLiteral("Ошибка загрузки базы данных!"),
                     QStringLiteral("Критическая ошибка"), MessageKind::Critical);
        return StartOutcome::Close;
    }
    try {
        ShowInfoRun(s.db, s.ui, s.today(), s.options.cbShowTrue, openCredit);
    } catch (const Error& e) {
        // A reminder whose showing could not be noted is told; the start goes on.
        s.ui.message(e.message(), QStringLiteral("Ошибка"), MessageKind::Error);
    }
    if (!s.isFRun) {
        runOrTell(s, QStringLiteral("Не удалось создать резервную копию базы!"),
                  [&] { RunRCopy(s.db, s.ui, s.options, s.today(), s.programPath, false); });
    }
    if (showTips) *showTips = s.options.isSovetShow;
    return StartOutcome::Run;
}

void closeProgram(Session& s) {
    if (s.db.DBLoadError()) return;
    // The close is never refused; the tables below are saved still.
    runOrTell(s, QStringLiteral("Не удалось сохранить настройки."),
              [&] { saveOptions(s.db, s.options, s.formats.shortDateFormat()); });
    SaveIni(s.iniPath(), s.layout);
    // Every change reached the files with its operation; the close writes
    // the not-active marks. It goes on, but a failure is never passed over
    // in silence.
    if (Status st = s.inactiveAccounts.saveAtClose(); !st) {
        s.ui.message(st.message(), QStringLiteral("Ошибка"), MessageKind::Error);
    }
}

}  // namespace velmara
