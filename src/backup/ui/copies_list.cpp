// SPDX-License-Identifier: GPL-3.0-or-later
#include "backup/ui/copies_list.h"

#include <QHeaderView>
#include <QLocale>

namespace velmara {

namespace {
// Column 0 of each row holds the copy's folder path under this role, so the visible folder name
// may differ from the path it stands for.
constexpr int kPathRole = Qt::UserRole + 1;
}

BackupCopiesList::BackupCopiesList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lvRCopy"));
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Размер"), QStringLiteral("Папка"),
                     QStringLiteral("Примечание")});
    // A flat list: copies have no children.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
}

QString BackupCopiesList::sizeText(qint64 bytes) {
    // The Russian locale writes a decimal comma, e.g. 1536 bytes give "1,5 КБ"; below 1024 the
    // plain byte count is shown.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024) return QStringLiteral("%1 Б").arg(bytes);
    if (bytes < 1024 * 1024) return ru.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" КБ");
    if (bytes < 1024LL * 1024 * 1024) {
        return ru.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" МБ");
    }
    // Gigabytes get two decimals, smaller units one.
    return ru.toString(bytes / (1024.0 * 1024.0 * 1024.0), 'f', 2) + QStringLiteral(" ГБ");
}

void BackupCopiesList::setCopies(const std::vector<BackupCopy>& copies) {
    // Replaces the whole list; rows keep the order of `copies`.
    clear();
    for (const BackupCopy& c : copies) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, c.date.toString(QStringLiteral("dd.MM.yyyy")));
        item->setText(1, sizeText(c.bytes));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, c.name);
        item->setText(3, c.purpose);
        item->setData(0, kPathRole, c.path);
    }
    // The last column stretches with the header, so only the others are sized to their text.
    for (int i = 0; i < columnCount() - 1; ++i)
        resizeColumnToContents(i);
    // Selects the first row, the newest copy when the list is newest first; an empty list leaves
    // no selection.
    if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

QString BackupCopiesList::currentCopy() const {
    const QTreeWidgetItem* item = currentItem();
    // An empty string when no row is selected.
    return item ? item->data(0, kPathRole).toString() : QString();
}

}  // namespace velmara
