#include "ledger/expense_entry.h"

#include "common/dialog_values.h"
#include "common/formats.h"
#include "store/database.h"

namespace velmara {

ExpenseEntry::ExpenseEntry(Database& db, DialogValues& dlg, const Formats& formats, QDate today,
                           bool reportRun)
    : EntryBase(db, dlg, formats, QStringLiteral("Расходы"), QStringLiteral("memout.lst")),
      reportRun_(reportRun),
      categories_(db.tbCat().clone()),
      subcategories_(db.tbUnCat().clone()) {
    categories_->setSortName(QStringLiteral("Code"));
    subcategories_->setSortName(QStringLiteral("Name"));
    accounts_->setSortName(QStringLiteral("Code"));
    DialogValues& d = dlg_;
    if (editMode_) {
        sum_ = d.DlgSum.toString(formats.decSep());
        selectAccount(d.DlgCount);
        if (auto c = categories_->findCode(d.DlgCat)) categories_->setCurrentRow(*c);
        categoryChanged();
        info_ = d.DlgInfo;
        date_ = d.DlgDate;
        if (auto u = subcategories_->findCode(d.DlgUnCat)) subcategories_->setCurrentRow(*u);
        return;
    }
    if (auto main = firstDefaultAccount()) {
        baseCount_ = accounts_->intOr(*main, F::Counts::Code, 0);
        accounts_->setCurrentRow(*main);
    } else {
        accounts_->first();
    }
    date_ = today;
    categories_->first();
    if (!d.PrefillSum.isEmpty()) {
        setUser(d.PrefillUser);
        userChoiceEnabled_ = false;
        sum_ = d.PrefillSum;
        date_ = d.PrefillDate;
        d.PrefillSum.clear();
    }
    if (d.MailPrefill) {
        categories_->locate(F::Cat::Name, d.MailCat);
        categoryChanged();
        if (!d.MailUnCat.isEmpty()) subcategories_->locate(F::UnCat::Name, d.MailUnCat);
        sum_ = d.MailSum;
        info_ = d.MailInfo;
        date_ = d.MailDate;
    }
}

void ExpenseEntry::categoryChanged() {
    if (reportRun_) return;
    auto c = categories_->currentRow();
    if (!c) {
        subcategories_->setFilter(QStringLiteral("Code=-1"), true);  // no category, none shown
        return;
    }
    if (auto code = categories_->intValue(*c, F::Cat::Code)) {
        subcategories_->setFilter(QStringLiteral("cat=%1").arg(*code), true);
    }
    if (editMode_) {
        selectAccount(dlg_.DlgCount);
        if (auto u = subcategories_->findCode(dlg_.DlgUnCat)) subcategories_->setCurrentRow(*u);
        return;
    }
    selectAccount(baseCount_);
    if (auto remembered = memory_.accountFor(categories_->text(*c, F::Cat::Name))) {
        if (*remembered > 0) {
            selectAccount(*remembered);
        } else {
            selectAccount(baseCount_);
        }
    }
}

void ExpenseEntry::shown() {
    if (!editMode_) categoryChanged();
}

void ExpenseEntry::findCategory(const QString& prefix) {
    if (prefix.isEmpty()) return;
    auto before = categories_->currentRow();
    if (categories_->locate(F::Cat::Name, prefix) && categories_->currentRow() != before) {
        categoryChanged();
    }
}

void ExpenseEntry::findSubcategory(const QString& prefix) {
    if (!prefix.isEmpty()) subcategories_->locate(F::UnCat::Name, prefix);
}

void ExpenseEntry::sortCategoriesByName() {
    categories_->setSortName(QStringLiteral("Name"));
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
    const Problem p = checkInput(sumText, categories_->hasCurrent(),
                                 QStringLiteral("Не указана категория расхода!"), &sum);
    if (p.any()) return p;
    handBack(sum, info, date);
    DialogValues& d = dlg_;
    d.DlgCat = categories_->intOr(*categories_->currentRow(), F::Cat::Code, 0);
    auto sub = subcategories_->currentRow();
    d.DlgUnCat = sub ? subcategories_->intOr(*sub, F::UnCat::Code, 0) : 0;
    d.LastCatCode = d.DlgCat;
    d.LastUnCatCode = d.DlgUnCat;
    d.MailPrefill = false;
    rememberPair();
    return {};
}

void ExpenseEntry::cancel() {
    DialogValues& d = dlg_;
    d.DlgOK = false;
    d.LastCatCode = d.LastUnCatCode = -1;
    d.MailPrefill = false;
    rememberPair();
}

void ExpenseEntry::rememberPair() {
    auto c = categories_->currentRow();
    auto account = currentAccountCode();
    if (c && account) memory_.remember(categories_->text(*c, F::Cat::Name), *account);
    memory_.save();
}

}  // namespace velmara
