// SPDX-License-Identifier: GPL-3.0-or-later
// What the expense and income entry dialogs share: their own copies of the
// users and accounts, the user choice, the account list of the chosen user
// without the accounts marked not active, and the remembered accounts.
//
// A dialog's logic lives in a model like this, free of widgets; the dialog
// window shows the model's tables and calls its operations. The model reads
// its request when it is made and holds the result once the person
// confirms; it never changes the program's tables.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/money.h"
#include "ledger/account_memory.h"
#include "store/table_view.h"

namespace velmara {

class AccountMarks;
class Database;
class Formats;

class EntryBase {
  public:
    virtual ~EntryBase() = default;

    // A reason not to close the dialog: the message and its caption.
    struct Problem {
        QString text;
        QString caption;
        bool any() const { return !text.isEmpty(); }
    };

    bool editMode() const { return editMode_; }
    TableView& users() { return *users_; }
    TableView& accounts() { return *accounts_; }

    // The user chosen in the dialog (the dialog's own tbUs).
    int chosenUser() const { return user_; }
    // The user-change rule: the accounts of the user without the not-active
    // ones; the default account current, or the first.
    void setUser(int user);
    // The first shown account whose Main is set, or nullopt.
    std::optional<Row> firstDefaultAccount();
    // Makes the account with `code` current when it is shown.
    bool selectAccount(int code);
    std::optional<int> currentAccountCode();

    const QString& caption() const { return caption_; }
    // The text of the user panel ("Пользователь: " + name in edit mode).
    const QString& userPanelText() const { return userPanelText_; }
    bool userChoiceVisible() const { return !editMode_; }
    bool userChoiceEnabled() const { return userChoiceEnabled_; }

    // What the dialog shows at first.
    const QString& initialSum() const { return sum_; }
    const QString& initialInfo() const { return info_; }
    QDate initialDate() const { return date_; }

  protected:
    // `user` is the user the dialog opens for, `userText` that user's name
    // (shown in edit mode).
    // `marks`: the accounts' not-active marks (none: every account shown).
    EntryBase(Database& db, const Formats& formats, const AccountMarks* marks,
              const QString& captionBase, const QString& memoryFile, bool editMode, int user,
              const QString& userText);
    // The checks of "Выбор" that both dialogs make, in their order: a sum is
    // given, the user has a shown account (a changed record keeps its own),
    // the category or source is chosen, the sum is a number within the range
    // of money and not below zero. On success `sum` holds it rounded to cents
    // (halves away from zero).
    Problem checkInput(const QString& sumText, bool ownerChosen, const QString& noOwner,
                       Money* sum);
    // Fills what both dialogs hand back on "Выбор" into `record`, which
    // starts as the request's record: in edit mode it keeps its account.
    template <class Record>
    void handBack(Record& record, Money sum, const QString& info, QDate date) {
        record.DlgUser = user_;
        record.DlgSum = sum;
        if (!editMode_) record.DlgCount = *currentAccountCode();
        record.DlgInfo = info;
        record.DlgDate = date;
    }

    const Formats& formats_;
    bool editMode_;
    std::unique_ptr<TableView> users_;
    std::unique_ptr<TableView> accounts_;
    AccountMemory memory_;
    std::vector<int32_t> inactive_;  // the accounts not active when the dialog opened
    int user_ = 0;
    QString caption_;
    QString userPanelText_;
    bool userChoiceEnabled_ = true;
    QString sum_;
    QString info_;
    QDate date_;
};

}  // namespace velmara
