// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Планирование" (tsPlan): the month's expense plan by category and
// income plan by income source, each against the recorded facts, with their
// totals drawn green when the month goes better than planned and red
// otherwise.
//
// The page owns one view of each plan table, filtered to the month chosen in
// seYearPlan / seMonthPlan (today's month at every start; they change only
// by their arrows). The facts are recomputed when the page is shown and on
// the "Обновить", "Заполнить все" and "Прошлый мес." buttons, never by
// themselves. The panel height, the column widths and the orders are kept in
// the layout file (IniLayout), which the page updates as the person changes
// them.
#pragma once

#include <QSpinBox>

#include <array>

#include "common/ui/page.h"
#include "common/ui/page_services.h"
#include "planning/plan.h"
#include "store/table_view.h"

class QLabel;
class QMenu;
class QSplitter;

namespace velmara {

class DataGrid;

// A month or year chooser that changes only by its arrows (typed keys are
// refused).
class ArrowSpinBox : public QSpinBox {
    Q_OBJECT

  public:
    ArrowSpinBox(const QString& objectName, int min, int max, QWidget* parent = nullptr);
};

class PlanPage : public Page {
    Q_OBJECT

  public:
    explicit PlanPage(const PageServices& s, QWidget* parent = nullptr);
    void entered() override;
    bool left() override;
    void started() override;

    int year() const;
    int month() const;
    TableView& plan(PlanKind kind) { return half(kind).view; }

  protected:
    // The first showing gives the expense half its stored height, now that
    // the page has its own.
    void showEvent(QShowEvent* e) override;

  private:
    struct Half {
        explicit Half(PlanKind k, Table& t) : kind(k), view(t) {}
        PlanKind kind;
        TableView view;
        DataGrid* grid = nullptr;
        QLabel* info = nullptr;
        QLabel* plan = nullptr;
        QLabel* fact = nullptr;
        QLabel* razn = nullptr;
        QMenu* menu = nullptr;
    };
    Half& half(PlanKind kind) { return kind == PlanKind::Expense ? rash_ : dohod_; }
    QWidget* buildHalf(Half& h);
    void applyLayout();
    // SetPlanMonth: both plans show the chosen month; the info lines name it.
    void SetPlanMonth(bool withMonthText = true);
    // The recalculation of both halves and the totals (the "Обновить" buttons).
    void recalc();
    void PreparePlanSumm();
    void sortBy(Half& h, int column);

    Database& db_;
    UserInteraction& ui_;
    const Formats& formats_;
    IniLayout* layout_;
    Half rash_;
    Half dohod_;
    ArrowSpinBox* seYear_ = nullptr;
    ArrowSpinBox* seMonth_ = nullptr;
    QSplitter* split_ = nullptr;
    bool active_ = false;  // the page is the one shown
    bool heightApplied_ = false;
};

}  // namespace velmara
