// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/history_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmara {

// The entries are copied, so row i always shows entries_[i]. choose() depends on this to map the
// current row back to its code.
TfmHistory::TfmHistory(const HistoryChoiceRequest& request, QWidget* parent)
    : QDialog(parent), entries_(request.entries) {
    setObjectName(QStringLiteral("TfmHistory"));
    setWindowTitle(QStringLiteral("История операций"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(static_cast<int>(entries_.size()), 3, this);
    grid_->setObjectName(QStringLiteral("grHistory"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Дата и время"), QStringLiteral("Операция"), QStringLiteral("Сумма")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // This finds the first row not undone. The list is newest first, so that row is the newest
    // operation still in effect. For example, with entries undone, undone, done, done, firstDone
    // ends at 2 and row 2 is selected.
    int firstDone = -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const HistoryEntry& e = entries_[static_cast<size_t>(i)];
        auto* when = new QTableWidgetItem(e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        auto* what =
            new QTableWidgetItem(e.undone ? e.what + QStringLiteral(" (отменена)") : e.what);
        // An entry without a sum leaves its cell empty.
        auto* sum = new QTableWidgetItem(e.sum ? historySum(*e.sum) : QString());
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QTableWidgetItem* item : {when, what, sum}) {
            // Undone entries are greyed with the palette's disabled text colour in every column.
            if (e.undone) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        }
        grid_->setItem(i, 0, when);
        grid_->setItem(i, 1, what);
        grid_->setItem(i, 2, sum);
        if (!e.undone && firstDone < 0) firstDone = i;
    }
    grid_->resizeColumnToContents(0);
    grid_->resizeColumnToContents(2);
    // If every entry is undone, no row is selected.
    if (firstDone >= 0) grid_->selectRow(firstDone);
    layout->addWidget(grid_);

    auto* buttons = new QDialogButtonBox(this);
    auto* undo =
        buttons->addButton(QStringLiteral("Отменить до выбранной"), QDialogButtonBox::AcceptRole);
    undo->setObjectName(QStringLiteral("btUndoTo"));
    undo->setToolTip(
        QStringLiteral("Отменить выбранную операцию и все операции, сделанные после нее"));
    auto* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btClose"));
    // The undo button is wired to choose() rather than to the box's accepted signal. So clicking
    // it with no valid row leaves the dialog open. Close rejects and leaves answer_ empty.
    connect(undo, &QPushButton::clicked, this, [this] { choose(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    layout->addWidget(buttons);
    resize(720, 420);
}

void TfmHistory::choose() {
    // This guards against -1 (no current row) and any row past the entries. Only then is the
    // chosen code stored and the dialog accepted.
    const int row = grid_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    answer_ = HistoryChoiceResult{entries_[static_cast<size_t>(row)].code};
    accept();
}

}  // namespace velmara
