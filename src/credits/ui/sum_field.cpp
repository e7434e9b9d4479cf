/*
 * Filters the keys typed into the credit dialogs' number fields and runs the calculator for a sum
 * field. Both filters first pass editing keys: movement, deletion, Tab, the clipboard and undo
 * shortcuts, and keys that type no text. After that they keep only a single typed digit, or also
 * the decimal separator for sums. calculateInto parses the field, reports a bad number without
 * touching the field, and writes back only a result the calculator returns.
 */
#include "credits/ui/sum_field.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "calculator/calculator.h"
#include "common/interaction.h"
#include "common/money.h"

namespace velmara {

namespace {

bool editingKey(const QKeyEvent& k) {
    switch (k.key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            break;
    }
    return k.matches(QKeySequence::Copy) || k.matches(QKeySequence::Paste) ||
           k.matches(QKeySequence::Cut) || k.matches(QKeySequence::SelectAll) ||
           k.matches(QKeySequence::Undo) || k.matches(QKeySequence::Redo) || k.text().isEmpty();
}

bool digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

bool sumKeyDropped(const QKeyEvent& key, QChar decSep) {
    if (editingKey(key)) return false;
    const QString t = key.text();
    return !(t.size() == 1 && (digit(t[0]) || t[0] == decSep));
}

bool countKeyDropped(const QKeyEvent& key) {
    if (editingKey(key)) return false;
    const QString t = key.text();
    return !(t.size() == 1 && digit(t[0]));
}

void calculateInto(UserInteraction& ui, QLineEdit& field, QChar decSep) {
    const QString text = field.text().trimmed();
    Money start;
    if (!text.isEmpty()) {
        const ParsedSum parsed = parseTypedSum(text, decSep);
        if (!parsed) {
            ui.message(parsed.error, QStringLiteral("Ошибка"), MessageKind::Error);
            return;
        }
        start = *parsed.money;
    }
    // A cancelled calculator returns nothing and leaves the field untouched. A result is written
    // with the same separator the parser expects.
    if (const auto r = ui.run(CalcRequest{start})) field.setText(r->DlgSum.toString(decSep));
}

}  // namespace velmara
