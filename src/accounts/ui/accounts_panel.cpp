// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounts/ui/accounts_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "accounts/accounts.h"
#include "accounts/inactive_accounts.h"
#include "accounts/transfer.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/ui/colors.h"
#include "common/ui/guard.h"
#include "common/ui/hints.h"
#include "common/ui/scrolling_row.h"
#include "funds/account_rates.h"
#include "settings/options.h"
#include "store/current_user.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"

namespace velmara {

// Builds the panel in this order: the three in-place editable columns (each edit goes through
// setAccountName, setAccountUnit or setAccountBalance), the model, the grid, the menu, the
// navigator, the buttons, the checkboxes and the layout. It ends with showUser(nullopt),
// applyGridHeight() and showCurrent(). Because `filtered_` starts false, that first showUser
// always applies a filter. The panel therefore shows no account until the page names a user.
AccountsPanel::AccountsPanel(Database& db, InactiveAccounts& marks, UserInteraction& ui,
                             const Formats& formats, const Clock& clock, Options& options,
                             QWidget* parent)
    : QGroupBox(QStringLiteral("Счета пользователя: "), parent),
      db_(db),
      marks_(marks),
      ui_(ui),
      formats_(formats),
      clock_(clock),
      options_(options),
      view_(db.tbCounts()) {
    setObjectName(QStringLiteral("gbCounts"));
    Table& counts = db.tbCounts();
    const QChar sep = formats.decSep();
    std::vector<GridColumn> cols;
    cols.push_back({QStringLiteral("Название"),
                    [&counts](Row r) { return counts.text(r, F::Counts::Name); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    220,
                    [this](Row r, const QString& t) { return setAccountName(db_, ui_, r, t); },
                    {},
                    {}});
    cols.push_back({QStringLiteral("Ед.изм."),
                    [&counts](Row r) { return counts.text(r, F::Counts::Long); },
                    Qt::AlignLeft | Qt::AlignVCenter,
                    80,
                    [this](Row r, const QString& t) { return setAccountUnit(db_, ui_, r, t); },
                    {},
                    {}});
    // A row with no stored sum shows an empty cell. An edit is parsed with `formats_` inside
    // setAccountBalance.
    cols.push_back(
        {QStringLiteral("Остаток"),
         [&counts, sep](Row r) {
             auto m = counts.moneyValue(r, F::Counts::Sum);
             return m ? m->toString(sep) : QString();
         },
         Qt::AlignRight | Qt::AlignVCenter,
         120,
         [this](Row r, const QString& t) { return setAccountBalance(db_, ui_, formats_, r, t); },
         {},
         {}});
    model_ = new TableModel(view_, std::move(cols), this);
    // Same look as makeAccountGrid: the default account is bold and a code marked in `marks_` is
    // silver.
    model_->setRowStyle([this, &counts](Row r, int) {
        RowStyle st;
        st.bold = counts.boolean(r, F::Counts::Main);
        const auto code = counts.intValue(r, F::Counts::Code);
        if (code && marks_.inactive(*code)) st.foreground = kSilver;
        return st;
    });
    // The silver rows come from `marks_`, not from tbCounts. A change of the marks alone therefore
    // needs the model refreshed to repaint them.
    connect(&marks_, &InactiveAccounts::changed, model_, &TableModel::refresh);

    grid_ = new DataGrid(QStringLiteral("grdCounts"), this);
    grid_->bind(model_);
    grid_->setEditable(true);
    QPalette pal = grid_->palette();  // the selected cell is drawn black on white
    pal.setColor(QPalette::Highlight, Qt::white);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    grid_->setPalette(pal);
    grid_->setMinimumHeight(60);
    connect(grid_, &DataGrid::titleClicked, this, [this](int col, const QString&) {
        // Title columns 0, 1 and 2 map to these orders, and any other column is ignored. For
        // example, clicking "Остаток" sorts "Sum_DESC", so the largest balance comes first.
        static const char* orders[] = {"Name", "Long", "Sum_DESC"};
        if (col >= 0 && col < 3) sortBy(QString::fromLatin1(orders[col]));
    });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("pumCounts"));
    QMenu* sortMenu = menu_->addMenu(QStringLiteral("Сортировать"));
    const std::pair<const char*, const char16_t*> items[] = {
        {"mnC_Name", u"По названию"},
        {"mnC_ed", u"По единице измерения"},
        {"mnC_sum", u"По остатку (по возрастанию)"},
        {"mnC_sum_desc", u"По остатку (по убыванию)"},
        {"mnC_code", u"По порядку создания"}};
    // Parallel to `items` by index: the i-th menu entry sorts by the i-th order. Both arrays hold
    // five entries, matching the loop bound.
    const char* orders[] = {"Name", "Long", "Sum", "Sum_DESC", "Code"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = sortMenu->addAction(QString::fromUtf16(items[i].second));
        a->setObjectName(QLatin1String(items[i].first));
        const QString order = QString::fromLatin1(orders[i]);
        // `order` is captured by value, so each action keeps its own order name after the loop
        // ends.
        connect(a, &QAction::triggered, this, [this, order] { sortBy(order); });
    }
    QAction* history = menu_->addAction(QStringLiteral("История переводов"));
    history->setObjectName(QStringLiteral("mnCountHistory"));
    connect(history, &QAction::triggered, this,
            [this] { run([&] { ui_.run(TransferHistoryRequest{}); }); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is treated as relative to the grid's viewport and mapped to screen coordinates,
    // where popup expects it.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->popup(grid_->viewport()->mapToGlobal(p)); });

    navigator_ = new DBNavigator(
        QStringLiteral("DBNavigator5"), view_, grid_,
        {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last,
         DBNavigator::Insert, DBNavigator::Delete, DBNavigator::Post, DBNavigator::Cancel},
        this);
    // Adding needs a chosen user, because the new account belongs to `*user_`. The returned code
    // becomes the current account, so the new row is selected.
    navigator_->onButton(DBNavigator::Insert, [this] {
        if (!user_) {
            ui_.message(QStringLiteral("Сначала выберите пользователя."),
                        QStringLiteral("Информация"), MessageKind::Information);
            return;
        }
        view_.setCurrentCode(addAccount(db_, *user_));
    });
    navigator_->onButton(DBNavigator::Delete, [this] {
        // Delete does nothing without a current account. Otherwise it passes the code, with
        // `marks_`, to deleteAccount.
        if (auto code = view_.currentCode()) deleteAccount(db_, marks_, ui_, *code);
    });
    auto* find = new QToolButton(this);
    find->setObjectName(QStringLiteral("SpeedButton10"));
    find->setText(QStringLiteral("Поиск"));
    setHint(find, QStringLiteral("Поиск|Найти счет по первым буквам названия"));
    connect(find, &QToolButton::clicked, this, [this] {
        run([&] {
            // Only the rows the view shows, that is the current user's accounts, are searched. A
            // nullopt result leaves the current account where it was.
            if (auto code = findAccount(db_.tbCounts(), ui_, view_.rows()))
                view_.setCurrentCode(*code);
        });
    });
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("SpeedButton11"));
    refresh->setText(QStringLiteral("<->"));
    setHint(refresh, QStringLiteral("Обновить|Сохранить счета и обновить список"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        run([&] {
            // After saving and reloading, the current row is moved to the first and then to the
            // last shown account.
            refreshAccounts(db_);
            view_.first();
            view_.last();
        });
    });

    auto* countOff = new QToolButton(this);
    countOff->setObjectName(QStringLiteral("sbCountOff"));
    countOff->setText(QStringLiteral("Перевод"));
    setHint(countOff, QStringLiteral("Перевод между счетами|Перевести деньги с одного счета на "
                                     "другой, в том числе другого пользователя и в другой валюте"));
    connect(countOff, &QToolButton::clicked, this,
            [this] { run([&] { transferBetweenAccounts(db_, ui_, formats_, clock_); }); });

    main_ = new QCheckBox(QStringLiteral("Счет по умолчанию"), this);
    main_->setObjectName(QStringLiteral("cbMain"));
    setHint(main_, QStringLiteral("Счет по умолчанию|Этот счет предлагается первым в окнах ввода"));
    // showCurrent runs even when the write fails, so the checkbox goes back to the value the table
    // holds.
    connect(main_, &QCheckBox::clicked, this, [this](bool on) {
        guarded(
            [&] {
                if (auto code = view_.currentCode()) setDefaultAccount(db_, *code, on);
            },
            this);
        showCurrent();
    });
    inactive_ = new QCheckBox(QStringLiteral("Счет не активен"), this);
    inactive_->setObjectName(QStringLiteral("cbNotActive"));
    setHint(inactive_,
            QStringLiteral("Неактивный счет|Неактивный счет не показывается в окнах ввода "
                           "расходов и доходов, но сохраняет всю историю"));
    // Unlike the default mark, this passes the row, not the code. showCurrent again resets the box
    // from `marks_` afterwards.
    connect(inactive_, &QCheckBox::clicked, this, [this](bool on) {
        guarded(
            [&] {
                if (auto r = view_.currentRow()) setAccountInactive(db_, marks_, *r, on);
            },
            this);
        showCurrent();
    });
    kurs_ = new QLineEdit(this);
    kurs_->setObjectName(QStringLiteral("eKurs"));
    // Accepts digits with at most one '.' or ',' anywhere, and also an empty text. For example,
    // "25,5" passes while "2.5.1" is refused.
    kurs_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), kurs_));
    setHint(kurs_,
            QStringLiteral("Сколько рублей стоит данная валюта|Например для USD курс равен 25 "
                           "руб., для EURO = 30 руб. и т.п.)"));
    // Ignored while showCurrent is filling the controls, so nothing that happens during that
    // refresh writes a rate.
    connect(kurs_, &QLineEdit::editingFinished, this, [this] {
        if (showing_) return;
        guarded(
            [&] {
                auto r = view_.currentRow();
                if (!r) return;
                const auto now = db_.tbCounts().moneyValue(*r, F::Counts::Kurs);
                const QString shown = now ? now->toString(formats_.decSep()) : QString();
                // The rate is written only when the text differs from the stored rate in its
                // display form. For example, a stored 25 shows as "25", and leaving "25" unchanged
                // writes nothing. showCurrent then shows the stored value in that form.
                if (kurs_->text() != shown) setAccountRate(db_, ui_, formats_, *r, kurs_->text());
            },
            this);
        showCurrent();
    });
    auto* total = new QToolButton(this);
    total->setObjectName(QStringLiteral("SpeedButton12"));
    total->setText(QStringLiteral("<Расчет>"));
    setHint(total, QStringLiteral("Сумма по всем счетам пользователя|Сумма по всем счетам "
                                  "пользователя c учетом курса валюты (если есть)"));
    sumOst_ = new QLineEdit(this);
    sumOst_->setObjectName(QStringLiteral("eSumOst"));
    sumOst_->setReadOnly(true);
    setHint(sumOst_, QStringLiteral("Сумма по всем счетам пользователя|Сумма по всем счетам "
                                    "пользователя c учетом курса валюты (если есть)"));
    connect(total, &QToolButton::clicked, this, [this] {
        guarded(
            [&] {
                // The total covers only `view_.rows()`, the chosen user's accounts, converted by
                // convertedTotal. It is written with the user's decimal separator.
                sumOst_->setText(
                    convertedTotal(db_.tbCounts(), view_.rows()).toString(formats_.decSep()));
            },
            this);
    });

    auto* layout = new QVBoxLayout(this);
    top_ = new QHBoxLayout;
    top_->addWidget(navigator_);
    top_->addWidget(find);
    top_->addWidget(refresh);
    top_->addWidget(countOff);
    layout->addWidget(new ScrollingRow(top_, this));
    // The grid keeps its height ("grdCounts.Height") and the controls sit
    // below it; the divider lets the person give the grid another height.
    auto* belowBox = new QWidget(this);
    auto* belowColumn = new QVBoxLayout(belowBox);
    belowColumn->setContentsMargins(0, 0, 0, 0);
    auto* below = new QGridLayout;
    below->addWidget(main_, 0, 0);
    below->addWidget(inactive_, 0, 1);
    below->addWidget(new QLabel(QStringLiteral("Курс:"), belowBox), 1, 0, Qt::AlignRight);
    rateRow_ = new QHBoxLayout;
    rateRow_->setContentsMargins(0, 0, 0, 0);
    rateRow_->addWidget(kurs_, 1);
    below->addLayout(rateRow_, 1, 1);
    below->addWidget(total, 2, 0, Qt::AlignRight);
    below->addWidget(sumOst_, 2, 1);
    belowColumn->addLayout(below);
    belowColumn->addStretch(1);
    // Stretch 0 for the grid and 1 for the controls below: when the window grows, the extra height
    // goes below, so the grid keeps its height. Neither pane can be collapsed.
    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName(QStringLiteral("splCounts"));
    split_->setChildrenCollapsible(false);
    split_->addWidget(grid_);
    split_->addWidget(belowBox);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    layout->addWidget(split_, 1);
    // Each drag of the divider stores the grid's new height in the options.
    connect(split_, &QSplitter::splitterMoved, this,
            [this](int, int) { options_.grdCountsHeight = grid_->height(); });

    // A new current account, an edited row or a changed set of shown rows all refresh the marks
    // and the rate.
    connect(&view_, &TableView::currentChanged, this, [this](int) { showCurrent(); });
    connect(&view_, &TableView::rowChanged, this, [this](int) { showCurrent(); });
    connect(&view_, &TableView::shownChanged, this, [this] { showCurrent(); });
    showUser(std::nullopt);
    applyGridHeight();
    showCurrent();
}

// Appends after the navigator and the three buttons the constructor added to `top_`.
void AccountsPanel::addButton(QWidget* b) {
    top_->addWidget(b);
}

// `kurs_` sits in `rateRow_` with stretch 1, so a widget added here takes its own width at the
// right of the rate.
void AccountsPanel::addBesideRate(QWidget* w) {
    rateRow_->addWidget(w);
}

void AccountsPanel::run(const std::function<void()>& step) {
    guarded(step, this);
}

// When the view already shows this user, nothing is redone: the current account and the total stay
// as they are.
void AccountsPanel::showUser(std::optional<int32_t> userCode) {
    if (filtered_ && user_ == userCode) return;
    user_ = userCode;
    filtered_ = true;
    // Codes start at 1: no user shows no account.
    view_.setFilter(
        allOf({fieldIs(db_.tbCounts().schema(), F::Counts::User, Value(userCode.value_or(0)))}));
    // The total belongs to the previous user, so it is cleared rather than recalculated.
    sumOst_->clear();
}

void AccountsPanel::applyGridHeight() {
    // A stored height of 0 or less means 350. The total is at least `wanted` plus the handle plus
    // 1, so the lower pane gets at least one pixel. For example, with a splitter 300 high, a
    // handle of 5 and `wanted` 350: total 356, sizes {350, 1}.
    const int wanted = options_.grdCountsHeight > 0 ? options_.grdCountsHeight : 350;
    const int total = std::max(split_->height(), wanted + split_->handleWidth() + 1);
    split_->setSizes({wanted, total - wanted - split_->handleWidth()});
}

// `showing_` brackets the whole refresh so the rate field's editingFinished handler writes nothing
// meanwhile. Without a current row, all three controls are disabled and emptied.
void AccountsPanel::showCurrent() {
    showing_ = true;
    Table& c = db_.tbCounts();
    auto r = view_.currentRow();
    main_->setEnabled(r.has_value());
    inactive_->setEnabled(r.has_value());
    kurs_->setEnabled(r.has_value());
    if (r) {
        main_->setChecked(c.boolean(*r, F::Counts::Main));
        const auto code = c.intValue(*r, F::Counts::Code);
        inactive_->setChecked(code && marks_.inactive(*code));
        const auto k = c.moneyValue(*r, F::Counts::Kurs);
        // The rate is not replaced while the field has the focus, so a refresh during typing does
        // not overwrite the person's input.
        if (!kurs_->hasFocus()) kurs_->setText(k ? k->toString(formats_.decSep()) : QString());
    } else {
        main_->setChecked(false);
        inactive_->setChecked(false);
        kurs_->clear();
    }
    showing_ = false;
}

void AccountsPanel::sortBy(const QString& order) {
    // Sorting goes through run, which handles a failure through guarded, so restoreOverrideCursor
    // follows the setOverrideCursor call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    run([&] { view_.setSortName(order); });
    QApplication::restoreOverrideCursor();
}

}  // namespace velmara
