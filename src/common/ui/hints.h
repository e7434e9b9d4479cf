// SPDX-License-Identifier: GPL-3.0-or-later
// Hints are "short|long": the short part is the tooltip, the long part goes
// to the main window's status panel while the mouse is over the control.
#pragma once

#include <QString>
#include <QWidget>

namespace velmara {

inline void setHint(QWidget* w, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString shortPart = bar < 0 ? hint : hint.left(bar);
    const QString longPart = bar < 0 ? hint : hint.mid(bar + 1);
    w->setToolTip(shortPart.trimmed());
    w->setStatusTip(longPart.trimmed());
}

}  // namespace velmara
