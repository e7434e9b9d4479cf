// SPDX-License-Identifier: GPL-3.0-or-later
#include "planning/ui/plan_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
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
#include "settings/ini_file.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "store/ui/table_model.h"

namespace velmara {

namespace {

// Colours of the fact and difference totals: green when the month goes better than planned, red
// otherwise.
const QColor kBetter(0x00, 0x80, 0x00);     // #008000
const QColor kWorse(0xFF, 0x00, 0x00);      // #FF0000
// Backgrounds of the "Разница" cells: light green for zero or more, light red below zero.
const QColor kItogPlus(0x91, 0xFF, 0xC8);   // #91FFC8
const QColor kItogMinus(0xFF, 0xC6, 0xC6);  // #FFC6C6
// The "Разница" column's place among the five grid columns.
constexpr int kItogColumn = 3;

// The category cell is chosen from a drop-down list of the names of the
// categories (or income sources), in Code order.
class CategoryDelegate : public QStyledItemDelegate {
  public:
    // Holds only a reference to the category table; the Table must outlive the delegate.
    CategoryDelegate(const Table& categories, QObject* parent)
        : QStyledItemDelegate(parent), cats_(categories) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The list is rebuilt each time an editor opens, so categories added meanwhile appear.
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbPlanCategory"));
        std::vector<std::pair<int32_t, QString>> names;
        for (Row r : cats_.allRows()) {
            if (auto c = cats_.intValue(r, 0)) names.emplace_back(*c, cats_.text(r, 1));
        }
        // Sorting the (code, name) pairs orders by code first, giving Code order.
        std::sort(names.begin(), names.end());
        for (const auto& n : names)
            box->addItem(n.second);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A cell whose name is not in the list opens with no item selected.
        box->setCurrentIndex(box->findText(index.data(Qt::DisplayRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // With nothing selected the cell is left as it was; otherwise the name goes to the
        // column's setText, which resolves it to a code with setPlanCategory.
        if (box->currentIndex() < 0) return;
        model->setData(index, box->currentText(), Qt::EditRole);
    }

  private:
    const Table& cats_;
};

// The plan grid's model: the "Разница" cell is painted by its sign, black
// text on light green (not below zero) or light red.
class PlanModel : public TableModel {
  public:
    using TableModel::TableModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // The row check keeps rowAt within the view when the model is asked about a row past its
        // end.
        if (index.isValid() && index.column() == kItogColumn && index.row() < view().count()) {
            if (role == Qt::BackgroundRole) {
                // The colour follows the stored Itog, compared with a zero Money; every other
                // column and role falls through to TableModel.
                return table().money(view().rowAt(index.row()), F::Plan::Itog) >= Money()
                           ? kItogPlus
                           : kItogMinus;
            }
            if (role == Qt::ForegroundRole) return QColor(Qt::black);
        }
        return TableModel::data(index, role);
    }
};

// The plan's hints are read whole: the caption and its explanation both go
// into the tooltip (the status panel shows the explanation as elsewhere).
void setWholeHint(QWidget* w, const QString& hint) {
    // setHint keeps the usual handling; only the tooltip is replaced below.
    setHint(w, hint);
    // A hint without '|' keeps whatever setHint set.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0) return;
    const QString shortPart = hint.left(bar).trimmed();
    const QString longPart = hint.mid(bar + 1).trimmed();
    // Example: "Обновить|Пересчитать фактические расходы и доходы" gives the tooltip "Обновить:
    // Пересчитать фактические расходы и доходы"; when one part is empty or both are equal, the
    // tooltip is just the non-empty part.
    if (shortPart.isEmpty() || longPart.isEmpty() || shortPart == longPart)
        w->setToolTip(shortPart.isEmpty() ? longPart : shortPart);
    else
        w->setToolTip(shortPart + QStringLiteral(": ") + longPart);
}

QToolButton* toolButton(const QString& name, const QString& text, const QString& hint,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    // An empty name leaves the object name unset.
    if (!name.isEmpty()) b->setObjectName(name);
    b->setText(text);
    setWholeHint(b, hint);
    return b;
}

QLabel* totalLabel(const QString& name, const QString& hint, QWidget* parent) {
    // Totals start at "0" until PreparePlanSumm paints them.
    auto* l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(name);
    setWholeHint(l, hint);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void paintTotal(QLabel* l, int64_t value, std::optional<bool> better) {
    l->setText(QString::number(value));
    // Without `better` the text changes but the colour is left untouched, which keeps the "План"
    // total in its default colour.
    if (!better) return;
    l->setStyleSheet(QStringLiteral("color: %1;").arg((*better ? kBetter : kWorse).name()));
}

struct HalfTexts {
    // Joined into object names such as "sbRashPlanAdd" and "DBNavigatorPlanDohod".
    const char* name;  // suffix of the names: "Rash" / "Dohod"
    QString categoryTitle, planTitle, factTitle;
    QString planHint, factHint, diffHint;
    QString addHint, fillHint, refreshHint, deleteAll;
};

HalfTexts textsOf(PlanKind kind) {
    if (kind == PlanKind::Expense) {
        return {"Rash",
                QStringLiteral("Категория расхода"),
                QStringLiteral("Расход (план)"),
                QStringLiteral("Расход (факт)"),
                QStringLiteral("Сумма всех запланированных расходов"),
                QStringLiteral("Сумма всех фактических расходов"),
                QStringLiteral("План минус факт (экономия по плану)"),
                QStringLiteral("Добавить статью расхода"),
                QStringLiteral("Добавить в таблицу все категории расходов"),
                QStringLiteral("Пересчитать фактические расходы"),
                QStringLiteral("Удалить весь план по расходам на месяц")};
    }
    return {"Dohod",
            QStringLiteral("Категория дохода"),
            QStringLiteral("Доход (план)"),
            QStringLiteral("Доход (факт)"),
            QStringLiteral("Общая сумма запланированного дохода "),
            QStringLiteral("Сколько удалось заработать по факту"),
            QStringLiteral("Факт минус план (насколько реальные доходы больше ожидаемых)"),
            QStringLiteral("Добавить статью дохода"),
            QStringLiteral("Добавить в таблицу все категории доходов"),
            QStringLiteral("Пересчитать фактические доходы"),
            QStringLiteral("Удалить весь план по доходам на месяц")};
}

}  // namespace

ArrowSpinBox::ArrowSpinBox(const QString& objectName, int min, int max, QWidget* parent)
    : QSpinBox(parent) {
    setObjectName(objectName);
    setRange(min, max);
    // The value cannot be typed in; it changes through the spin box's own stepping.
    lineEdit()->setReadOnly(true);
}

PlanPage::PlanPage(const PageServices& s, QWidget* parent)
    : Page(QStringLiteral("tsPlan"), parent),
      db_(s.db),
      ui_(s.ui),
      formats_(s.formats),
      layout_(s.layout),
      rash_(PlanKind::Expense, s.db.tbRashPlan()),
      dohod_(PlanKind::Income, s.db.tbDohodPlan()) {
    // The page opens on the current year and month from the injected clock.
    const QDate today = s.clock.today();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Год:"), this));
    seYear_ = new ArrowSpinBox(QStringLiteral("seYearPlan"), 1800, 2099, this);
    seYear_->setValue(today.year());
    bar->addWidget(seYear_);
    bar->addWidget(new QLabel(QStringLiteral("Месяц:"), this));
    seMonth_ = new ArrowSpinBox(QStringLiteral("seMonthPlan"), 1, 12, this);
    seMonth_->setValue(today.month());
    bar->addWidget(seMonth_);
    auto* update =
        toolButton(QStringLiteral("sbPlanFactUpdate"), QStringLiteral("Обновить"),
                   QStringLiteral("Обновить|Пересчитать фактические расходы и доходы"), this);
    connect(update, &QToolButton::clicked, this, [this] { recalc(); });
    bar->addWidget(update);
    bar->addStretch(1);
    bar->addWidget(helpButton(QStringLiteral("SpeedButton51"), help::Plan, s.runHelp, this));
    layout->addLayout(bar);

    auto* banner = new QLabel(QStringLiteral(" Планирование расходов и доходов"), this);
    banner->setObjectName(QStringLiteral("lPlanBanner"));
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSize(bf.pointSize() + 2);
    banner->setFont(bf);
    layout->addWidget(banner);

    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName(QStringLiteral("splPlan"));
    split_->setChildrenCollapsible(false);
    split_->addWidget(buildHalf(rash_));
    split_->addWidget(buildHalf(dohod_));
    layout->addWidget(split_, 1);
    // The height of the expense pane is stored in the layout each time the divider moves.
    connect(split_, &QSplitter::splitterMoved, this, [this] {
        if (layout_) layout_->pPlanRashHeight = split_->sizes().value(0);
    });

    // A month change also rewrites the captions, which name the month.
    connect(seMonth_, &QSpinBox::valueChanged, this, [this](int) {
        SetPlanMonth();
        if (active_) PreparePlanSumm();
    });
    // A year change keeps the captions, since they name only the month; the filter still changes.
    connect(seYear_, &QSpinBox::valueChanged, this, [this](int) {
        SetPlanMonth(false);
        if (active_) PreparePlanSumm();
    });
    // The totals under the grids follow every committed change of the plan
    // (a typed sum, "Принять", a deleted row).
    connect(&db_, &Database::committed, this, [this] {
        if (active_) PreparePlanSumm();
    });
    // The views are filtered to the current month before the page is first shown.
    SetPlanMonth();
}

QWidget* PlanPage::buildHalf(Half& h) {
    const HalfTexts t = textsOf(h.kind);
    const QString n = QLatin1String(t.name);
    const bool expense = h.kind == PlanKind::Expense;
    auto* panel = new QWidget(this);
    panel->setObjectName(expense ? QStringLiteral("pPlanRash") : QStringLiteral("pPlanDohod"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);

    h.info = new QLabel(panel);
    h.info->setObjectName(expense ? QStringLiteral("pPlanInfoRash")
                                  : QStringLiteral("pPlanInfoDohod"));
    QFont f = h.info->font();
    f.setBold(true);
    h.info->setFont(f);
    v->addWidget(h.info);

    // The Table belongs to the database; the column lambdas below capture it by reference.
    Table& plan = h.view.table();
    const Table& cats = db_.table(planCategoryTable(h.kind));
    const PlanKind kind = h.kind;
    auto money = [this, &plan](Row r, int field) {
        auto m = plan.moneyValue(r, field);
        return m ? formats_.formatMoney(*m) : QString();
    };
    std::vector<GridColumn> cols;
    // The category is shown by looking up its name, and typed or chosen text goes back through
    // setPlanCategory.
    GridColumn cat = GridColumn::shown(
        t.categoryTitle,
        [this, kind](Row r) { return db_.lookupText(planTable(kind), L::Plan::_cat, r); }, 260);
    cat.setText = [this, kind](Row r, const QString& s) {
        return setPlanCategory(db_, ui_, kind, r, s);
    };
    cols.push_back(std::move(cat));
    GridColumn sum = GridColumn::shown(
        t.planTitle, [money](Row r) { return money(r, F::Plan::SummPlan); }, 119,
        Qt::AlignRight | Qt::AlignVCenter);
    // The decimal separator is read from formats_ at each edit, not once at build time.
    sum.setText = [this, kind](Row r, const QString& s) {
        return setPlanSum(db_, ui_, kind, r, s, formats_.decSep());
    };
    cols.push_back(std::move(sum));
    // The fact and difference columns have no setText, so they are not editable.
    cols.push_back(GridColumn::shown(
        t.factTitle, [money](Row r) { return money(r, F::Plan::SummFact); }, 119,
        Qt::AlignRight | Qt::AlignVCenter));
    cols.push_back(GridColumn::shown(
        QStringLiteral("Разница"), [money](Row r) { return money(r, F::Plan::Itog); }, 90,
        Qt::AlignRight | Qt::AlignVCenter));
    GridColumn info = GridColumn::shown(
        QStringLiteral("Примечание"), [&plan](Row r) { return plan.text(r, F::Plan::Info); }, 200);
    info.setText = [this, kind](Row r, const QString& s) {
        return setPlanInfo(db_, ui_, kind, r, s);
    };
    cols.push_back(std::move(info));
    // The model reads the half's view; the columns are moved into it, so `cols` is spent here.
    auto* model = new PlanModel(h.view, std::move(cols), this);
    h.grid = new DataGrid(expense ? QStringLiteral("grdPlanRash") : QStringLiteral("grdDohodPlan"),
                          panel);
    h.grid->bind(model);
    h.grid->setEditable(true);
    h.grid->setTabWalksCells(true);
    // The grid owns the delegate; only column 0 gets the drop-down list.
    h.grid->setItemDelegateForColumn(0, new CategoryDelegate(cats, h.grid));
    // The lambdas keep a pointer to the half; rash_ and dohod_ are members, so it stays valid as
    // long as the page.
    Half* hp = &h;
    connect(h.grid, &DataGrid::titleClicked, this,
            [this, hp](int column, const QString&) { sortBy(*hp, column); });
    // Widths of columns 0..4 are written into the layout as they change; applyLayout shields its
    // own setColumnWidth calls from this.
    connect(h.grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this, expense](int column, int, int width) {
                if (!layout_ || column < 0 || column > 4) return;
                auto& widths = expense ? layout_->grdPlanRashColumns : layout_->grdDohodPlanColumns;
                widths[static_cast<size_t>(column)] = width;
            });

    h.menu = new QMenu(this);
    h.menu->setObjectName(expense ? QStringLiteral("pumPlanRash") : QStringLiteral("pumPlanDohod"));
    QAction* all = h.menu->addAction(t.deleteAll);
    all->setObjectName(expense ? QStringLiteral("mnPlanRashDeleteAll")
                               : QStringLiteral("mnPlanDohodDeleteAll"));
    // Any open edit is closed with false before the month is deleted.
    connect(all, &QAction::triggered, this, [this, hp] {
        hp->grid->finishEditing(false);
        guarded([&] { deleteMonthPlan(db_, ui_, hp->kind, year(), month()); }, this);
    });
    h.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops up where the grid was right-clicked, mapped from viewport coordinates.
    connect(h.grid, &QWidget::customContextMenuRequested, this,
            [hp](const QPoint& p) { hp->menu->popup(hp->grid->viewport()->mapToGlobal(p)); });

    auto* top = new QHBoxLayout;
    auto* nav = new DBNavigator(QStringLiteral("DBNavigatorPlan") + n, h.view, h.grid,
                                {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next,
                                 DBNavigator::Last, DBNavigator::Post},
                                panel);
    top->addWidget(nav);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("План:"), panel));
    h.plan = totalLabel(expense ? QStringLiteral("pPPlan") : QStringLiteral("pPPlan2"),
                        QStringLiteral("План|") + t.planHint, panel);
    top->addWidget(h.plan);
    top->addWidget(new QLabel(QStringLiteral("    Факт:"), panel));
    h.fact = totalLabel(expense ? QStringLiteral("pPFact") : QStringLiteral("pPFact2"),
                        QStringLiteral("Факт|") + t.factHint, panel);
    top->addWidget(h.fact);
    top->addWidget(new QLabel(QStringLiteral("    Разница:"), panel));
    h.razn = totalLabel(expense ? QStringLiteral("pPRazn") : QStringLiteral("pPRazn2"),
                        QStringLiteral("Разница|") + t.diffHint, panel);
    top->addWidget(h.razn);
    top->addStretch(1);
    v->addLayout(top);
    v->addWidget(h.grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* add =
        toolButton(QStringLiteral("sb") + n + QStringLiteral("PlanAdd"), QStringLiteral("Добавить"),
                   QStringLiteral("Добавить|") + t.addHint, panel);
    // The open edit is closed with true first, so a typed value is written before the new row is
    // added.
    connect(add, &QToolButton::clicked, this, [this, hp] {
        hp->grid->finishEditing(true);
        guarded(
            [&] {
                // When no row could be made the cursor stays where it was.
                if (auto code = addPlanRow(db_, hp->kind, year(), month()))
                    hp->view.setCurrentCode(*code);
            },
            this);
    });
    auto* del = toolButton(QStringLiteral("sb") + n + QStringLiteral("PlanDelete"),
                           QStringLiteral("Удалить"),
                           QStringLiteral("Удалить|Удалить текущую запись"), panel);
    connect(del, &QToolButton::clicked, this, [this, hp] {
        hp->grid->finishEditing(false);
        guarded([&] { deletePlanRow(db_, ui_, hp->kind, hp->view.currentCode()); }, this);
    });
    auto* done =
        toolButton(QStringLiteral("sb") + n + QStringLiteral("PlanDone"), QStringLiteral("Принять"),
                   QStringLiteral("Принять|Принять изменения (сохранить)"), panel);
    connect(done, &QToolButton::clicked, this, [hp] { hp->grid->finishEditing(true); });
    auto* prev = toolButton(QStringLiteral("sbPlan") + n + QStringLiteral("Update"),
                            QStringLiteral("Прошлый мес."),
                            QStringLiteral("Прошлый мес.|Добавить план из прошлого месяца"), panel);
    // After the copy, the filter is set again so the grid shows the new rows, and the totals are
    // repainted even while the page is not active.
    connect(prev, &QToolButton::clicked, this, [this, hp] {
        hp->grid->finishEditing(true);
        guarded([&] { copyPreviousMonth(db_, ui_, hp->kind, year(), month()); }, this);
        SetPlanMonth();
        PreparePlanSumm();
    });
    auto* fill = toolButton(QStringLiteral("sbPlan") + n + QStringLiteral("All"),
                            QStringLiteral("Заполнить все"),
                            QStringLiteral("Заполнить все|") + t.fillHint, panel);
    // fillAllCategories recalculates by itself, so only the totals need repainting here.
    connect(fill, &QToolButton::clicked, this, [this, hp] {
        hp->grid->finishEditing(true);
        guarded([&] { fillAllCategories(db_, ui_, hp->kind, year(), month()); }, this);
        PreparePlanSumm();
    });
    auto* refresh =
        toolButton(QStringLiteral("sbPlan") + n + QStringLiteral("Refresh"),
                   QStringLiteral("Обновить"), QStringLiteral("Обновить|") + t.refreshHint, panel);
    connect(refresh, &QToolButton::clicked, this, [this] { recalc(); });
    for (QToolButton* b : {add, del, done, prev, fill, refresh})
        buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);
    return panel;
}

int PlanPage::year() const {
    return seYear_->value();
}

int PlanPage::month() const {
    return seMonth_->value();
}

void PlanPage::started() {
    applyLayout();
}

void PlanPage::applyLayout() {
    if (!layout_) return;
    // Each setColumnWidth fires sectionResized, whose handler writes into *layout_; the widths are
    // read from this copy so those writes don't change what is still to be applied.
    const IniLayout copy = *layout_;  // applying widths reports them back
    for (int i = 0; i < 5; ++i) {
        rash_.grid->setColumnWidth(i, copy.grdPlanRashColumns[static_cast<size_t>(i)]);
        dohod_.grid->setColumnWidth(i, copy.grdDohodPlanColumns[static_cast<size_t>(i)]);
    }
    // Only the sort orders may differ from the copy; writing `applied` back at the end also undoes
    // the widths reported during the loop.
    IniLayout applied = copy;
    for (auto [h, order] :
         {std::pair<Half*, QString&>{&rash_, applied.tbRashPlanIndexFieldNames},
          std::pair<Half*, QString&>{&dohod_, applied.tbDohodPlanIndexFieldNames}}) {
        // An order the file names wrongly leaves the plan in Code order.
        try {
            // An order the view rejects is replaced by Code in the view and in the stored layout.
            h->view.setSortName(order);
        } catch (const std::exception&) {
            h->view.setSortName(QStringLiteral("Code"));
            order = QStringLiteral("Code");
        }
    }
    *layout_ = applied;
}

void PlanPage::showEvent(QShowEvent* e) {
    Page::showEvent(e);
    // The stored height is applied once, on the first show with a layout, when the splitter has
    // its real height.
    if (heightApplied_ || !layout_) return;
    heightApplied_ = true;
    // Each pane is kept at least 50 high. Example: stored 30, splitter 600, handle 5 gives sizes
    // 50 and 545, and 50 is stored back.
    const int wanted = std::max(layout_->pPlanRashHeight, 50);
    split_->setSizes({wanted, std::max(split_->height() - wanted - split_->handleWidth(), 50)});
    layout_->pPlanRashHeight = wanted;
}

void PlanPage::SetPlanMonth(bool withMonthText) {
    for (Half* h : {&rash_, &dohod_}) {
        // Both views are filtered to the selected month.
        h->view.setFilter(planMonthFilter(year(), month()), true);
        // Without the month text, a caption is still filled while it is empty.
        if (withMonthText || h->info->text().isEmpty())
            h->info->setText(planMonthText(h->kind, month()));
    }
}

void PlanPage::recalc() {
    // Open edits in both grids are written first, so the fact is computed from what was typed.
    rash_.grid->finishEditing(true);
    dohod_.grid->finishEditing(true);
    bool done = false;
    // done is set only when CalcPlanFact returns; a failed duplicate check or a failure inside
    // guarded leaves the totals as they were.
    guarded([&] { done = CalcPlanFact(db_, ui_, year(), month()); }, this);
    if (done) PreparePlanSumm();
}

void PlanPage::PreparePlanSumm() {
    guarded(
        [&] {
            for (Half* h : {&rash_, &dohod_}) {
                // Qualified with velmara:: because the member of the same name would otherwise be
                // found.
                const PlanTotals t = velmara::PreparePlanSumm(db_, h->kind, year(), month());
                // The plan total gets no colour; fact and difference share the colour of `better`.
                paintTotal(h->plan, t.plan, std::nullopt);
                paintTotal(h->fact, t.fact, t.better);
                paintTotal(h->razn, t.difference, t.better);
            }
        },
        this);
}

void PlanPage::sortBy(Half& h, int column) {
    const QString field = planSortField(column);
    if (field.isEmpty()) return;
    // The wait cursor is restored after guarded whether or not the sort succeeded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    guarded([&] { h.view.setSortName(field); }, this);
    QApplication::restoreOverrideCursor();
    // The chosen field is kept in the layout so applyLayout restores it next time.
    if (!layout_) return;
    (h.kind == PlanKind::Expense ? layout_->tbRashPlanIndexFieldNames
                                 : layout_->tbDohodPlanIndexFieldNames) = field;
}

void PlanPage::entered() {
    // active_ is set first, so totals follow month changes and commits while the page is shown.
    active_ = true;
    SetPlanMonth();
    // Entering the page recalculates the facts of the shown month and repaints the totals.
    recalc();
}

bool PlanPage::left() {
    // Open edits are written before leaving; returning true never holds the user on this page.
    rash_.grid->finishEditing(true);
    dohod_.grid->finishEditing(true);
    active_ = false;
    return true;
}

}  // namespace velmara
