// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QFileInfo>

#include "accounts/transfer.h"
#include "app/session.h"
#include "backup/backup.h"
#include "backup/restore.h"
#include "common/text_file.h"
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

// A folder of the program's first file format gets its page checksums once:
// after a backup copy of it, file by file. A crash on the way leaves every
// file whole, and the next start goes on.
Status convertFirstFormat(Session& s) {
    Database& db = s.db;
    if (db.filesInFirstFormat().isEmpty()) return Status::ok();
    const QString copy =
        purposeBackupFolder(s.programPath, s.today(), QStringLiteral("before-upgrade"));
    if (Status st = makeBackupCopy(db, db.dataPath(), copy); !st) {
        return Status::error(QStringLiteral("Перед переходом на новый формат файлов не удалось "
                                            "сделать резервную копию данных: %1")
                                 .arg(st.message()));
    }
    return db.convertToCurrentFormat();
}

// The program's text files that something other than a file stands in for
// (a pipe would make every read wait for ever).
QStringList nonRegularTextFiles(const Session& s) {
    QStringList names;
    for (const QString& name : backupTextFiles()) {
        if (isNonRegularFile(s.db.filePath(name))) names << name;
    }
    if (isNonRegularFile(s.iniPath())) names << QStringLiteral("velmara.ini");
    return names;
}

// The load error, with what failed, and the restore from a copy when there
// is one. Restart when a copy took the damaged folder's place.
StartOutcome reportLoadError(Session& s) {
    QString text = QStringLiteral("Ошибка загрузки базы данных!");
    if (!s.db.loadErrorText().isEmpty()) text += QStringLiteral("\r\n\r\n") + s.db.loadErrorText();
    const QString caption = QStringLiteral("Критическая ошибка");
    std::vector<BackupCopy> copies = listBackupCopies(s.programPath);
    if (copies.empty()) {
        s.ui.message(text, caption, MessageKind::Critical);
        return StartOutcome::Close;
    }
    if (!s.ui.question(text + QStringLiteral("\r\n\r\nВосстановить данные из резервной копии?"),
                       caption)) {
        return StartOutcome::Close;
    }
    const auto chosen = s.ui.run(RestoreRequest{std::move(copies)});
    if (chosen && restoreFromCopy(s.db, s.ui, s.programPath, chosen->copyPath, s.today())) {
        return StartOutcome::Restart;
    }
    return StartOutcome::Close;
}

}  // namespace

void redateSampleRecords(Session& s) {
    Database& db = s.db;
    const QDate today = s.today();
    Database::Operation op(db);
    // The sample made for the first start, not the person's change.
    op.keepOutOfHistory();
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
    if (Status st = convertFirstFormat(s); !st) {
        db.setDBLoadError(st.message());
    } else {
        static_cast<void>(db.loadAll());
    }
    // The accounts' not-active marks load with the tables: a mark file that
    // cannot be read is a load error like a table's.
    if (!db.DBLoadError()) {
        if (Status st = s.inactiveAccounts.load(); !st) db.setDBLoadError(st.message());
    }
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
                           const std::function<void(std::optional<int32_t>)>& openCredit,
                           const std::function<void()>& ready) {
    if (showTips) *showTips = false;
    if (s.options.cbInPWD && !s.options.startPassword.isEmpty()) {
        const QString typed = s.ui.password(QStringLiteral("Введите пароль:"));
        if (!startPasswordMatches(s.options.startPassword, typed)) {
            s.ui.message(QStringLiteral("Пароль не верен!"), QStringLiteral("Ошибка"),
                         MessageKind::Error);
            return StartOutcome::Close;
        }
    }
    if (s.db.DBLoadError()) return reportLoadError(s);
    if (ready) ready();
    if (const QStringList odd = nonRegularTextFiles(s); !odd.isEmpty()) {
        s.ui.message(QStringLiteral("На месте файлов программы %1 находится не обычный файл "
                                    "(канал, устройство или папка). Программа их не читает и не "
                                    "записывает; уберите их, чтобы программа снова могла их "
                                    "вести.")
                         .arg(QStringLiteral("\"") + odd.join(QStringLiteral("\", \"")) +
                              QStringLiteral("\"")),
                     QStringLiteral("Предупреждение"), MessageKind::Warning);
    }
    if (QString why; !appendDueTransferLines(s.db, &why)) {
        s.ui.message(QStringLiteral("Переводы, выполненные ранее, пока не записаны в журнал "
                                    "переводов \"countout.txt\": %1.\r\nЗапись будет добавлена при "
                                    "следующем переводе или запуске программы.")
                         .arg(why),
                     QStringLiteral("Предупреждение"), MessageKind::Warning);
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
    if (s.db.DBLoadError() || s.db.folderReleased()) return;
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
