#include "ledger/income_entry.h"

#include "app/session.h"

namespace velmara {

IncomeEntry::IncomeEntry(Session& s)
    : EntryBase(s, QStringLiteral("Поступление"), QStringLiteral("mem.lst")),
      sources_(s.db.tbInData().clone()) {
    sources_->setSortName(QStringLiteral("Code"));
    accounts_->setSortName(QStringLiteral("Code"));
    DialogValues& d = dlg_;
    if (editMode_) {
        sum_ = d.DlgSum.toString(s.formats.decSep());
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
    date_ = s.today();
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
    const QString error = QStringLiteral("Ошибка");
    const QString sum = sumText.trimmed();
    if (sum.isEmpty() || sum == QLatin1String("0"))
        return {QStringLiteral("Сумма не задана!"), error};
    // A record that is changed keeps its own account, shown or not.
    if (!editMode_ && !accounts_->hasCurrent()) {
        return {QStringLiteral("У этого пользователя нет счетов!"), error};
    }
    if (!sources_->hasCurrent()) return {QStringLiteral("Не указан источник дохода!"), error};
    QString why;
    auto money = parseTypedSum(sum, s_.formats.decSep(), &why);
    if (!money) return {why, error};
    if (*money < Money()) return {QStringLiteral("Сумма не может быть отрицательной!"), error};
    DialogValues& d = dlg_;
    d.DlgUser = user_;
    d.DlgSum = *money;
    d.DlgInData = sources_->intOr(*sources_->currentRow(), F::InData::Code, 0);
    if (!editMode_) d.DlgCount = *currentAccountCode();
    d.DlgInfo = info;
    d.DlgDate = date;
    d.DlgOK = true;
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
