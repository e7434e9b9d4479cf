// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/start.h"

#include <QApplication>
#include <QFileInfo>

#include "app/session.h"
#include "app/ui/desktop_identity.h"
#include "app/ui/main_form.h"
#include "common/files.h"
#include "store/sample_data.h"

namespace velmara {

int runProgram(const QString& programPath, const Clock& clock, UserInteraction& ui,
               const WindowMade& windowMade) {
    // Only the name: a display name would be appended by the platform to
    // every caption ("Ошибка — Велмара"), and captions are the program's own.
    QApplication::setApplicationName(QStringLiteral("Велмара"));
    applyDesktopIdentity();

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
    return db.DBLoadError() ? 1 : status;
}

}  // namespace velmara
