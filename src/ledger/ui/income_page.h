// Placeholder until the page is built.
#pragma once

#include "app/ui/later_page.h"

namespace velmara {

class IncomePage : public LaterPage {
    Q_OBJECT

  public:
    explicit IncomePage(Session& s, QWidget* parent = nullptr)
        : LaterPage(s, QStringLiteral("tsInList"), QStringLiteral("Приход"), parent) {}
};

}  // namespace velmara
