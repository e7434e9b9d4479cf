// SPDX-License-Identifier: GPL-3.0-or-later
// Answering the message boxes that the program's error handler (guarded())
// opens, so that window tests can see what it told the person.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace velmara::test {

// Runs `action`; every message box that becomes modal meanwhile is closed
// with OK. Returns the captions and texts shown, as "caption: text".
inline QStringList answerMessageBoxes(const std::function<void()>& action) {
    QStringList shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    action();
    return shown;
}

}  // namespace velmara::test
