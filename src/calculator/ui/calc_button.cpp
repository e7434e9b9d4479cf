// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/ui/calc_button.h"

#include <QLineEdit>
#include <QToolButton>

#include "calculator/calculator.h"
#include "common/interaction.h"
#include "common/money.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"

namespace velmara {

void calculateInto(UserInteraction& ui, QLineEdit& field, QChar decSep, CalcCancel onCancel) {
    // Surrounding spaces are ignored; an empty field starts the calculator from Money's default
    // value.
    const QString text = field.text().trimmed();
    Money start;
    if (!text.isEmpty()) {
        const ParsedSum parsed = parseTypedSum(text, decSep);
        if (!parsed) {
            // A text that does not parse is reported, the calculator is not opened and the field
            // keeps its text.
            ui.message(parsed.error, QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        }
        start = *parsed.money;
    }
    if (const auto r = ui.run(CalcRequest{start})) {
        field.setText(r->DlgSum.toString(decSep));
    } else if (onCancel == CalcCancel::ShowsNumberRead) {
        field.setText(start.toString(decSep));
    }
}

QToolButton* makeCalcButton(const char* objectName, QLineEdit* field, UserInteraction& ui,
                            QChar decSep, QWidget* parent, CalcCancel onCancel) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(QStringLiteral("..."));
    setHint(button, QStringLiteral("Калькулятор"));
    // The button is the connection's context, so the slot goes away with it; `ui` is captured by
    // reference and must outlive the button.
    QObject::connect(button, &QToolButton::clicked, button, [field, &ui, decSep, onCancel, button] {
        guarded([&] { calculateInto(ui, *field, decSep, onCancel); }, button);
    });
    return button;
}

}  // namespace velmara
