// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/launch.h"

#include "app/session.h"
#include "app/ui/dialogs.h"
#include "app/ui/main_form.h"
#include "common/clock.h"
#include "common/files.h"
#include "common/instance_lock.h"
#include "common/tips_request.h"
#include "common/ui/qt_interaction.h"
#include "reminders/ui/tips_dialog.h"
#include "users/ui/password_dialog.h"

namespace velmara {

int launchProgram(const WindowMade& windowMade) {
    const QString programPath = ProgramPath();
    QtInteraction ui;
    InstanceLock lock;
    // A copy that is closing over the same folder may still be writing its
    // files: the lock is let go only after them, so the start waits for it.
    if (const auto refused = takeProgramLock(programPath, lock, ui)) return *refused;

    SystemClock clock;
    TfmPWD pwd;
    ui.setPasswordAsker([&pwd](const QString& prompt) { return pwd.ask(prompt); });
    return runProgram(programPath, clock, ui, [&](Session& session, TMainForm& form) {
        registerDialogs(ui, session);
        ui.setParentWindow(&form);
        // The tips dialog lives as long as the window that owns it.
        ui.registerPermanent<TipsRequest>(new TdlgSovet(session.db, ui, session.options, &form));
        if (windowMade) windowMade(session, form);
    });
}

}  // namespace velmara
