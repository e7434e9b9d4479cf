// The keys of the account dialogs: Enter anywhere confirms ("Выбор"), Esc
// cancels ("Отказ"), whatever control has the focus; the sum and rate
// fields take only digits, Backspace and the decimal separator.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

namespace velmara {

class DialogKeys : public QObject {
    Q_OBJECT

  public:
    // Watches `dialog` and every control in it at the time of the call.
    DialogKeys(QWidget* dialog, QChar decSep, std::function<void()> confirm,
               std::function<void()> cancel);
    // `edit` takes only digits, Backspace and the decimal separator.
    void numbersOnly(QLineEdit* edit);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QChar decSep_;
    std::function<void()> confirm_;
    std::function<void()> cancel_;
    std::vector<QObject*> numberEdits_;
};

}  // namespace velmara
