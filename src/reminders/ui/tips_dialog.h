// TdlgSovet ("Информация"): one tip about the program at a time. Created once
// at start and shown at the end of the start (unless switched off) and from
// the tips button of the expense page.
#pragma once

#include <QDialog>

#include "reminders/tips.h"

class QCheckBox;
class QLabel;
class QTextEdit;

namespace velmara {

struct Options;

class TdlgSovet : public QDialog {
    Q_OBJECT

  public:
    TdlgSovet(Database& db, Options& options, QWidget* parent = nullptr);
    Tips& tips() { return tips_; }
    void showTip();  // fills the controls from the displayed tip

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    Options& options_;
    Tips tips_;
    QLabel* caption_;
    QTextEdit* memo_;
    QCheckBox* dontShow_;
};

}  // namespace velmara
