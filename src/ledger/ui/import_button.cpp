// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/import_button.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "ledger/statement_import.h"

namespace velmara {

// The button works in two parts: clicking it runs the statement import, and its arrow opens a menu
// with both the import and the rules editor.
QToolButton* makeStatementImportButton(Database& db, UserInteraction& ui, Ledger page,
                                       std::function<void(std::optional<int32_t>)> booked,
                                       QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(page == Ledger::Expenses ? QStringLiteral("sbRImport")
                                                   : QStringLiteral("sbDImport"));
    auto* menu = new QMenu(button);
    QAction* import = menu->addAction(QStringLiteral("Импорт выписки…"));
    import->setObjectName(QStringLiteral("mnImportStatement"));
    QAction* rules = menu->addAction(QStringLiteral("Правила импорта…"));
    rules->setObjectName(QStringLiteral("mnImportRules"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // Making the import the default action lets a plain click on the button run the import without
    // opening the menu.
    button->setDefaultAction(import);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(button, QStringLiteral("Импорт выписки банка|Записать операции из выписки банка "
                                   "(CSV, OFX или QIF) одной операцией"));
    // db and ui are captured by reference, so both must outlive the button. booked is copied into
    // the lambda.
    QObject::connect(import, &QAction::triggered, button, [&db, &ui, page, booked, button] {
        // The optional returned by importStatement is passed to booked unchanged, so booked is
        // also called when that optional is empty.
        guarded([&] { booked(importStatement(db, ui, page)); }, button);
    });
    QObject::connect(rules, &QAction::triggered, button,
                     [&db, &ui, button] { guarded([&] { editImportRules(db, ui); }, button); });
    return button;
}

}  // namespace velmara
