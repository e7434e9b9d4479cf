// SPDX-License-Identifier: GPL-3.0-or-later
#include "credits/ui/credit_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/clock.h"
#include "common/formats.h"
#include "common/help_topics.h"
#include "common/interaction.h"
#include "common/ui/guard.h"
#include "common/ui/help_button.h"
#include "common/ui/hints.h"
#include "common/ui/key_commands.h"
#include "credits/credits.h"
#include "credits/loans.h"
#include "credits/repayments.h"
#include "ledger/records.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"
#include "store/ui/user_choice.h"

namespace velmara {

namespace {

// Builds a text-only tool button with an object name; the hint is set only when one is given, so
// "<дать в долг>" and "<вернули долг>" get none.
QToolButton* button(QWidget* parent, const QString& name, const QString& text,
                    const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!hint.isEmpty()) setHint(b, hint);
    return b;
}

// Shorthand for GridColumn::shown that defaults to left and vertically centred; the number columns
// pass right alignment explicitly.
GridColumn textColumn(const QString& title, std::function<QString(Row)> text, int width,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    return GridColumn::shown(title, std::move(text), width, alignment);
}

// The selected row drawn in `text` on white, as the lists of this page are.
void selectedRowOnWhite(DataGrid* grid, const QColor& text) {
    QPalette pal = grid->palette();
    // Both the active and the inactive groups are set, so the selection looks the same whether or
    // not the grid has focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, Qt::white);
        pal.setColor(group, QPalette::HighlightedText, text);
    }
    grid->setPalette(pal);
}

// Grey text marks repaid credits, a red background marks overdue credits and debtors, and blue
// text marks the current debtor row.
const QColor kRepaidText = QColor(0x80, 0x80, 0x80);
const QColor kOverdue = QColor(0xFF, 0x00, 0x00);
const QColor kSelectedDebtor = QColor(0x00, 0x00, 0xFF);

}  // namespace

CreditPage::CreditPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsCredit"), parent),
      db_(s.db),
      ui_(s.ui),
      clock_(s.clock),
      runHelp_(s.runHelp),
      formats_(s.formats),
      options_(s.options),
      currentUser_(s.currentUser),
      credits_(s.db.tbCredit()),
      repayments_(s.db.tbCrList()),
      loans_(s.db.tbIC()),
      users_(s.db.tbUsers()) {
    // New records are shown last: the lists keep the order of their codes.
    credits_.setSortName(QStringLiteral("Code"));
    repayments_.setSortName(QStringLiteral("Code"));
    loans_.setSortName(QStringLiteral("Code"));
    // No credit has the code -1, so the repayment list stays empty until selectCredit filters it
    // on a real credit.
    repayments_.setFilter(
        allOf({fieldIs(repayments_.table().schema(), F::CrList::CreditPoint, -1)}));

    auto* creditBox = new QGroupBox(QStringLiteral("Список кредитов/долгов: "), this);
    creditBox->setObjectName(QStringLiteral("gbCredit"));
    auto* repaymentBox = new QGroupBox(QStringLiteral("История погашения кредита/долга: "), this);
    repaymentBox->setObjectName(QStringLiteral("gbCrList"));
    auto* loanBox = new QGroupBox(QStringLiteral("Список должников (мне должны): "), this);
    loanBox->setObjectName(QStringLiteral("gbDolg"));
    // All three groups are built before any signal is connected, because selectCredit uses pcr_
    // from the credit group and pCrListSum_ from the repayment group.
    buildCreditGroup(creditBox);
    buildRepaymentGroup(repaymentBox);
    buildLoanGroup(loanBox);

    // Credits and repayments share the top row 3:2, and that row shares the page with the debtors
    // 3:2.
    auto* top = new QHBoxLayout;
    top->addWidget(creditBox, 3);
    top->addWidget(repaymentBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(loanBox, 2);

    // A new current credit, a change of the shown rows or a change of the current row's data all
    // refresh the status line, the repayment filter and the total.
    connect(&credits_, &TableView::currentChanged, this, [this](int) { selectCredit(); });
    connect(&credits_, &TableView::shownChanged, this, [this] { selectCredit(); });
    connect(&credits_, &TableView::rowChanged, this, [this](int) { selectCredit(); });
    // When the current user changes elsewhere, the combo box follows it; the list is filtered
    // again only when it is filtered by user, that is, when "По всем пользователям" is off.
    connect(&currentUser_, &CurrentUser::changed, this, [this](int) {
        showCurrentUser();
        if (!options_.cbAllCredit) applyFilter();
    });
    // Any change to the users table refills the combo box with the new names.
    connect(&users_, &TableView::shownChanged, this, [this] { fillUsers(); });
    connect(&users_, &TableView::rowChanged, this, [this](int) { fillUsers(); });
    fillUsers();
}

void CreditPage::buildCreditGroup(QWidget* box) {
    userChoice_ = new QComboBox(box);
    userChoice_->setObjectName(QStringLiteral("cbCreditUser"));
    userChoice_->setMinimumWidth(150);
    auto* userLabel = new QLabel(QStringLiteral("Пользователь:"), box);
    userLabel->setBuddy(userChoice_);
    cbAllCredit_ = new QCheckBox(QStringLiteral("По всем пользователям"), box);
    cbAllCredit_->setObjectName(QStringLiteral("cbAllCredit"));
    setHint(cbAllCredit_,
            QStringLiteral("| Если не выбрано, то таблица фильтруется по полю \"пользователь\""));
    cbNoCredit_ = new QCheckBox(QStringLiteral("Скрыть погашенные"), box);
    cbNoCredit_->setObjectName(QStringLiteral("cbNoCredit"));
    setHint(cbNoCredit_, QStringLiteral("Скрывать кредиты и долги, которые уже погашены"));
    auto* refresh = button(box, QStringLiteral("sbCreditRefresh"), QStringLiteral("<->"),
                           QStringLiteral("Обновить"));
    auto* find = button(box, QStringLiteral("sbCreditFind"), QStringLiteral("Поиск"),
                        QStringLiteral("Поиск"));

    Table& t = credits_.table();
    std::vector<GridColumn> cols;
    cols.push_back(textColumn(
        QStringLiteral("Наименование"), [&t](Row r) { return t.text(r, F::Credit::Name); }, 180));
    // The user's name is looked up through the credit's user link, not read from a text field of
    // the credit.
    cols.push_back(textColumn(
        QStringLiteral("Пользователь"),
        [this](Row r) { return db_.lookupText(TableId::Credit, L::Credit::_User, r); }, 110));
    cols.push_back(textColumn(
        QStringLiteral("Дата получ."),
        [this, &t](Row r) { return formats_.formatDate(t.date(r, F::Credit::Date)); }, 90));
    // "След. платеж" shows the DateStart field of the credit.
    cols.push_back(textColumn(
        QStringLiteral("След. платеж"),
        [this, &t](Row r) { return formats_.formatDate(t.date(r, F::Credit::DateStart)); }, 90));
    GridColumn months = textColumn(
        QStringLiteral("Осталось мес."),
        [&t](Row r) {
            const auto m = t.intValue(r, F::Credit::MonthCount);
            // An absent MonthCount gives a blank cell, while a stored 0 shows as "0".
            return m ? QString::number(*m) : QString();
        },
        90, Qt::AlignRight | Qt::AlignVCenter);
    // Editing the months cell is refused (returns false) when the row has no Code; otherwise the
    // edit is accepted at once and the actual change runs later.
    months.setText = [this, &t](Row r, const QString& typed) {
        const auto code = t.intValue(r, F::Credit::Code);
        if (!code) return false;
        // The dialog opens from inside the grid's editor: after it.
        const int32_t c = *code;
        // Queued so that setMonthsLeft runs from the event loop after the grid's editor has
        // finished. The code and the typed text are captured by value because this call returns
        // before the lambda runs.
        QMetaObject::invokeMethod(
            this,
            [this, c, typed] {
                run([&] {
                    setMonthsLeft(db_, ui_, c, typed);
                    // Keeps the edited credit current, or moves to the last record if the filter
                    // now hides it.
                    showRecord(credits_, c);
                });
            },
            Qt::QueuedConnection);
        // Returns true even if setMonthsLeft refuses the value later; that refusal is reported
        // through ui_, not through the grid.
        return true;
    };
    cols.push_back(std::move(months));
    creditModel_ = new TableModel(credits_, std::move(cols), box);
    // Debts (IsCredit false) are drawn bold. Repaid rows are grey on white and overdue rows black
    // on red, and keepWhenSelected keeps these colours on the current row too. Plain rows fall
    // back to the grid's palette, black on white when selected.
    creditModel_->setRowStyle([this, &t](Row r, int) {
        RowStyle st;
        st.bold = !t.boolean(r, F::Credit::IsCredit);
        // The look depends on today's date from clock_, which is why entered() refreshes the
        // model.
        switch (creditLook(t, r, clock_.today())) {
            case CreditLook::Repaid:
                st.background = QColor(Qt::white);
                st.foreground = kRepaidText;
                st.keepWhenSelected = true;
                break;
            case CreditLook::Overdue:
                st.background = kOverdue;
                st.foreground = QColor(Qt::black);
                st.keepWhenSelected = true;
                break;
            case CreditLook::Plain:
                break;
        }
        return st;
    });
    grdCredit_ = new DataGrid(QStringLiteral("grdCredit"), box);
    grdCredit_->bind(creditModel_);
    grdCredit_->setEditable(true);
    grdCredit_->applyColumnWidths();
    selectedRowOnWhite(grdCredit_, Qt::black);
    connect(grdCredit_, &DataGrid::titleClicked, this,
            [this](int, const QString& title) { sortBy(credits_, creditSortField(title)); });

    auto* nav = new DBNavigator(
        QStringLiteral("DBNavigatorCredit"), credits_, grdCredit_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Edit, DBNavigator::Post},
        box);
    nav->onButton(DBNavigator::Insert, [this] {
        // addCredit receives the current user's code. Its result is optional: if nothing was made,
        // showRecord does nothing; if the new credit is hidden by the filter, the list moves to
        // the last record.
        run([this] { showRecord(credits_, addCredit(db_, ui_, currentUserCode(db_))); });
    });
    nav->onButton(DBNavigator::Delete, [this] {
        run([this] {
            // Delete and Edit do nothing when the list has no current record.
            if (const auto code = credits_.currentCode()) deleteCredit(db_, ui_, *code);
        });
    });
    nav->onButton(DBNavigator::Edit, [this] {
        run([this] {
            if (const auto code = credits_.currentCode()) editCredit(db_, ui_, *code);
        });
    });

    pcr_ = new QLabel(box);
    pcr_->setObjectName(QStringLiteral("pcr"));
    pcr_->setFrameShape(QFrame::StyledPanel);
    pcr_->setMinimumHeight(24);

    // The user, the boxes and the buttons on rows of their own, so that the
    // group stays narrow enough to share the page with the repayments.
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(userLabel);
    userRow->addWidget(userChoice_);
    userRow->addStretch(1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbAllCredit_);
    boxes->addWidget(cbNoCredit_);
    boxes->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(refresh);
    actions->addWidget(find);
    actions->addWidget(nav);
    actions->addStretch(1);
    actions->addWidget(helpButton(QStringLiteral("SpeedButton29"), help::Credits, runHelp_, box));
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(userRow);
    layout->addLayout(boxes);
    layout->addLayout(actions);
    layout->addWidget(grdCredit_, 1);
    layout->addWidget(pcr_);

    // Ignored while showing_ is set, because the page itself is setting the index, and for index
    // -1 (no item selected). Setting currentUser_ emits changed, which reaches showCurrentUser
    // and, when needed, applyFilter.
    connect(userChoice_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_ || index < 0) return;
        const int user = userChoice_->itemData(index).toInt();
        run([&] { currentUser_.set(user); });
    });
    // QCheckBox::clicked fires only on the person's click, not on setChecked, so showCode and
    // started can set the boxes without calling back into applyFilter.
    connect(cbAllCredit_, &QCheckBox::clicked, this, [this](bool on) {
        options_.cbAllCredit = on;
        applyFilter();
    });
    connect(cbNoCredit_, &QCheckBox::clicked, this, [this](bool on) {
        options_.cbNoCredit = on;
        applyFilter();
    });
    connect(refresh, &QToolButton::clicked, this, [this] {
        run([this] {
            refreshCredits(db_);
            credits_.first();
            // The refresh ends with the last record current.
            credits_.last();
        });
    });
    // Ctrl+F acts as a click on "Поиск".
    addKeyCommand(find, this, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    connect(find, &QToolButton::clicked, this, [this] {
        run([this] {
            const auto text =
                ui_.prompt(QStringLiteral("Поиск"), QStringLiteral("Наименование:"), QString());
            // A cancelled or empty prompt does nothing.
            if (!text || text->isEmpty()) return;
            // Only the rows the view currently shows are searched, by the start of Name; with no
            // match the current credit stays as it is.
            if (const auto code = firstCodeBeginningWith(credits_.table(), credits_.rows(),
                                                         F::Credit::Name, *text)) {
                credits_.setCurrentCode(*code);
            }
        });
    });
}

void CreditPage::buildRepaymentGroup(QWidget* box) {
    Table& t = repayments_.table();
    std::vector<GridColumn> cols;
    cols.push_back(textColumn(
        QStringLiteral("Дата выплаты"),
        [this, &t](Row r) { return formats_.formatDate(t.date(r, F::CrList::Data)); }, 100));
    cols.push_back(textColumn(
        QStringLiteral("Сумма"),
        [this, &t](Row r) {
            const auto m = t.moneyValue(r, F::CrList::Sum);
            return m ? formats_.formatMoney(*m) : QString();
        },
        100, Qt::AlignRight | Qt::AlignVCenter));
    repaymentModel_ = new TableModel(repayments_, std::move(cols), box);
    // Repayments cannot be edited in the grid; they change only through the record bar's Insert
    // and Delete.
    repaymentModel_->setEditable(false);
    DBGrid1_ = new DataGrid(QStringLiteral("DBGrid1"), box);
    DBGrid1_->bind(repaymentModel_);
    DBGrid1_->applyColumnWidths();
    connect(DBGrid1_, &DataGrid::titleClicked, this,
            [this](int, const QString& title) { sortBy(repayments_, repaymentSortField(title)); });

    auto* nav = new DBNavigator(
        QStringLiteral("DBNavigatorCrList"), repayments_, DBGrid1_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post},
        box);
    nav->onButton(DBNavigator::Insert, [this] {
        run([this] {
            const auto credit = credits_.currentCode();
            // The current credit may be absent; addRepayment is handed the optional as it is.
            const auto made = addRepayment(db_, ui_, formats_, clock_.today(), credit);
            // The current credit is set again after the rule has run, in case the commit moved the
            // credit view.
            if (credit) credits_.setCurrentCode(*credit);
            if (made) {
                // Only when a repayment was made are the filter and total refreshed and the last
                // repayment, which is the new one given the Code order, made current.
                selectCredit();
                repayments_.last();
            }
        });
    });
    nav->onButton(DBNavigator::Delete, [this] {
        run([this] {
            // The total is recomputed only when deleteRepayment reports a deletion.
            if (deleteRepayment(db_, ui_, repayments_.currentCode())) showTotal();
        });
    });

    pCrListSum_ = new QLabel(QStringLiteral("  Итого: "), box);
    pCrListSum_->setObjectName(QStringLiteral("pCrListSum"));
    pCrListSum_->setFrameShape(QFrame::StyledPanel);
    auto* calc = button(box, QStringLiteral("sbCrListCalc"), QStringLiteral("<Расчет>"),
                        QStringLiteral("Сумма по данному кредиту/долгу"));
    connect(calc, &QToolButton::clicked, this, [this] { showTotal(); });

    auto* actions = new QHBoxLayout;
    actions->addWidget(nav);
    actions->addStretch(1);
    actions->addWidget(helpButton(QStringLiteral("SpeedButton36"), help::Credits, runHelp_, box));
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(pCrListSum_, 1);
    totalRow->addWidget(calc);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(actions);
    layout->addWidget(DBGrid1_, 1);
    layout->addLayout(totalRow);
}

void CreditPage::buildLoanGroup(QWidget* box) {
    Table& t = loans_.table();
    // Builds the setText for one debtor field. A row without a Code refuses the edit; otherwise
    // setDebtorValue decides, and its answer tells the grid whether the typed text was taken.
    auto edited = [this, &t](DebtorField field) {
        return [this, &t, field](Row r, const QString& typed) {
            const auto code = t.intValue(r, F::IC::Code);
            bool taken = false;
            if (code) run([&] { taken = setDebtorValue(db_, ui_, formats_, *code, field, typed); });
            return taken;
        };
    };
    std::vector<GridColumn> cols;
    cols.push_back(textColumn(
        QStringLiteral("Кому должны"),
        [this](Row r) { return db_.lookupText(TableId::IC, L::IC::_user, r); }, 110));
    GridColumn name = textColumn(
        QStringLiteral("Кто должен"), [&t](Row r) { return t.text(r, F::IC::Name); }, 160);
    name.setText = edited(DebtorField::Name);
    cols.push_back(std::move(name));
    GridColumn lent = textColumn(
        QStringLiteral("Когда дал(а) в долг"),
        [this, &t](Row r) { return formats_.formatDate(t.date(r, F::IC::Date)); }, 140);
    lent.setText = edited(DebtorField::Date);
    cols.push_back(std::move(lent));
    GridColumn due = textColumn(
        QStringLiteral("Когда вернут"),
        [this, &t](Row r) { return formats_.formatDate(t.date(r, F::IC::Date2)); }, 100);
    due.setText = edited(DebtorField::Date2);
    cols.push_back(std::move(due));
    GridColumn info = textColumn(
        QStringLiteral("Примечание"), [&t](Row r) { return t.text(r, F::IC::Info); }, 200);
    info.setText = edited(DebtorField::Info);
    cols.push_back(std::move(info));
    GridColumn sum = textColumn(
        QStringLiteral("Сумма"),
        [this, &t](Row r) {
            const auto m = t.moneyValue(r, F::IC::Sum);
            return m ? formats_.formatMoney(*m) : QString();
        },
        100, Qt::AlignRight | Qt::AlignVCenter);
    sum.setText = edited(DebtorField::Sum);
    cols.push_back(std::move(sum));
    loanModel_ = new TableModel(loans_, std::move(cols), box);
    loanModel_->setRowStyle([this, &t](Row r, int index) {
        RowStyle st;
        // For overdue debtors the red background is kept even on the current row, whose index the
        // grid passes in.
        if (debtorOverdue(t, r, clock_.today())) {
            st.background = kOverdue;
            st.keepWhenSelected = true;
            // The selected row keeps its blue text on the red.
            if (index == loans_.currentIndex()) st.foreground = kSelectedDebtor;
        }
        return st;
    });
    grdDolg_ = new DataGrid(QStringLiteral("grdDolg"), box);
    grdDolg_->bind(loanModel_);
    grdDolg_->setEditable(true);
    // Tab moves from cell to cell inside the debtor grid.
    grdDolg_->setTabWalksCells(true);
    grdDolg_->applyColumnWidths();
    // The current debtor row is blue on white, matching the blue text it keeps on red when
    // overdue.
    selectedRowOnWhite(grdDolg_, kSelectedDebtor);
    connect(grdDolg_, &DataGrid::titleClicked, this,
            [this](int, const QString& title) { sortBy(loans_, debtorSortField(title)); });

    auto* refresh = button(box, QStringLiteral("sbDolgRefresh"), QStringLiteral("<->"),
                           QStringLiteral("Обновить"));
    auto* lend =
        button(box, QStringLiteral("SpeedButton49"), QStringLiteral("<дать в долг>"), QString());
    auto* returned =
        button(box, QStringLiteral("SpeedButton50"), QStringLiteral("<вернули долг>"), QString());
    // There are no Insert, Delete or Edit buttons: loans are added through "<дать в долг>" and
    // closed through "<вернули долг>".
    auto* nav = new DBNavigator(QStringLiteral("DBNavigatorDolg"), loans_, grdDolg_,
                                {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                 DBNavigator::Last, DBNavigator::Post},
                                box);
    auto* actions = new QHBoxLayout;
    actions->addWidget(refresh);
    actions->addWidget(lend);
    actions->addWidget(returned);
    actions->addWidget(nav);
    actions->addStretch(1);
    actions->addWidget(helpButton(QStringLiteral("SpeedButton37"), help::Debtors, runHelp_, box));
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(actions);
    layout->addWidget(grdDolg_, 1);

    connect(refresh, &QToolButton::clicked, this, [this] {
        run([this] {
            refreshLoans(db_);
            loans_.first();
            loans_.last();
        });
    });
    connect(lend, &QToolButton::clicked, this, [this] {
        run([this] {
            // A new loan is recorded for today and for the current user; showRecord then makes it
            // current, or moves to the last record if it is not shown.
            showRecord(loans_, lendMoney(db_, ui_, clock_.today(), currentUserCode(db_)));
        });
    });
    connect(returned, &QToolButton::clicked, this,
            [this] { run([this] { moneyReturned(db_, ui_, loans_.currentCode()); }); });
}

// Each time the page is shown, both lists move to their last record and the repayments follow the
// current credit.
void CreditPage::entered() {
    credits_.last();
    loans_.last();
    selectCredit();
    creditModel_->refresh();  // the day may have changed: the overdue colours follow
    loanModel_->refresh();
}

void CreditPage::started() {
    {
        // The boxes take their state from the saved options, with their signals blocked while they
        // are being set.
        const QSignalBlocker b1(cbAllCredit_), b2(cbNoCredit_);
        cbAllCredit_->setChecked(options_.cbAllCredit);
        cbNoCredit_->setChecked(options_.cbNoCredit);
    }
    fillUsers();
    applyFilter();
    // applyFilter has already moved the credit list; only the debtor list still needs to go to its
    // last record.
    loans_.last();
}

void CreditPage::showCode(int code) {
    run([&] {
        // A code that is not in the credit table leaves the filters untouched.
        if (!db_.tbCredit().findCode(code)) return;
        // If the record is hidden, the filter is widened in steps: first to all users, then, if
        // the record is still hidden, to show repaid credits. After each step setCurrentCode is
        // tried again.
        if (!credits_.setCurrentCode(code) && !options_.cbAllCredit) {
            options_.cbAllCredit = true;
            cbAllCredit_->setChecked(true);
            applyFilter();
        }
        if (!credits_.setCurrentCode(code) && options_.cbNoCredit) {
            options_.cbNoCredit = false;
            cbNoCredit_->setChecked(false);
            applyFilter();
        }
        // The final call makes the record current once the filter shows it; it also covers the
        // case where the first try already succeeded.
        credits_.setCurrentCode(code);
    });
}

void CreditPage::applyFilter() {
    run([this] {
        // The filter is built from both boxes and the current user's code; f.on tells the view
        // whether to apply the filter at all.
        const CreditFilter f =
            creditFilter(options_.cbAllCredit, options_.cbNoCredit, currentUserCode(db_));
        credits_.setFilter(f.filter, f.on);
        credits_.last();
        // selectCredit is called explicitly, so the repayments follow even if the view's signals
        // did not fire.
        selectCredit();
    });
}

void CreditPage::selectCredit() {
    run([this] {
        // The total label is reset first, so a total from the previous credit is never left
        // showing.
        pCrListSum_->setText(QStringLiteral("  Итого:"));
        const auto r = credits_.currentRow();
        const auto code = credits_.currentCode();
        const TableSchema& s = repayments_.table().schema();
        // With no current credit, the status line is cleared and the repayment list is emptied
        // with the -1 filter.
        if (!r || !code) {
            pcr_->clear();
            repayments_.setFilter(allOf({fieldIs(s, F::CrList::CreditPoint, -1)}));
            return;
        }
        pcr_->setText(creditStatus(credits_.table(), *r, formats_));
        repayments_.setFilter(allOf({fieldIs(s, F::CrList::CreditPoint, *code)}));
        showTotal();
        repayments_.last();
    });
}

void CreditPage::showTotal() {
    run([this] {
        const auto code = credits_.currentCode();
        // With no current credit, or when repaymentTotal gives no value, the label keeps the plain
        // "Итого:" set by selectCredit.
        if (!code) return;
        if (const auto total = repaymentTotal(db_, *code)) {
            pCrListSum_->setText(QStringLiteral("  Итого: ") + formats_.formatMoney(*total));
        }
    });
}

void CreditPage::showRecord(TableView& view, std::optional<int32_t> code) {
    // An absent code means the rule made nothing; a code the view cannot show leads to the last
    // record instead.
    if (!code) return;
    if (!view.setCurrentCode(*code)) view.last();
}

void CreditPage::fillUsers() {
    // showing_ is saved and restored rather than cleared, so a call nested inside another showing
    // keeps the outer state.
    const bool was = showing_;
    showing_ = true;
    {
        const QSignalBlocker block(userChoice_);
        fillUserChoice(userChoice_, db_.tbUsers());
    }
    showing_ = was;
    // The refilled list loses its selection, so the current user is selected again afterwards.
    showCurrentUser();
}

void CreditPage::showCurrentUser() {
    const bool was = showing_;
    showing_ = true;
    {
        const QSignalBlocker block(userChoice_);
        // findData gives -1 when the current user is not in the list, which clears the selection;
        // the index handler ignores -1.
        userChoice_->setCurrentIndex(userChoice_->findData(currentUserCode(db_)));
    }
    showing_ = was;
}

void CreditPage::sortBy(TableView& view, const QString& field) {
    if (field.isEmpty()) return;
    // The wait cursor covers the re-sort of the view.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    run([&] { view.setSortName(field); });
    QApplication::restoreOverrideCursor();
}

void CreditPage::run(const std::function<void()>& rule) {
    // Every action of the page goes through guarded, with this page as the widget passed along.
    guarded(rule, this);
}

}  // namespace velmara
