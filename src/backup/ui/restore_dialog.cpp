// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/ui/restore_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/ui/copies_list.h"
#include "common/ui/qt_interaction.h"

namespace velmara {

// Named after RestoreRequest::dialogClass, so the dialog carries the class name its request type
// declares.
TfmRestore::TfmRestore(const RestoreRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName(QLatin1String(RestoreRequest::dialogClass));
    setWindowTitle(QStringLiteral("Восстановление из резервной копии"));
    auto* label = new QLabel(
        QStringLiteral("Выберите копию, из которой будут восстановлены данные. Перед "
                       "восстановлением копия будет проверена, а текущие данные сохранены "
                       "отдельной копией."),
        this);
    label->setWordWrap(true);
    list_ = new BackupCopiesList(this);
    // setCopies makes the newest copy current, so "Восстановить" starts with the newest copy
    // chosen.
    list_->setCopies(request.copies);
    auto* restore = new QPushButton(QStringLiteral("Восстановить"), this);
    restore->setObjectName(QStringLiteral("bRestore"));
    restore->setDefault(true);
    // With no copies there is nothing to restore, so the button starts disabled, and click() on a
    // disabled button does nothing.
    restore->setEnabled(!request.copies.empty());
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    connect(restore, &QPushButton::clicked, this, [this] {
        const QString chosen = list_->currentCopy();
        // currentCopy() is empty when no row is current; the dialog then stays open without an
        // answer.
        if (chosen.isEmpty()) return;
        // answer_ is set before accept(), so answer() read after the dialog closes holds the
        // choice; "Отказ" and closing the window leave it nullopt.
        answer_ = RestoreChoice{chosen};
        accept();
    });
    // A double-click goes through the button's click(), so it takes the same path as
    // "Восстановить", including the check for an empty choice.
    connect(list_, &QTreeWidget::itemDoubleClicked, restore, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restore);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(560, 360);
}

void registerRestoreDialog(QtInteraction& ui) {
    ui.registerDialog<RestoreRequest>([](const RestoreRequest& request, QWidget* parent) {
        return std::make_unique<TfmRestore>(request, parent);
    });
}

}  // namespace velmara
