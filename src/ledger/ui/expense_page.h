// Placeholder until the page is built.
#pragma once

#include "app/ui/later_page.h"

namespace velmara {

class ExpensePage : public LaterPage {
    Q_OBJECT

  public:
    explicit ExpensePage(Session& s, QWidget* parent = nullptr)
        : LaterPage(s, QStringLiteral("tsList"), QStringLiteral("Расход"), parent) {}
};

}  // namespace velmara
