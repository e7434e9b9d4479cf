// The options page (tsOptions): a control for every option of the program,
// grouped. A change reaches the options at once and is written to the
// settings table right away.
#pragma once

#include "app/ui/page.h"

class QCheckBox;

namespace velmara {

class OptionsPage : public Page {
    Q_OBJECT

  public:
    explicit OptionsPage(Session& s, QWidget* parent = nullptr);
    void started() override;

  private:
    void changed();
    QCheckBox* cbInPWD_ = nullptr;
    bool loading_ = true;
};

}  // namespace velmara
