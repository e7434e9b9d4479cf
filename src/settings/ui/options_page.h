// SPDX-License-Identifier: GPL-3.0-or-later
// The options page (tsOptions): a control for every option of the program,
// grouped. A change reaches the options at once and is written to the
// settings table right away.
#pragma once

#include "common/ui/page.h"
#include "common/ui/page_services.h"

class QCheckBox;

namespace velmara {

class BackupCopiesList;

class OptionsPage : public Page {
    Q_OBJECT

  public:
    explicit OptionsPage(const PageServices& s, QWidget* parent = nullptr);
    void started() override;

  private:
    void changed();
    // "Восстановить из копии…": the copy chosen in the list takes the data
    // folder's place and the program starts anew.
    void restoreChosenCopy();
    Database& db_;
    UserInteraction& ui_;
    const Formats& formats_;
    const Clock& clock_;
    Options& options_;
    QString programPath_;
    OptionsNotifier& notifier_;
    std::function<void(int)> runHelp_;
    std::function<void()> restart_;
    BackupCopiesList* copies_ = nullptr;
    QCheckBox* cbInPWD_ = nullptr;
    bool loading_ = true;
};

}  // namespace velmara
