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

void redateList(Table& t, int dateField, int monthField, int yearField, QDate today) {
    int k = 0;
    for (Row r : t.allRows()) {
        if (t.isNull(r, 0)) continue;
        const QDate d = today.addDays(-k);
        t.update(r, {{dateField, d}, {monthField, d.month()}, {yearField, d.year()}});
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
    redateList(db.tbRash(), F::Rash::Date, F::Rash::Month, F::Rash::Year, today);
    redateList(db.tbInList(), F::InList::Date, F::InList::Month, F::InList::Year, today);
    for (Table* plan : {&db.tbRashPlan(), &db.tbDohodPlan()}) {
        for (Row r : plan->allRows()) {
            plan->update(r, {{F::Plan::Year, today.year()}, {F::Plan::Month, today.month()}});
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
    // The tips belong to the tips dialog; without them it shows nothing, and
    // nothing else depends on them.
    if (!db.DBLoadError()) static_cast<void>(db.loadTips());
    const QDate today = s.today();
    if (s.isFRun && !db.DBLoadError() && db.tbRash().liveCount() < 22 &&
        db.tbInList().liveCount() < 7) {
        try {
            redateSampleRecords(s);
        } catch (const std::exception&) {
            // the sample keeps its dates; nothing else depends on them
        }
    }
    if (s.isFRun && !db.DBLoadError()) markFirstStartDone(s);
    // What each list shows follows from the options and the current user set
    // here; the pages apply it to their own views when they start.
    db.tbUs().clear();
    db.tbUs().insert({{F::Us::Code, 1}});
    db.tbUs().acceptChanges();
    Options& o = s.options;
    o.seMonthOut = o.seMonthIn = today.month();
    o.seYearOut = o.seYearIn = today.year();
    try {
        const OptionsLoadResult r =
            OptionsSetProcess(db, o, s.isFRun, today, s.formats.shortDateFormat(), 1);
        if (r.currentUserSet) s.currentUser.set(r.currentUser);
    } catch (const std::exception&) {
        // settings after the failing one keep their initial values
    }
    s.layout = LoadIni(s.iniPath());
    if (!db.DBLoadError()) {
        try {
            SetNoDetectUnCat(s.db, s.today());
        } catch (const std::exception&) {
        }
    }
    if (s.isFRun) {
        o.seMonthOut = o.seMonthIn = today.month();
        o.seYearOut = o.seYearIn = today.year();
    }
    db.SetNACount();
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
    if (s.db.DBLoadError()) return reportLoadError(s);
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
        try {
            RunRCopy(s.db, s.ui, s.options, s.today(), s.programPath, false);
        } catch (const std::exception&) {
        }
    }
    if (showTips) *showTips = s.options.isSovetShow;
    return StartOutcome::Run;
}

void closeProgram(Session& s) {
    if (s.db.DBLoadError() || s.db.folderReleased()) return;
    try {
        saveOptions(s.db, s.options, s.formats.shortDateFormat());
    } catch (const std::exception&) {
        // the close is never refused; the tables below are saved still
    }
    SaveIni(s.iniPath(), s.layout);
    // The close goes on, but a failure is never passed over in silence.
    if (Status st = s.db.saveAtClose(); !st) {
        s.ui.message(st.message(), QStringLiteral("Ошибка"), MessageKind::Error);
    }
}

}  // namespace velmara
