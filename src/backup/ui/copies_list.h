// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the backup copies under RCopy/ ("lvRCopy"): one row per copy,
// newest first, with its day, its size and what it was made for. The options
// page shows it beside the copy settings; the restore dialog of the start
// shows it when the data could not be loaded.
#pragma once

#include <QTreeWidget>

#include <vector>

#include "backup/backup.h"

namespace velmara {

class BackupCopiesList : public QTreeWidget {
    Q_OBJECT

  public:
    explicit BackupCopiesList(QWidget* parent = nullptr);

    // Shows `copies` (newest first); the newest becomes current.
    void setCopies(const std::vector<BackupCopy>& copies);
    // The folder of the current copy; empty when there is none.
    QString currentCopy() const;

    // "12,3 МБ": a size as the list shows it.
    static QString sizeText(qint64 bytes);
};

}  // namespace velmara
