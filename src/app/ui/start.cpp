// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/start.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "app/session.h"
#include "app/ui/desktop_identity.h"
#include "app/ui/main_form.h"
#include "backup/restore.h"
#include "common/failure_text.h"
#include "common/files.h"
#include "common/instance_lock.h"
#include "store/sample_data.h"

namespace velmara {

std::optional<int> takeProgramLock(const QString& programPath, InstanceLock& lock,
                                   UserInteraction& ui, std::chrono::milliseconds wait,
                                   const LockWaitSleep& sleep) {
    // Short steps: a closing copy usually lets go within a few of them.
    constexpr std::chrono::milliseconds kStep{20};
    QString why;
    if (!QDir().mkpath(programPath)) why = lastOsErrorText();
    std::chrono::milliseconds waited{0};
    while (why.isEmpty()) {
        if (lock.acquire(programPath, &why)) return std::nullopt;
        if (!why.isEmpty()) break;
        if (waited >= wait) return 0;  // already running on this data folder
        const auto step = std::min(kStep, wait - waited);
        if (sleep) {
            sleep(step);
        } else {
            QThread::msleep(static_cast<unsigned long>(step.count()));
        }
        waited += step;
    }
    ui.message(QStringLiteral("Программа не может быть запущена: в папке программы \"%1\" "
                              "нельзя создать файл блокировки \"velmara.lock\" (%2).")
                   .arg(QDir::toNativeSeparators(programPath), why),
               QStringLiteral("Критическая ошибка"), MessageKind::Critical);
    return 1;
}

int runProgram(const QString& programPath, const Clock& clock, UserInteraction& ui,
               const WindowMade& windowMade) {
    // Only the name: a display name would be appended by the platform to
    // every caption ("Ошибка — Велмара"), and captions are the program's own.
    QApplication::setApplicationName(QStringLiteral("Велмара"));
    applyDesktopIdentity();

    // A restore from a backup copy ends in a start over the restored data.
    for (;;) {
        // A restore that a crash cut short is completed before anything
        // looks for the data folder.
        finishInterruptedRestore(programPath, clock.today());
        // A missing data folder is made from the delivered sample: a first start.
        bool created = false;
        const Status made = createDataFolder(DataPath(programPath), &created);
        if (!made) {
            ui.message(QStringLiteral("Не удалось создать папку с данными:\n") + made.message(),
                       QStringLiteral("Критическая ошибка"), MessageKind::Critical);
            return 1;
        }

        Database db(DataPath(programPath));
        Session session(db, clock, ui, programPath);
        session.formats = Formats::fromSystem();
        // The layout file is written as soon as a first start has brought the
        // data in (createProgram), so a crash later in that run does not make
        // the next start a first one again.
        session.isFRun = created || !QFileInfo::exists(session.iniPath());

        TMainForm form(session);
        if (windowMade) windowMade(session, form);
        form.show();
        const int status = QApplication::exec();
        if (session.restartRequested) continue;
        return db.DBLoadError() ? 1 : status;
    }
}

}  // namespace velmara
