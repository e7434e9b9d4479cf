// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/entry_base.h"

#include "common/formats.h"
#include "ledger/account_marks.h"
#include "ledger/balances.h"
#include "store/database.h"
#include "store/table.h"

namespace velmara {

// The not-active codes are read once here. Marks changed while the dialog is open do not affect
// its filter, and with no marks every account of the user is shown.
EntryBase::EntryBase(Database& db, const Formats& formats, const AccountMarks* marks,
                     const QString& captionBase, const QString& memoryFile, bool editMode, int user,
                     const QString& userText)
    : formats_(formats),
      editMode_(editMode),
      users_(std::make_unique<TableView>(db.tbUsers())),
      accounts_(std::make_unique<TableView>(db.tbCounts())),
      memory_(db.filePath(memoryFile)),
      inactive_(marks ? marks->inactiveCodes() : std::vector<int32_t>{}) {
    caption_ = captionBase +
               (editMode_ ? QStringLiteral(" (редактирование)") : QStringLiteral(" (добавление)"));
    userPanelText_ = editMode_ ? QStringLiteral("Пользователь: ") + userText : QString();
    // setUser runs last, once inactive_ is filled, so the account filter and the current row are
    // ready before the dialog reads them.
    setUser(user);
}

void EntryBase::setUser(int user) {
    user_ = user;
    accounts_->setFilter(entryAccountFilter(inactive_, user), true);
    // Among the filtered accounts, the first one with Main set becomes current. When none has it,
    // the first shown row does.
    if (auto main = firstDefaultAccount()) {
        accounts_->setCurrentRow(*main);
    } else {
        accounts_->first();
    }
}

std::optional<Row> EntryBase::firstDefaultAccount() {
    for (Row r : accounts_->rows()) {
        if (accounts_->table().boolean(r, F::Counts::Main)) return r;
    }
    return std::nullopt;
}

bool EntryBase::selectAccount(int code) {
    auto r = accounts_->table().findCode(code);
    // findCode searches the whole table. The result is false when no account has the code or when
    // setCurrentRow does not take the row.
    return r && accounts_->setCurrentRow(*r);
}

std::optional<int> EntryBase::currentAccountCode() {
    auto r = accounts_->currentRow();
    if (!r) return std::nullopt;
    return accounts_->table().intValue(*r, F::Counts::Code);
}

EntryBase::Problem EntryBase::checkInput(const QString& sumText, bool ownerChosen,
                                         const QString& noOwner, Money* sum) {
    const QString error = QStringLiteral("Ошибка");
    const QString typed = sumText.trimmed();
    // A blank sum or the literal "0" is refused before anything else is checked, so its message
    // comes first.
    if (typed.isEmpty() || typed == QLatin1String("0"))
        return {QStringLiteral("Сумма не задана!"), error};
    // Only add mode needs a shown account. An edited record keeps the account it already has.
    if (!editMode_ && !accounts_->hasCurrent()) {
        return {QStringLiteral("У этого пользователя нет счетов!"), error};
    }
    if (!ownerChosen) return {noOwner, error};
    const ParsedSum parsed = parseTypedSum(typed, formats_.decSep());
    if (!parsed) return {parsed.error, error};
    // A sum in range stays in range when rounded: the bound is whole units.
    const Money money = parsed.money->rounded(2, Money::Rounding::HalfAwayFromZero);
    if (money < Money()) return {QStringLiteral("Сумма не может быть отрицательной!"), error};
    *sum = money;
    return {};
}

}  // namespace velmara
