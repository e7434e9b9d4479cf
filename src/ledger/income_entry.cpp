// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/income_entry.h"

#include "common/formats.h"
#include "store/database.h"
#include "store/table.h"

namespace velmara {

// In edit mode the constructor loads the record's source, account, note, sum and date. In add mode
// it selects the first default account or the first account, sets today's date and the first
// source. A mail prefill then locates the source by the mail's category name and takes its sum,
// date and note.
IncomeEntry::IncomeEntry(Database& db, const IncomeEntryRequest& request, const Formats& formats,
                         QDate today, const AccountMarks* marks)
    : EntryBase(db, formats, marks, QStringLiteral("Поступление"), QStringLiteral("mem.lst"),
                request.EditMode, request.DlgUser, request.DlgText),
      request_(request),
      sources_(std::make_unique<TableView>(db.tbInData())) {
    sources_->setSortName(QStringLiteral("Code"));
    accounts_->setSortName(QStringLiteral("Code"));
    if (editMode_) {
        const Income& d = request_.record;
        sum_ = d.DlgSum.toString(formats.decSep());
        if (auto src = sources_->table().findCode(d.DlgInData)) sources_->setCurrentRow(*src);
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
    if (const auto& m = request_.mail) {
        sources_->locate(F::InData::Name, m->MailCat);
        sum_ = m->MailSum;
        date_ = m->MailDate;
        info_ = m->MailInfo;
    }
    // The source rule does not run for the source made current here: at
    // opening the user's default account stays current. It follows the
    // person's choices from now on.
}

void IncomeEntry::sourceChanged() {
    // Nothing happens in edit mode or while no source has a remembered account yet, so the default
    // account chosen at opening stays.
    if (editMode_ || memory_.isEmpty()) return;
    auto src = sources_->currentRow();
    if (!src) return;
    if (auto remembered = memory_.accountFor(sources_->table().text(*src, F::InData::Name))) {
        selectAccount(*remembered);
    } else {
        // A source with no remembered account moves to the first account, not to the user's
        // default one.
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
    // As in the expense entry, checkInput must confirm that a source is current before currentRow
    // is dereferenced below.
    const Problem p = checkInput(sumText, sources_->hasCurrent(),
                                 QStringLiteral("Не указан источник дохода!"), &sum);
    if (p.any()) return p;
    IncomeEntryResult r;
    r.income = request_.record;
    handBack(r.income, sum, info, date);
    r.income.DlgInData = sources_->table().intOr(*sources_->currentRow(), F::InData::Code, 0);
    result_ = std::move(r);
    // The source's name is stored with the current account only when an account is current; the
    // memory file is saved in both cases.
    if (auto account = currentAccountCode()) {
        memory_.remember(sources_->table().text(*sources_->currentRow(), F::InData::Name),
                         *account);
    }
    memory_.save();
    return {};
}

void IncomeEntry::cancel() {
    result_.reset();
    // Unlike the expense entry, cancelling stores no source–account pair; it only saves the memory
    // as it is.
    memory_.save();
}

}  // namespace velmara
