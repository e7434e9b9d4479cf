// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/income_dialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/ui/guard.h"
#include "ledger/income_entry.h"
#include "store/ui/data_grid.h"

namespace velmara {

// The dialog builds its own IncomeEntry and hands it to EntryDialog through setModel. The
// income-specific parts, the source grid and the layout, are added around the base's account
// group, note, sum, calculator and date widgets.
TfmSelInData::TfmSelInData(Database& db, UserInteraction& ui, const IncomeEntryRequest& request,
                           const Formats& formats, const Clock& clock, QWidget* parent,
                           const AccountMarks* marks)
    : EntryDialog(ui, formats, clock, parent) {
    setObjectName(QLatin1String(IncomeEntryRequest::dialogClass));
    auto model = std::make_unique<IncomeEntry>(db, request, formats, clock.today(), marks);
    // The raw pointer is taken before the unique_ptr is moved into the base. The base now owns the
    // model, and entry_ is used only as a handle to it.
    entry_ = model.get();
    setModel(std::move(model), QStringLiteral("Зачислить на счет: "));

    sources_ =
        nameGrid(QStringLiteral("grdInData"), entry_->sources(), F::InData::Name, F::InData::Color);
    // The source rule runs whenever another source becomes current.
    TableView& src = entry_->sources();
    // Gives the code of the current source row, with 0 when that row has no code, or nullopt when
    // no row is current. src is captured by reference, so it reads the model's sources table at
    // each call.
    auto currentSource = [&src]() -> std::optional<int> {
        auto r = src.currentRow();
        if (!r) return std::nullopt;
        return src.table().intOr(*r, F::InData::Code, 0);
    };
    // The source shown at opening counts as already handled, so the first currentChanged for that
    // same source does not run the source rule.
    shownSource_ = currentSource();
    connect(&src, &TableView::currentChanged, this, [this, currentSource](int) {
        const auto now = currentSource();
        // A currentChanged that leaves the same source code current does not run the rule again;
        // only a change of code does.
        if (now == shownSource_) return;
        shownSource_ = now;
        guarded([this] { entry_->sourceChanged(); }, this);
    });
    // A click on any column title sorts the sources by name.
    connect(sources_, &DataGrid::titleClicked, this, [this](int, const QString&) {
        guarded([this] { entry_->sortSourcesByName(); }, this);
    });

    auto* sourceGroup = new QGroupBox(QStringLiteral("Источник дохода: "), content_);
    sourceGroup->setObjectName(QStringLiteral("gbInData"));
    auto* sl = new QVBoxLayout(sourceGroup);
    // The grid built by nameGrid is moved into the group box so it is laid out inside it.
    sources_->setParent(sourceGroup);
    sl->addWidget(sources_);

    auto* infoGroup = new QGroupBox(QStringLiteral("Примечание: "), content_);
    infoGroup->setObjectName(QStringLiteral("gbInfo"));
    auto* il = new QHBoxLayout(infoGroup);
    il->addWidget(eInfo_);

    auto* sumGroup = new QGroupBox(QStringLiteral("Сумма/дата: "), content_);
    sumGroup->setObjectName(QStringLiteral("gbSumm"));
    auto* ml = new QHBoxLayout(sumGroup);
    ml->addWidget(eSumm_, 1);
    ml->addWidget(calc_);
    ml->addSpacing(8);
    ml->addWidget(eDate_);

    // A two-by-two grid: sources and account on top, note and sum/date below. The top row takes
    // the spare height.
    auto* body = new QGridLayout;
    body->addWidget(sourceGroup, 0, 0);
    body->addWidget(accountGroup_, 0, 1);
    body->addWidget(infoGroup, 1, 0);
    body->addWidget(sumGroup, 1, 1);
    body->setRowStretch(0, 1);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(1, 1);
    finish(body);
    resize(720, 480);
}

// The model's confirm checks and takes the input. Its problem text and caption go back to
// EntryDialog unchanged, and the base decides from them whether the dialog closes.
EntryDialog::Answer TfmSelInData::confirmModel(const QString& sum, const QString& info,
                                               QDate date) {
    const IncomeEntry::Problem p = entry_->confirm(sum, info, date);
    return {p.text, p.caption};
}

// The answer lives in the model, so it is the one cancelModel clears.
const std::optional<IncomeEntryResult>& TfmSelInData::answer() const {
    return entry_->result();
}

void TfmSelInData::cancelModel() {
    entry_->cancel();
}

void TfmSelInData::sortAccountsByName() {
    entry_->sortAccountsByName();
}

// The sum field gets the focus when the dialog first appears.
void TfmSelInData::firstShown() {
    eSumm_->setFocus();
}

}  // namespace velmara
