// SPDX-License-Identifier: GPL-3.0-or-later
// TfmRestore ("Восстановление из резервной копии"): the backup copies to
// choose from when the start could not load the data. "Восстановить" hands
// back the chosen copy; "Отказ" or closing the window, nothing. The restore
// itself is the rule's (backup/restore.h).
#pragma once

#include <QDialog>

#include <optional>

#include "backup/restore.h"

namespace velmara {

class BackupCopiesList;
class QtInteraction;

class TfmRestore : public QDialog {
    Q_OBJECT

  public:
    explicit TfmRestore(const RestoreRequest& request, QWidget* parent = nullptr);

    BackupCopiesList* list() const { return list_; }
    std::optional<RestoreChoice> answer() const { return answer_; }

  private:
    BackupCopiesList* list_;
    std::optional<RestoreChoice> answer_;
};

void registerRestoreDialog(QtInteraction& ui);

}  // namespace velmara
