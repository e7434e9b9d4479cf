// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/ui/entry_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "calculator/ui/calc_button.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/colors.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/dialog_keys.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "funds/account_rates.h"
#include "ledger/entry_base.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/ui/account_group.h"
#include "store/ui/data_grid.h"
#include "store/ui/table_model.h"
#include "store/ui/user_choice.h"

namespace velmara {

EntryDialog::EntryDialog(UserInteraction& ui, const Formats& formats, const Clock& clock,
                         QWidget* parent)
    : QDialog(parent), ui_(ui), formats_(formats), clock_(clock) {
    content_ = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

// Members are destroyed after this body runs and QDialog deletes its children only after that, so
// without this delete the model_ (and the tables the grids and their TableModels read) would be
// gone before the widgets that show them.
EntryDialog::~EntryDialog() {
    // The grids show the model's tables: they go first.
    delete content_;
}

// Called once, from the derived constructor, before it builds its own controls and calls finish();
// the dialog owns the model from here on, and `sep` is the decimal separator the account columns
// format their numbers with.
void EntryDialog::setModel(std::unique_ptr<EntryBase> model, const QString& accountTitle) {
    model_ = std::move(model);
    EntryBase& m = *model_;
    setWindowTitle(m.caption());
    const QChar sep = formats_.decSep();

    // ---- the user panel
    pUser_ = new QFrame(content_);
    pUser_->setObjectName(QStringLiteral("pUser"));
    pUser_->setFrameShape(QFrame::StyledPanel);
    panelText_ = new QLabel(m.userPanelText(), pUser_);
    panelText_->setObjectName(QStringLiteral("pUserText"));
    // The panel's text label takes no room when the model gives no text.
    panelText_->setVisible(!m.userPanelText().isEmpty());
    l1_ = new QLabel(QStringLiteral("Пользователь:"), pUser_);
    l1_->setObjectName(QStringLiteral("l1"));
    l2_ = new QComboBox(pUser_);
    l2_->setObjectName(QStringLiteral("l2"));
    l2_->setMinimumWidth(180);
    l1_->setBuddy(l2_);
    fillUserChoice(l2_, m.users().table());
    // findData gives -1 when the chosen user is not in the list, which leaves the combo with no
    // selection; this runs before the connect below, so the initial choice is not sent to the
    // model.
    l2_->setCurrentIndex(l2_->findData(m.chosenUser()));
    l2_->setEnabled(m.userChoiceEnabled());
    l1_->setVisible(m.userChoiceVisible());
    l2_->setVisible(m.userChoiceVisible());
    auto* pl = new QHBoxLayout(pUser_);
    pl->addWidget(panelText_);
    pl->addWidget(l1_);
    pl->addWidget(l2_);
    pl->addStretch(1);
    connect(l2_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared combo reports index -1; the user code sits in the item data put there by
        // fillUserChoice.
        if (index < 0) return;
        const int user = l2_->itemData(index).toInt();
        guarded([&] { model_->setUser(user); }, this);
    });

    // ---- the accounts
    accountGroup_ = new QGroupBox(accountTitle, content_);
    accountGroup_->setObjectName(QStringLiteral("gbCount"));
    TableView& accountView = m.accounts();
    Table& accounts = accountView.table();
    accountModel_ = new TableModel(accountView, accountColumns(accounts, sep), content_);
    accountModel_->setEditable(false);
    // The style reads the model's accounts table by reference; it stays valid because the
    // destructor removes content_, and this TableModel with it, before the model.
    accountModel_->setRowStyle([this, &accounts](Row r, int) {
        RowStyle st;
        // The default account stands out; not while the group is disabled.
        if (accountGroup_->isEnabled()) st.bold = accounts.boolean(r, F::Counts::Main);
        return st;
    });
    accountGrid_ = new DataGrid(QStringLiteral("grdCounts"), accountGroup_);
    accountGrid_->bind(accountModel_);
    blackOnWhiteSelection(accountGrid_);
    connect(accountGrid_, &DataGrid::titleClicked, this, [this](int column, const QString&) {
        // Only the first column's title sorts the accounts.
        if (column == 0) guarded([this] { sortAccountsByName(); }, this);
    });
    // The mark shows the current account's; the dialog never changes accounts.
    const AccountGroupControls controls = layAccountGroup(accountGroup_, accountGrid_);
    main_ = controls.main;
    kurs_ = controls.kurs;
    sumOst_ = controls.sumOst;
    total_ = controls.total;
    connect(total_, &QToolButton::clicked, this,
            [this] { guarded([this] { showAccountsTotal(); }, this); });
    // Both a new current row and a change in the shown rows refresh the mark and the rate.
    connect(&accountView, &TableView::currentChanged, this, [this](int) { showAccount(); });
    connect(&accountView, &TableView::shownChanged, this, [this] { showAccount(); });
    if (m.editMode()) {
        // The record keeps its account: the group is shown but cannot change.
        accountGroup_->setEnabled(false);
        // A disabled group would draw its title in the default disabled colour; setting the
        // Disabled WindowText to kSilver gives it that colour instead, and the style above then
        // drops the bold default account.
        QPalette gp = accountGroup_->palette();
        gp.setColor(QPalette::Disabled, QPalette::WindowText, kSilver);
        accountGroup_->setPalette(gp);
    }

    // ---- the note, the sum and the date
    eInfo_ = new QLineEdit(m.initialInfo(), content_);
    eInfo_->setObjectName(QStringLiteral("eInfo"));
    eInfo_->setMaxLength(kInfoWidth);
    eSumm_ = new QLineEdit(m.initialSum(), content_);
    eSumm_->setObjectName(QStringLiteral("eSumm"));
    eSumm_->setAlignment(Qt::AlignRight);
    eSumm_->setMaxLength(20);
    // A cancelled calculator leaves the number read from the field.
    calc_ = makeCalcButton("sbCalc", eSumm_, ui_, formats_.decSep(), content_,
                           CalcCancel::ShowsNumberRead);
    eDate_ = new QDateEdit(content_);
    eDate_->setObjectName(QStringLiteral("eDate"));
    eDate_->setCalendarPopup(true);
    eDate_->setDisplayFormat(formats_.shortDateFormat());
    // An invalid initial date from the model falls back to the clock's today.
    eDate_->setDate(m.initialDate().isValid() ? m.initialDate() : clock_.today());

    const ChoiceButtons choice = makeChoiceButtons(
        content_, "bOK", "bCancel", [this] { confirm(); }, [this] { reject(); });
    ok_ = choice.ok;
    cancel_ = choice.cancel;
}

// The column is 200 wide; `t` is captured by reference and lives as long as the model. The
// TableModel and the grid start as children of content_; findGroup later reparents the grid into
// its group.
DataGrid* EntryDialog::nameGrid(const QString& objectName, TableView& view, int nameField,
                                int colorField) {
    Table& t = view.table();
    std::vector<GridColumn> cols;
    cols.push_back(GridColumn::shown(
        QStringLiteral("Наименование"), [&t, nameField](Row r) { return t.text(r, nameField); },
        200));
    auto* model = new TableModel(view, std::move(cols), content_);
    model->setEditable(false);
    model->setRowStyle([&t, colorField](Row r, int) {
        RowStyle st;
        // Rows with an empty colour keep the default look; a coloured row keeps its background and
        // black text even when selected.
        if (auto c = t.intValue(r, colorField)) {
            st.background = toQColor(static_cast<uint32_t>(*c));
            st.foreground = QColor(Qt::black);
            st.keepWhenSelected = true;
        }
        return st;
    });
    auto* grid = new DataGrid(objectName, content_);
    grid->bind(model);
    return grid;
}

// Must follow setModel and the derived controls, since it uses pUser_, eSumm_, ok_ and cancel_;
// the body takes the stretch, so extra height goes to it rather than to the user panel or the
// buttons.
void EntryDialog::finish(QLayout* body) {
    auto* layout = new QVBoxLayout(content_);
    layout->addWidget(pUser_);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow({ok_, cancel_}));
    auto* keys = new DialogKeys(
        this, formats_.decSep(), [this] { confirm(); }, [this] { reject(); });
    keys->numbersOnly(eSumm_);
    // Keys DialogKeys does not handle itself go to the derived dialog's dialogKey.
    keys->onOtherKey([this](QObject* watched, int key) { return dialogKey(watched, key); });
    // Fills the mark and the rate for the account current before the first show.
    showAccount();
}

void EntryDialog::showAccount() {
    const TableView& shown = model_->accounts();
    const Table& a = shown.table();
    auto r = shown.currentRow();
    // With no current row the mark is cleared.
    main_->setChecked(r && a.boolean(*r, F::Counts::Main));
    if (r) {
        auto k = a.moneyValue(*r, F::Counts::Kurs);
        // An account without a rate shows an empty rate field.
        kurs_->setText(k ? k->toString(formats_.decSep()) : QString());
    } else {
        kurs_->clear();
    }
}

void EntryDialog::showAccountsTotal() {
    // The accounts of the chosen user shown in the dialog, each balance at
    // its rate.
    const TableView& shown = model_->accounts();
    // Computed only on the button's click, over the rows the view shows at that moment.
    sumOst_->setText(convertedTotal(shown.table(), shown.rows()).toString(formats_.decSep()));
}

void EntryDialog::confirm() {
    // After a confirmed close a second Enter or click does nothing.
    if (closing_) return;
    Answer answer;
    const bool ran = guarded(
        [&] { answer = confirmModel(eSumm_->text(), eInfo_->text(), eDate_->date()); }, this);
    // When guarded reports the call did not run, the dialog stays open with no message of its own.
    if (!ran) return;
    if (!answer.text.isEmpty()) {
        ui_.message(answer.text, answer.caption, MessageKind::Error);
        return;
    }
    // Set before accept so a later reject() does not cancel a model that has already taken the
    // input.
    closing_ = true;
    QDialog::accept();
}

void EntryDialog::reject() {
    // cancelModel runs at most once and never after a confirmed close; QDialog::reject runs in
    // every case, so the window closes even when cancelModel fails.
    if (!closing_) {
        closing_ = true;
        guarded([this] { cancelModel(); }, this);
    }
    QDialog::reject();
}

void EntryDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (shownOnce_) return;
    // Set before firstShown runs, so a firstShown that fails is not tried again on a later show.
    shownOnce_ = true;
    guarded([this] { firstShown(); }, this);
}

}  // namespace velmara
