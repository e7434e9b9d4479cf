// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/transfer_history_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/transfer.h"

namespace velmara {

// The list is filled once, here, from readTransferHistory(db), so a transfer logged while the
// window is open shows only in a new window; the request carries nothing this window uses.
TfmOutHistory::TfmOutHistory(const Database& db, const TransferHistoryRequest& request,
                             QWidget* parent)
    : QDialog(parent) {
    (void)request;  // the history shows the whole log
    setObjectName(QLatin1String(TransferHistoryRequest::dialogClass));
    setWindowTitle(QStringLiteral("История переводов"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbHistory"));
    list_->addItems(readTransferHistory(db));
    // The newest transfer is the one looked for most often.
    list_->scrollToBottom();
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("bClose"));
    // The button accepts the dialog; answer() gives the same empty Result however the window is
    // closed.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    // The list gets the stretch factor 1 in the layout, so when the window is resized it takes the
    // spare height and the button row keeps its size.
    resize(520, 420);
}

}  // namespace velmara
