// SPDX-License-Identifier: GPL-3.0-or-later
// Velmara: the program's start. Reads no arguments but --help and --version.
#include <QDir>
#include <QThread>

#include <cstdio>

#include "app/program_arguments.h"
#include "app/session.h"
#include "app/ui/application.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "app/ui/start.h"
#include "common/clock.h"
#include "common/files.h"
#include "common/instance_lock.h"
#include "common/tips_request.h"
#include "common/ui/qt_interaction.h"
#include "reminders/ui/tips_dialog.h"
#include "users/ui/password_dialog.h"

using namespace velmara;

namespace {

int tell(const ProgramAnswer& answer) {
    std::fputs(answer.out.toUtf8().constData(), stdout);
    std::fputs(answer.err.toUtf8().constData(), stderr);
    return answer.status;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before QApplication, which would need a window system.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const auto answer = answerInfoOption(args)) return tell(*answer);
    VelmaraApplication app(argc, argv);
    if (const auto refused = refuseArguments(QCoreApplication::arguments().mid(1)))
        return tell(*refused);
    // A program that was just closed may still be writing its files.
    QThread::msleep(600);
    const QString programPath = ProgramPath();
    QtInteraction ui;
    InstanceLock lock;
    if (const auto refused = takeProgramLock(programPath, lock, ui)) return *refused;

    SystemClock clock;
    TfmPWD pwd;
    ui.setPasswordAsker([&pwd](const QString& prompt) { return pwd.ask(prompt); });
    return runProgram(programPath, clock, ui, [&ui](Session& session, TMainForm& form) {
        registerDialogs(ui, session);
        ui.setParentWindow(&form);
        // The tips dialog lives as long as the window that owns it.
        ui.registerPermanent<TipsRequest>(new TdlgSovet(session.db, ui, session.options, &form));
    });
}
