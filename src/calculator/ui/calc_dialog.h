// TdlgCalc ("Калькулятор..."): the calculator opened from the sum fields.
// It starts with DlgSum and on "OK" hands back the absolute value of its
// display in DlgSum; "Отказ" (or Esc) leaves DlgSum as it was.
#pragma once

#include <QDialog>

#include <map>

#include "calculator/calculator.h"

class QLineEdit;
class QPushButton;

namespace velmara {

class Formats;
class UserInteraction;
struct DialogValues;

class TdlgCalc : public QDialog {
    Q_OBJECT

  public:
    TdlgCalc(DialogValues& dlg, const Formats& formats, UserInteraction& ui,
             QWidget* parent = nullptr);

    const Calculator& calculator() const { return calc_; }
    QLineEdit* display() const { return eRes_; }

    // A key of the dialog (also what its buttons do).
    void press(Calculator::Key k);
    // "OK": the result goes to DlgSum and the dialog closes; a display that
    // is no number is reported and the dialog stays.
    void confirm();
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The key a keyboard key stands for; false when it stands for none.
    bool keyFor(const QKeyEvent* e, Calculator::Key* k) const;
    bool handleKey(QKeyEvent* e);

    UserInteraction& ui_;
    DialogValues& dlg_;
    Calculator calc_;
    QLineEdit* eRes_;
};

}  // namespace velmara
