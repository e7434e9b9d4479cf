// Velmara: the program's start. Reads no arguments.
#include <QDir>
#include <QMessageBox>
#include <QThread>

#include "app/session.h"
#include "app/ui/application.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "common/clock.h"
#include "common/files.h"
#include "common/instance_lock.h"
#include "common/ui/qt_interaction.h"
#include "reminders/ui/tips_dialog.h"
#include "store/sample_data.h"
#include "users/ui/password_dialog.h"

using namespace velmara;

int main(int argc, char** argv) {
    VelmaraApplication app(argc, argv);
    // A program that was just closed may still be writing its files.
    QThread::msleep(600);
    const QString programPath = ProgramPath();
    QDir().mkpath(programPath);
    InstanceLock lock;
    if (!lock.acquire(programPath)) return 0;  // already running on this data folder

    QApplication::setApplicationName(QStringLiteral("Велмара"));
    QApplication::setApplicationDisplayName(QStringLiteral("Велмара"));

    // A missing data folder is made from the delivered sample: a first start.
    bool created = false;
    const Status made = createDataFolder(DataPath(programPath), &created);
    if (!made) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Критическая ошибка"),
            QStringLiteral("Не удалось создать папку с данными:\n") + made.message());
        return 1;
    }

    Database db(DataPath(programPath));
    SystemClock clock;
    QtInteraction ui;
    DialogValues values;
    Session session(db, clock, ui, values, programPath);
    session.formats = Formats::fromSystem();
    session.isFRun = created || !QFileInfo::exists(session.iniPath());

    TfmPWD pwd;
    ui.setPasswordAsker([&pwd](const QString& prompt) { return pwd.ask(prompt); });
    registerDialogs(ui, session);

    TMainForm form(session);
    ui.setParentWindow(&form);
    TdlgSovet tips(session.db, session.options, &form);
    ui.registerPermanent(QStringLiteral("TdlgSovet"), &tips);
    form.show();
    return app.exec();
}
