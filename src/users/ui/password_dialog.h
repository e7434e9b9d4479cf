// SPDX-License-Identifier: GPL-3.0-or-later
// TfmPWD ("Ввод пароля"): the password dialog that lives for the whole run.
// Shows the caller's prompt above one field that shows "*" for every typed
// character; "ОК" or Enter hands the text back, "Отказ" or Esc an empty
// text. It has no close box.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmara {

class TfmPWD : public QDialog {
    Q_OBJECT

  public:
    explicit TfmPWD(QWidget* parent = nullptr);
    // Shows the dialog modally with `prompt`; the typed text or empty.
    QString ask(const QString& prompt);

    QLineEdit* field() const { return edit_; }

  private:
    QLabel* label_;
    QLineEdit* edit_;
};

}  // namespace velmara
