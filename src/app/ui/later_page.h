// SPDX-License-Identifier: GPL-3.0-or-later
// A page whose part of the program is not built yet: it says so plainly
// instead of showing controls that do nothing.
#pragma once

#include "common/ui/page.h"

namespace velmara {

class LaterPage : public Page {
    Q_OBJECT

  public:
    LaterPage(const QString& objectName, const QString& what, QWidget* parent = nullptr);
};

}  // namespace velmara
