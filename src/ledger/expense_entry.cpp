// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/expense_entry.h"

#include "common/formats.h"
#include "store/database.h"
#include "store/table.h"

namespace velmara {

// In edit mode the constructor loads the record's sum, account, category, note, date and
// subcategory, then returns. In add mode it selects the user's first default account, or the first
// account when there is none. It also sets today's date and the first category. Then it applies
// the credit-repayment prefill, but only when that prefill has a non-empty sum. The mail prefill
// comes last, so its sum and date replace the prefill's where both are given.
ExpenseEntry::ExpenseEntry(Database& db, const ExpenseEntryRequest& request, const Formats& formats,
                           QDate today, const AccountMarks* marks)
    : EntryBase(db, formats, marks, QStringLiteral("Расходы"), QStringLiteral("memout.lst"),
                request.EditMode, request.DlgUser, request.DlgText),
      request_(request),
      categories_(std::make_unique<TableView>(db.tbCat())),
      subcategories_(std::make_unique<TableView>(db.tbUnCat())) {
    // Categories and accounts start in code order and subcategories in name order; the title
    // clicks switch categories and accounts to name order later.
    categories_->setSortName(QStringLiteral("Code"));
    subcategories_->setSortName(QStringLiteral("Name"));
    accounts_->setSortName(QStringLiteral("Code"));
    if (editMode_) {
        const Expense& d = request_.record;
        sum_ = d.DlgSum.toString(formats.decSep());
        selectAccount(d.DlgCount);
        // categoryChanged must run after the category is set, because it filters the subcategories
        // to that category; in edit mode it already selects the record's account and subcategory,
        // and the lookup below selects the same subcategory again.
        if (auto c = categories_->table().findCode(d.DlgCat)) categories_->setCurrentRow(*c);
        categoryChanged();
        info_ = d.DlgInfo;
        date_ = d.DlgDate;
        if (auto u = subcategories_->table().findCode(d.DlgUnCat))
            subcategories_->setCurrentRow(*u);
        return;
    }
    // baseCount_ keeps the default account's code for the category rule to fall back to; without a
    // default account it stays 0 and the first account is only made current.
    if (auto main = firstDefaultAccount()) {
        baseCount_ = accounts_->table().intOr(*main, F::Counts::Code, 0);
        accounts_->setCurrentRow(*main);
    } else {
        accounts_->first();
    }
    date_ = today;
    categories_->first();
    // A prefill with an empty sum is ignored entirely; otherwise it fixes the user and turns off
    // the choice of user.
    if (const auto& p = request_.prefill; p && !p->PrefillSum.isEmpty()) {
        setUser(p->PrefillUser);
        userChoiceEnabled_ = false;
        sum_ = p->PrefillSum;
        date_ = p->PrefillDate;
    }
    if (const auto& m = request_.mail) {
        // The category is located by the mail's category name; categoryChanged then narrows the
        // subcategories to it before the mail's subcategory name is located.
        categories_->locate(F::Cat::Name, m->MailCat);
        categoryChanged();
        if (!m->MailUnCat.isEmpty()) subcategories_->locate(F::UnCat::Name, m->MailUnCat);
        sum_ = m->MailSum;
        info_ = m->MailInfo;
        date_ = m->MailDate;
    }
}

void ExpenseEntry::categoryChanged() {
    auto c = categories_->currentRow();
    // With no current category, the subcategories get a filter on an impossible code, so that no
    // subcategory of an earlier category stays selectable.
    if (!c) {
        subcategories_->setFilter(QStringLiteral("Code=-1"), true);  // no category, none shown
        return;
    }
    // An empty category code leaves the subcategory filter as it was.
    if (auto code = categories_->table().intValue(*c, F::Cat::Code)) {
        subcategories_->setFilter(QStringLiteral("cat=%1").arg(*code), true);
    }
    // In edit mode, changing the category never moves the account away from the record's own, and
    // the record's subcategory is reselected if it is under the new category.
    if (editMode_) {
        selectAccount(request_.record.DlgCount);
        if (auto u = subcategories_->table().findCode(request_.record.DlgUnCat)) {
            subcategories_->setCurrentRow(*u);
        }
        return;
    }
    // Add mode: the default account is taken first, then replaced by the account remembered for
    // this category's name when that value is positive. For example, remembered 3 selects account
    // 3, while remembered 0 falls back to baseCount_; with nothing remembered, baseCount_ stays.
    selectAccount(baseCount_);
    if (auto remembered = memory_.accountFor(categories_->table().text(*c, F::Cat::Name))) {
        if (*remembered > 0) {
            selectAccount(*remembered);
        } else {
            selectAccount(baseCount_);
        }
    }
}

void ExpenseEntry::shown() {
    // The rule runs again for the category current when the dialog appears, so its remembered
    // account is proposed before the person changes anything.
    if (!editMode_) categoryChanged();
}

void ExpenseEntry::findCategory(const QString& prefix) {
    auto before = categories_->currentRow();
    if (prefix.isEmpty()) {
        categories_->first();
    } else if (!categories_->locate(F::Cat::Name, prefix)) {
        return;
    }
    // The rule runs only when the search moved to another category, so a search that lands on the
    // same row keeps an account the person picked by hand.
    if (categories_->currentRow() != before) categoryChanged();
}

void ExpenseEntry::findSubcategory(const QString& prefix) {
    if (prefix.isEmpty()) {
        subcategories_->first();
    } else {
        subcategories_->locate(F::UnCat::Name, prefix);
    }
}

void ExpenseEntry::sortCategoriesByName() {
    categories_->setSortName(QStringLiteral("Name"));
    // Re-sorting jumps to the first category in the new order, which is a different category, so
    // the rule runs for it.
    categories_->first();
    categoryChanged();
}

void ExpenseEntry::sortSubcategoriesByName() {
    subcategories_->setSortName(QStringLiteral("Name"));
}

void ExpenseEntry::sortAccountsByName() {
    accounts_->setSortName(QStringLiteral("Name"));
}

ExpenseEntry::Problem ExpenseEntry::confirm(const QString& sumText, const QString& info,
                                            QDate date) {
    Money sum;
    // checkInput checks the sum text and that a category is current, which is what makes
    // dereferencing currentRow below valid.
    const Problem p = checkInput(sumText, categories_->hasCurrent(),
                                 QStringLiteral("Не указана категория расхода!"), &sum);
    if (p.any()) return p;
    ExpenseEntryResult r;
    // The result starts from the request's record, so fields the dialog does not enter keep their
    // values; handBack then writes the entered ones.
    r.expense = request_.record;
    handBack(r.expense, sum, info, date);
    Expense& d = r.expense;
    d.DlgCat = categories_->table().intOr(*categories_->currentRow(), F::Cat::Code, 0);
    auto sub = subcategories_->currentRow();
    // With no current subcategory the record gets subcategory code 0.
    d.DlgUnCat = sub ? subcategories_->table().intOr(*sub, F::UnCat::Code, 0) : 0;
    r.LastCatCode = d.DlgCat;
    r.LastUnCatCode = d.DlgUnCat;
    result_ = std::move(r);
    // Remembering happens on confirm and on cancel alike (see cancel).
    rememberPair();
    return {};
}

void ExpenseEntry::cancel() {
    // Cancelling still stores the category's current account, so an account chosen in a cancelled
    // dialog is proposed next time.
    result_.reset();
    rememberPair();
}

void ExpenseEntry::rememberPair() {
    auto c = categories_->currentRow();
    auto account = currentAccountCode();
    // The pair is stored only when both a category and an account are current; the memory is saved
    // either way.
    if (c && account) memory_.remember(categories_->table().text(*c, F::Cat::Name), *account);
    memory_.save();
}

}  // namespace velmara
