// A page of the main window: its own widget over what it is given at
// construction; the main window only switches between pages.
#pragma once

#include <QWidget>

namespace velmara {

class Page : public QWidget {
    Q_OBJECT

  public:
    explicit Page(const QString& objectName, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(objectName);
    }
    // The page became the shown one (after the data side of the switch).
    virtual void entered() {}
    // The data was loaded and the settings applied: show them.
    virtual void started() {}
};

}  // namespace velmara
