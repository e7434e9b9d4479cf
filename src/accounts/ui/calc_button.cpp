/*
 * Makes a "..." button that opens the calculator on the number typed in a line edit and, if the
 * calculator returns a result, writes it back using the separator from `formats`.
 */
#include "accounts/ui/calc_button.h"

#include <QLineEdit>
#include <QToolButton>

#include "calculator/calculator.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"

namespace velmara {

QToolButton* makeCalcButton(const char* objectName, QLineEdit* edit, UserInteraction& ui,
                            const Formats& formats, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(QStringLiteral("..."));
    setHint(button, QStringLiteral("Калькулятор"));
    const QChar sep = formats.decSep();
    // The separator is read once, when the button is made. `edit` and `ui` are used at click time,
    // so both must still exist then.
    QObject::connect(button, &QToolButton::clicked, button, [edit, &ui, sep, button] {
        const QString text = edit->text().trimmed();
        Money start;
        // A blank field starts the calculator from a default Money. A text that parseTypedSum
        // refuses has its error shown, and the calculator is not opened.
        if (!text.isEmpty()) {
            const ParsedSum parsed = parseTypedSum(text, sep);
            if (!parsed) {
                ui.message(parsed.error, QStringLiteral("Ошибка"), MessageKind::Error);
                return;
            }
            start = *parsed.money;
        }
        guarded(
            [&] {
                // A cancelled calculator leaves the field as it was.
                if (auto r = ui.run(CalcRequest{start})) edit->setText(r->DlgSum.toString(sep));
            },
            button);
    });
    return button;
}

}  // namespace velmara
