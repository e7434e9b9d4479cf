// SPDX-License-Identifier: GPL-3.0-or-later
// TdlgCalc ("Калькулятор..."): the calculator opened from the sum fields.
// It starts with the request's DlgSum and on "OK" hands back the absolute
// value of its display; "Отказ" (or Esc) hands back nothing.
#pragma once

#include <QDialog>

#include <map>
#include <optional>

#include "calculator/calculator.h"

class QLineEdit;
class QPushButton;

namespace velmara {

class Formats;
class QtInteraction;
class UserInteraction;

class TdlgCalc : public QDialog {
    Q_OBJECT

  public:
    TdlgCalc(const CalcRequest& request, const Formats& formats, UserInteraction& ui,
             QWidget* parent = nullptr);

    const Calculator& calculator() const { return calc_; }
    QLineEdit* display() const { return eRes_; }

    // A key of the dialog (also what its buttons do).
    void press(Calculator::Key k);
    // "OK": the display becomes the answer and the dialog closes; a display
    // that is no number is reported and the dialog stays.
    void confirm();
    void reject() override;
    // What the dialog hands back once closed: nullopt unless "OK" took it.
    const std::optional<CalcResult>& answer() const { return answer_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The key a keyboard key stands for; false when it stands for none.
    bool keyFor(const QKeyEvent* e, Calculator::Key* k) const;
    bool handleKey(QKeyEvent* e);

    UserInteraction& ui_;
    Calculator calc_;
    std::optional<CalcResult> answer_;
    QLineEdit* eRes_;
};

// Registers the calculator with the program's dialogs; its messages go
// through `ui`.
void registerCalculatorDialog(QtInteraction& qt, UserInteraction& ui, const Formats& formats);

}  // namespace velmara
