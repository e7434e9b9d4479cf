// Placeholder until the page is built.
#pragma once

#include "app/ui/later_page.h"

namespace velmara {

class RefBooksPage : public LaterPage {
    Q_OBJECT

  public:
    explicit RefBooksPage(Session& s, QWidget* parent = nullptr)
        : LaterPage(s, QStringLiteral("tsSprv"), QStringLiteral("Справочники"), parent) {}
};

}  // namespace velmara
