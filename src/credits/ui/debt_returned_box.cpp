// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/ui/debt_returned_box.h"

#include <QAbstractButton>

namespace velmara {

// The standard buttons are given Russian texts after QMessageBox makes them, and Cancel becomes
// the escape button, so Esc counts as a click on Cancel.
TdlgDebtReturned::TdlgDebtReturned(QWidget* parent)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Сумма долга"),
                  QStringLiteral("Вам вернули сумму долга полностью?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent) {
    setObjectName(QStringLiteral("TdlgDebtReturned"));
    button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    setEscapeButton(QMessageBox::Cancel);
}

// The clicked button is compared with the Yes and No buttons. Any other click, or no click at all
// (clickedButton() is null before exec), gives nullopt.
std::optional<DebtReturnedResult> TdlgDebtReturned::answer() const {
    QAbstractButton* clicked = clickedButton();
    if (clicked == button(QMessageBox::Yes)) return DebtReturnedResult{true};
    if (clicked == button(QMessageBox::No)) return DebtReturnedResult{false};
    return std::nullopt;
}

}  // namespace velmara
