// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/dialog_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmara {

// Both buttons are only created and named here; the caller lays them out, for example with
// buttonRow. The connections use `parent` as their context, so once the parent is gone a click
// runs nothing.
ChoiceButtons makeChoiceButtons(QWidget* parent, const char* okName, const char* cancelName,
                                std::function<void()> confirm, std::function<void()> cancel) {
    ChoiceButtons b;
    b.ok = new QPushButton(QStringLiteral("Выбор"), parent);
    b.ok->setObjectName(QLatin1String(okName));
    b.cancel = new QPushButton(QStringLiteral("Отказ"), parent);
    b.cancel->setObjectName(QLatin1String(cancelName));
    // With neither button default, a focused button does not take Enter, which leaves Enter to
    // DialogKeys. The shared minimum width keeps the two buttons alike.
    for (QPushButton* button : {b.ok, b.cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(90);
    }
    QObject::connect(b.ok, &QPushButton::clicked, parent, std::move(confirm));
    QObject::connect(b.cancel, &QPushButton::clicked, parent, std::move(cancel));
    return b;
}

// The stretch comes first and pushes the buttons to the right. The row has no parent until the
// caller adds it to a layout, which then owns it.
QHBoxLayout* buttonRow(const ChoiceButtons& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return row;
}

}  // namespace velmara
