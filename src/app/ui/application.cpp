// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/application.h"

#include "common/ui/guard.h"

namespace velmara {

// Every event passes through here. An exception thrown while it is handled is shown, and the event
// counts as not handled (false).
bool VelmaraApplication::notify(QObject* receiver, QEvent* e) {
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
        // The exception's text is read as UTF-8.
        showUnexpectedError(QString::fromUtf8(ex.what()));
    } catch (...) {
        showUnexpectedError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

}  // namespace velmara
