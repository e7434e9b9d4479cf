// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/help_button.h"

#include <QToolButton>

#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"

namespace velmara {

QToolButton* helpButton(const QString& objectName, int hlpIndex,
                        const std::function<void(int)>& runHelp, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(QStringLiteral("?"));
    setHint(b,
            QStringLiteral("Справка по данному разделу|Открыть страницу справки об этом разделе"));
    // F1 in the main window opens the same page.
    addKeysToHint(b, {QKeySequence(QKeySequence::HelpContents)});
    // The enabled state is fixed here, once, from whether a help runner was given.
    b->setEnabled(static_cast<bool>(runHelp));
    // runHelp is captured by value, so the click still works after the caller's function is gone.
    // guarded turns an exception from the help page into a message box owned by the button.
    QObject::connect(b, &QToolButton::clicked, b, [runHelp, hlpIndex, b] {
        if (runHelp) guarded([&] { runHelp(hlpIndex); }, b);
    });
    return b;
}

}  // namespace velmara
