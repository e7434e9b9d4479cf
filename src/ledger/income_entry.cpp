#include "ledger/income_entry.h"

#include "common/dialog_values.h"
#include "common/formats.h"
#include "store/database.h"

namespace velmara {

IncomeEntry::IncomeEntry(Database& db, DialogValues& dlg, const Formats& formats, QDate today)
    : EntryBase(db, dlg, formats, QStringLiteral("Поступление"), QStringLiteral("mem.lst")),
      sources_(db.tbInData().clone()) {
    sources_->setSortName(QStringLiteral("Code"));
    accounts_->setSortName(QStringLiteral("Code"));
    DialogValues& d = dlg_;
    if (editMode_) {
        sum_ = d.DlgSum.toString(formats.decSep());
        if (auto src = sources_->findCode(d.DlgInData)) sources_->setCurrentRow(*src);
        selectAccount(d.DlgCount);
        info_ = d.DlgInfo;
        date_ = d.DlgDate;
        return;
    }
    if (auto main = firstDefaultAccount()) {
        accounts_->setCurrentRow(*main);
    } else {
        accounts_->first();
    }
    date_ = today;
    sources_->first();
    if (d.MailPrefill) {
        sources_->locate(F::InData::Name, d.MailCat);
        sum_ = d.MailSum;
        date_ = d.MailDate;
        info_ = d.MailInfo;
    }
    sourceChanged();
}

void IncomeEntry::sourceChanged() {
    if (editMode_ || memory_.isEmpty()) return;
    auto src = sources_->currentRow();
    if (!src) return;
    if (auto remembered = memory_.accountFor(sources_->text(*src, F::InData::Name))) {
        selectAccount(*remembered);
    } else {
        accounts_->first();
    }
}

void IncomeEntry::sortSourcesByName() {
    sources_->setSortName(QStringLiteral("Name"));
}

void IncomeEntry::sortAccountsByName() {
    accounts_->setSortName(QStringLiteral("Name"));
}

IncomeEntry::Problem IncomeEntry::confirm(const QString& sumText, const QString& info, QDate date) {
    Money sum;
    const Problem p = checkInput(sumText, sources_->hasCurrent(),
                                 QStringLiteral("Не указан источник дохода!"), &sum);
    if (p.any()) return p;
    handBack(sum, info, date);
    DialogValues& d = dlg_;
    d.DlgInData = sources_->intOr(*sources_->currentRow(), F::InData::Code, 0);
    if (auto account = currentAccountCode()) {
        memory_.remember(sources_->text(*sources_->currentRow(), F::InData::Name), *account);
    }
    memory_.save();
    return {};
}

void IncomeEntry::cancel() {
    dlg_.DlgOK = false;
    memory_.save();
}

}  // namespace velmara
