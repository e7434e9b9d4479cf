// SPDX-License-Identifier: GPL-3.0-or-later
// What the expense and income entry dialogs share on the screen: the user
// panel, the account group, the note, the sum with its calculator button,
// the date, the buttons "Выбор" and "Отказ", and the keys (Enter anywhere
// confirms, Esc cancels, the sum takes only digits, Backspace and the
// decimal separator).
//
// The logic is the entry model's (ExpenseEntry, IncomeEntry); the dialog
// shows the model's own tables, hands it what the person chose and shows the
// model's messages. The dialog closes only when the model took the input.
#pragma once

#include <QDialog>

#include <memory>

#include "store/table.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace velmara {

class Clock;
class Database;
class Formats;
class UserInteraction;
class EntryBase;
class DataGrid;
class TableModel;

class EntryDialog : public QDialog {
    Q_OBJECT

  public:
    ~EntryDialog() override;

    QLineEdit* sumEdit() const { return eSumm_; }
    QLineEdit* infoEdit() const { return eInfo_; }
    QDateEdit* dateEdit() const { return eDate_; }
    QComboBox* userChoice() const { return l2_; }
    QGroupBox* accountGroup() const { return accountGroup_; }
    DataGrid* accountGrid() const { return accountGrid_; }

    // "Выбор": the model checks the input; a problem is shown and the dialog
    // stays open, otherwise it closes confirmed.
    void confirm();
    // "Отказ", Esc and closing the window.
    void reject() override;

  protected:
    EntryDialog(UserInteraction& ui, const Formats& formats, const Clock& clock, QWidget* parent);

    // Takes the model and builds the shared controls over it (the account
    // group titled `accountTitle`); the derived dialog then builds its own
    // controls and calls finish().
    void setModel(std::unique_ptr<EntryBase> model, const QString& accountTitle);
    // Arranges the buttons below `body`, installs the keys and shows the
    // model's first values.
    void finish(QLayout* body);

    // The model's answer to "Выбор": an empty text when it took the input.
    struct Answer {
        QString text;
        QString caption;
    };
    virtual Answer confirmModel(const QString& sum, const QString& info, QDate date) = 0;
    virtual void cancelModel() = 0;
    // A click on the accounts' title "Название".
    virtual void sortAccountsByName() = 0;
    // The dialog is shown for the first time.
    virtual void firstShown() {}

    void showEvent(QShowEvent* e) override;
    // Keys of the dialog's own controls (Tab in a quick-search edit); true
    // when handled.
    virtual bool dialogKey(QObject* watched, int key) {
        (void)watched;
        (void)key;
        return false;
    }

    // A grid of one of the model's tables with a single column "Наименование"
    // of the field `nameField`, each row in its Color.
    DataGrid* nameGrid(const QString& objectName, TableView& view, int nameField, int colorField);

    UserInteraction& ui_;
    const Formats& formats_;
    const Clock& clock_;
    QWidget* content_;  // everything shown; deleted before the model
    std::unique_ptr<EntryBase> model_;
    QFrame* pUser_ = nullptr;
    QLabel* panelText_ = nullptr;
    QLabel* l1_ = nullptr;
    QComboBox* l2_ = nullptr;
    QGroupBox* accountGroup_ = nullptr;
    DataGrid* accountGrid_ = nullptr;
    TableModel* accountModel_ = nullptr;
    QCheckBox* main_ = nullptr;
    QLineEdit* kurs_ = nullptr;
    QLineEdit* sumOst_ = nullptr;
    QToolButton* total_ = nullptr;
    QLineEdit* eInfo_ = nullptr;
    QLineEdit* eSumm_ = nullptr;
    QToolButton* calc_ = nullptr;
    QDateEdit* eDate_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;

  private:
    void showAccount();
    void showAccountsTotal();

    bool shownOnce_ = false;
    bool closing_ = false;
};

}  // namespace velmara
