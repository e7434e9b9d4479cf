// SPDX-License-Identifier: GPL-3.0-or-later
// The QApplication of the program: an error that escapes an event handler
// is shown with its own text, and the program goes on with the next event.
#pragma once

#include <QApplication>

namespace velmara {

class VelmaraApplication : public QApplication {
  public:
    VelmaraApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* e) override;
};

}  // namespace velmara
