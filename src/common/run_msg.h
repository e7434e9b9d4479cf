// SPDX-License-Identifier: GPL-3.0-or-later
// RunMsg: the program's information message, used by the reminders, the
// plan, the update check and the mail import. It sits here, below every part
// that shows it.
#pragma once

#include <QString>

#include "common/interaction.h"

namespace velmara {

// `text` in a modal box with an OK button, no icon and the caption
// "Информация"; returns when it is closed. `kind` names the kind of message
// for the reader of the calling code ("Напоминание"); it is not shown.
inline void RunMsg(UserInteraction& ui, const QString& text, const QString& kind = {}) {
    (void)kind;
    ui.message(text, QStringLiteral("Информация"), MessageKind::Plain);
}

}  // namespace velmara
