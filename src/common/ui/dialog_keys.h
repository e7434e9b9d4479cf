// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of a small entry dialog: Enter anywhere confirms, Esc cancels,
// whatever control has the focus; number fields take only the keys that can
// make a number of their kind.
//
// The key rule of a number field stands here once for every dialog that has
// one: digits (and for sums the decimal separator of the system) are typed;
// moving, deleting, Tab, copying, cutting and pasting keys pass; any other
// key is dropped. A pasted text may be anything, so each dialog still reads
// its fields on confirmation and names what is no number.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

namespace velmara {

// Owned by the dialog it watches. Watches `dialog` and every control in it
// at the time of the call; controls added later are not watched.
class DialogKeys : public QObject {
    Q_OBJECT

  public:
    DialogKeys(QWidget* dialog, QChar decSep, std::function<void()> confirm,
               std::function<void()> cancel);
    // `edit` takes the keys of a sum.
    void numbersOnly(QLineEdit* edit);
    // `edit` takes digits only.
    void wholeNumbersOnly(QLineEdit* edit);
    // Asked for every other key before the number rules (Tab in a quick
    // search, say); true when it handled the key.
    void onOtherKey(std::function<bool(QObject* watched, int key)> handle);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QChar decSep_;
    std::function<void()> confirm_;
    std::function<void()> cancel_;
    std::function<bool(QObject*, int)> otherKey_;
    std::vector<QObject*> sumEdits_;
    std::vector<QObject*> wholeEdits_;
};

}  // namespace velmara
