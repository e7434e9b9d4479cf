// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps typed characters out of a drop-down list whose text must be one of
// its items (cbRep, cbMonth): letters would otherwise jump to an item by its
// first letter. Keys that open or walk the list still work.
#pragma once

#include <QObject>

class QComboBox;

namespace velmara {

class TypingSwallower : public QObject {
    Q_OBJECT

  public:
    // Installs itself on `box`, which owns it.
    static void install(QComboBox* box);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    using QObject::QObject;
};

}  // namespace velmara
