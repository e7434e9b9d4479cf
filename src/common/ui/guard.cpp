// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/guard.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace velmara {

// Without a parent the active window owns the box, and exec blocks until OK is pressed.
void showUnexpectedError(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.exec();
}

// Error's what() holds its message as UTF-8 from toStdString, so fromUtf8 shows the Russian text
// unchanged. Any thrown value that is not a std::exception gets generic text. False is returned
// only when something was thrown.
bool guarded(const std::function<void()>& action, QWidget* parent) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        showUnexpectedError(QString::fromUtf8(e.what()), parent);
    } catch (...) {
        showUnexpectedError(QStringLiteral("Неизвестная ошибка"), parent);
    }
    return false;
}

}  // namespace velmara
