// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/account_choice_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounts/accounts.h"
#include "accounts/ui/account_grid.h"
#include "calculator/ui/calc_button.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/dialog_keys.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "funds/account_rates.h"
#include "store/database.h"
#include "store/ui/account_group.h"
#include "store/ui/data_grid.h"

namespace velmara {

TfmSelInCount::TfmSelInCount(Database& db, UserInteraction& ui, const AccountChoiceRequest& request,
                             const Formats& formats, QWidget* parent, const AccountMarks* marks)
    : QDialog(parent), ui_(ui), formats_(formats), choice_(db, request, marks) {
    // The dialog's object name is the request's dialogClass.
    setObjectName(QLatin1String(AccountChoiceRequest::dialogClass));
    setWindowTitle(choice_.caption());
    const QChar sep = formats.decSep();

    // ---- the user
    auto* pUser = new QFrame(this);
    pUser->setObjectName(QStringLiteral("pUser"));
    pUser->setFrameShape(QFrame::StyledPanel);
    auto* l1 = new QLabel(QStringLiteral("Пользователь: "), pUser);
    l1->setObjectName(QStringLiteral("l1"));
    l2_ = new QComboBox(pUser);
    l2_->setObjectName(QStringLiteral("l2"));
    l2_->setMinimumWidth(180);
    l1->setBuddy(l2_);
    for (const auto& [code, name] : usersByCode(db))
        l2_->addItem(name, code);
    // The combo starts at the side's current user; a user missing from the list leaves nothing
    // selected.
    l2_->setCurrentIndex(l2_->findData(choice_.side().user()));
    auto* pl = new QHBoxLayout(pUser);
    pl->addWidget(l1);
    pl->addWidget(l2_);
    pl->addStretch(1);
    connect(l2_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 comes when the combo has no selection, and is ignored.
        if (index < 0) return;
        guarded([&] { choice_.side().setUser(l2_->itemData(index).toInt()); }, this);
        // The total shown belonged to the previous user's accounts, so it is cleared.
        sumOst_->clear();
    });

    // ---- the accounts
    auto* gbCount = new QGroupBox(QStringLiteral("Счет: "), this);
    gbCount->setObjectName(QStringLiteral("gbCount"));
    grid_ = makeAccountGrid(QStringLiteral("grdCounts"), choice_.side(), formats, gbCount);
    // The mark shows the current account's; the dialog changes no account.
    const AccountGroupControls controls = layAccountGroup(gbCount, grid_);
    main_ = controls.main;
    kurs_ = controls.kurs;
    sumOst_ = controls.sumOst;
    // The total is computed only on click, over the rows the view shows. The lambda keeps db by
    // reference, so the Database must outlive the dialog.
    connect(controls.total, &QToolButton::clicked, this, [this, &db, sep] {
        guarded(
            [&] {
                sumOst_->setText(
                    convertedTotal(db.tbCounts(), choice_.side().view().rows()).toString(sep));
            },
            this);
    });
    TableView& view = choice_.side().view();
    // The Main mark and rate follow the current row, and are refreshed when the shown rows change
    // as well.
    connect(&view, &TableView::currentChanged, this, [this](int) { showAccount(); });
    connect(&view, &TableView::shownChanged, this, [this] { showAccount(); });

    // ---- the sum
    auto* gbSumm = new QGroupBox(choice_.sumTitle(), this);
    gbSumm->setObjectName(QStringLiteral("gbSumm"));
    // The sum field starts with the request's sum in the person's decimal format.
    eSumm_ = new QLineEdit(request.DlgSum.toString(sep), gbSumm);
    eSumm_->setObjectName(QStringLiteral("eSumm"));
    eSumm_->setAlignment(Qt::AlignRight);
    eSumm_->setMaxLength(20);
    auto* sl = new QHBoxLayout(gbSumm);
    sl->addWidget(eSumm_, 1);
    sl->addWidget(makeCalcButton("sbCalc", eSumm_, ui, sep, gbSumm));

    // ---- the buttons
    const ChoiceButtons choice = makeChoiceButtons(
        this, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pUser);
    layout->addWidget(gbCount, 1);
    layout->addWidget(gbSumm);
    layout->addLayout(buttonRow(choice));
    resize(420, 440);

    // Keys reach the same confirm and reject as the buttons; numbersOnly is set on the sum field.
    auto* keys = new DialogKeys(
        this, sep, [this] { confirm(); }, [this] { reject(); });
    keys->numbersOnly(eSumm_);
    // Shows the mark and rate of the starting current row.
    showAccount();
}

void TfmSelInCount::showAccount() {
    TableView& view = choice_.side().view();
    const Table& a = view.table();
    const auto r = view.currentRow();
    // With no current row the mark is unchecked and the rate is cleared.
    main_->setChecked(r && a.boolean(*r, F::Counts::Main));
    const auto k = r ? a.moneyValue(*r, F::Counts::Kurs) : std::nullopt;
    kurs_->setText(k ? k->toString(formats_.decSep()) : QString());
}

void TfmSelInCount::confirm() {
    // closing_ stops a second confirm (a key and a button together) from running after the dialog
    // has already closed.
    if (closing_) return;
    AccountChoice::Problem problem;
    // When guarded returns false the dialog stays open and no answer is kept.
    if (!guarded([&] { problem = choice_.confirm(eSumm_->text(), formats_.decSep()); }, this))
        return;
    if (problem.any()) {
        ui_.message(problem.text, problem.caption, MessageKind::Error);
        return;
    }
    // answer_ is taken only once every check has passed.
    answer_ = choice_.result();
    closing_ = true;
    QDialog::accept();
}

void TfmSelInCount::reject() {
    closing_ = true;
    // A cancel hands back nothing, and closing_ makes any later confirm do nothing.
    answer_.reset();
    QDialog::reject();
}

void TfmSelInCount::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the sum after the base class has shown the dialog.
    eSumm_->setFocus();
}

}  // namespace velmara
