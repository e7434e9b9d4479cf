// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/ui/typing_swallower.h"

#include <QComboBox>
#include <QKeyEvent>

namespace velmara {

// The filter is created with the box as its parent, so the box deletes it when it goes.
void TypingSwallower::install(QComboBox* box) {
    box->installEventFilter(new TypingSwallower(box));
}

bool TypingSwallower::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString text = k->text();
        // Only key presses that type a printable character without Alt are swallowed; Space,
        // arrows, Enter and F4 pass on, so the list still opens and walks.
        if (!text.isEmpty() && text.at(0).isPrint() && !(k->modifiers() & Qt::AltModifier) &&
            k->key() != Qt::Key_Space)
            return true;
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace velmara
