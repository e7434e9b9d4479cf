// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/ui/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

TfmPWD::TfmPWD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmPWD"));
    setWindowTitle(QStringLiteral("Ввод пароля"));
    // Only the title bar hint is given, with no close button hint, so the window has no close box.
    // Esc still rejects through QDialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("Пароль:"), this);
    label_->setObjectName(QStringLiteral("lPrompt"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("ePWD"));
    edit_->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*", whatever the style would draw.
    edit_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edit_->setMinimumWidth(260);
    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    // As the default button, bOK is pressed by Enter in the field, so Enter accepts the dialog.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog is reused for the whole run. The prompt is replaced on every call, and the field is
// cleared both before showing and after reading.
QString TfmPWD::ask(const QString& prompt) {
    label_->setText(prompt);
    edit_->clear();
    edit_->setFocus();
    // Any result other than Accepted returns an empty string, and so does accepting with an empty
    // field. Callers therefore cannot tell these two cases apart.
    if (exec() != QDialog::Accepted) return QString();
    const QString typed = edit_->text();
    // Clearing the field after reading leaves no typed text in the widget between calls.
    edit_->clear();
    return typed;
}

}  // namespace velmara
