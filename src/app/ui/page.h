// A page of the main window. Each page is its own widget over the Session;
// the main window only switches between them.
#pragma once

#include <QWidget>

namespace velmara {

struct Session;

class Page : public QWidget {
    Q_OBJECT

  public:
    Page(Session& s, const QString& objectName, QWidget* parent = nullptr)
        : QWidget(parent), s_(s) {
        setObjectName(objectName);
    }
    // The page became the shown one (after the data side of the switch).
    virtual void entered() {}
    // The data was loaded and the settings applied: show them.
    virtual void started() {}

  protected:
    Session& s_;
};

}  // namespace velmara
