// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the main window: its own widget over what it is given at
// construction, with its own views of the tables and its own steps for being
// entered and left. The main window only switches between pages: it asks
// the page being left, then tells the page entered.
#pragma once

#include <QWidget>

namespace velmara {

class Page : public QWidget {
    Q_OBJECT

  public:
    explicit Page(const QString& objectName, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(objectName);
    }
    // The page became the shown one: it sets what its own views show.
    virtual void entered() {}
    // The page is about to be left for another: its save point. Returns
    // false, after telling the person, when leaving must not happen (its
    // changes could not be written); the page then stays shown.
    virtual bool left() { return true; }
    // The data was loaded and the settings applied: show them.
    virtual void started() {}
    // Another part asks the page to bring one of its records into sight
    // and make it current (a warning at start that names a credit). A page
    // without such records ignores it.
    virtual void showCode(int code) { (void)code; }
};

}  // namespace velmara
