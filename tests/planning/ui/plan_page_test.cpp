// SPDX-License-Identifier: GPL-3.0-or-later
// The page "Планирование" in the real main window, worked through its
// named controls.
#include "planning/ui/plan_page.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/main_form.h"
#include "common/tips_request.h"
#include "settings/ini_file.h"
#include "store/ui/data_grid.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// The sample plan is for November 2025, and so are the sample records.
class PlanPageTest : public ::testing::Test {
  protected:
    // The world is dated 2025-11-20, the month of the sample plan. Any TipsRequest shown is
    // answered by an empty handler.
    PlanPageTest() : w(QDate(2025, 11, 20), false) {
        w.ui.onShown<TipsRequest>([] {}, true);
    }
    // isFRun is cleared before the window is built, and the "pl9" button switches the window to
    // the planning page.
    std::unique_ptr<TMainForm> open() {
        w.s().isFRun = false;
        auto f = std::make_unique<TMainForm>(w.s());
        test::child<QToolButton>(f.get(), "pl9")->click();
        return f;
    }
    int lines(TMainForm& f, const char* grid) {
        return test::child<DataGrid>(&f, grid)->model()->rowCount();
    }
    QString text(TMainForm& f, const char* label) { return test::child<QLabel>(&f, label)->text(); }
    void click(TMainForm& f, const char* button) { test::child<QToolButton>(&f, button)->click(); }
    test::TestWorld w;
};

// Showing the page recalculates November, so the fact label matches a fresh PreparePlanSumm. The
// difference label is green (#008000) when better is true and red otherwise.
TEST_F(PlanPageTest, ShowingThePageComputesTheMonthAgainstItsFacts) {
    auto f = open();
    EXPECT_EQ(f->LastPageName(), QStringLiteral("tsPlan"));
    EXPECT_EQ(lines(*f, "grdPlanRash"), 5);
    EXPECT_EQ(lines(*f, "grdDohodPlan"), 2);
    EXPECT_EQ(text(*f, "pPlanInfoRash"), QStringLiteral(" Расходы: план на ноябрь"));
    EXPECT_EQ(text(*f, "pPlanInfoDohod"), QStringLiteral(" Доходы: план на ноябрь"));
    const PlanTotals out = PreparePlanSumm(*w.db, PlanKind::Expense, 2025, 11);
    EXPECT_EQ(out.plan, 48000);
    EXPECT_GT(out.fact, 0);  // the sample's November expenses were counted
    EXPECT_EQ(text(*f, "pPPlan"), QStringLiteral("48000"));
    EXPECT_EQ(text(*f, "pPFact"), QString::number(out.fact));
    EXPECT_EQ(text(*f, "pPRazn"), QString::number(out.difference));
    EXPECT_TRUE(test::child<QLabel>(f.get(), "pPRazn")
                    ->styleSheet()
                    .contains(out.better ? QStringLiteral("#008000") : QStringLiteral("#ff0000")));
    EXPECT_EQ(text(*f, "pPPlan2"), QStringLiteral("165000"));

    // "Разница" is painted by its sign.
    auto* grid = test::child<DataGrid>(f.get(), "grdPlanRash");
    TableView& view = grid->tableModel()->view();
    // Column 3 of the grid shows Itog. A value of zero or more is painted green, and a negative
    // value pink.
    for (int i = 0; i < view.count(); ++i) {
        const bool plus = w.db->tbRashPlan().money(view.rowAt(i), F::Plan::Itog) >= Money();
        EXPECT_EQ(grid->model()->index(i, 3).data(Qt::BackgroundRole).value<QColor>(),
                  plus ? QColor(0x91, 0xFF, 0xC8) : QColor(0xFF, 0xC6, 0xC6));
    }
}

TEST_F(PlanPageTest, MonthsAreChosenByArrowsAndFilledOrCopied) {
    auto f = open();
    auto* month = test::child<QSpinBox>(f.get(), "seMonthPlan");
    auto* year = test::child<QSpinBox>(f.get(), "seYearPlan");
    QTest::keyClicks(year, QStringLiteral("1999"));
    EXPECT_EQ(year->value(), 2025);  // typed keys are refused

    // "Fill all" plans every live category; the second click finds none missing, so the row count
    // stays the same.
    click(*f, "sbPlanRashAll");
    EXPECT_EQ(lines(*f, "grdPlanRash"), w.db->tbCat().liveCount());
    click(*f, "sbPlanRashAll");
    EXPECT_EQ(lines(*f, "grdPlanRash"), w.db->tbCat().liveCount());

    month->stepBy(1);  // December: nothing planned yet
    EXPECT_EQ(text(*f, "pPlanInfoRash"), QStringLiteral(" Расходы: план на декабрь"));
    EXPECT_EQ(lines(*f, "grdPlanRash"), 0);
    EXPECT_EQ(text(*f, "pPPlan"), QStringLiteral("0"));
    // Copying November fills every category. Besides the 5 sample rows, the rest were added by
    // "fill all" with 1000 each, so the plan total is 48000 + 1000 × (count - 5).
    click(*f, "sbPlanRashUpdate");  // "Прошлый мес."
    EXPECT_EQ(lines(*f, "grdPlanRash"), w.db->tbCat().liveCount());
    EXPECT_EQ(text(*f, "pPPlan"), QString::number(48000 + 1000 * (w.db->tbCat().liveCount() - 5)));

    w.ui.answerYes();
    test::child<QAction>(f.get(), "mnPlanRashDeleteAll")->trigger();
    EXPECT_EQ(lines(*f, "grdPlanRash"), 0);
    EXPECT_EQ(w.ui.questionsAsked().back().text,
              QStringLiteral("Удалить весь план по расходам на месяц?"));

    // Eleven steps back from December is January 2025, whose previous month is December 2024; that
    // month has no plan, so the copy adds nothing and shows the message.
    month->stepBy(-11);  // January of the same year: its December is empty
    w.ui.clearRecords();
    click(*f, "sbPlanDohodUpdate");
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("В 12-м месяце план не обнаружен!")});
    EXPECT_EQ(lines(*f, "grdDohodPlan"), 0);
}

// Two new rows with no category count as duplicates, so only the expense list is reported.
// Deleting the current row after a yes leaves a single row, whose default plan gives the total of
// 1000.
TEST_F(PlanPageTest, TwoRowsOfOneCategoryStopTheRecalculation) {
    auto f = open();
    test::child<QSpinBox>(f.get(), "seMonthPlan")->stepBy(1);
    click(*f, "sbRashPlanAdd");
    click(*f, "sbRashPlanAdd");  // two rows without a category
    EXPECT_EQ(lines(*f, "grdPlanRash"), 2);
    w.ui.clearRecords();
    click(*f, "sbPlanFactUpdate");
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("В списке расходов найдены одинаковые категории!\r\n"
                                         "Расчет фактических сумм остановлен.")});
    w.ui.answerYes();
    click(*f, "sbRashPlanDelete");
    EXPECT_EQ(lines(*f, "grdPlanRash"), 1);
    w.ui.clearRecords();
    click(*f, "sbPlanFactUpdate");
    EXPECT_TRUE(w.ui.messageTexts().isEmpty());
    EXPECT_EQ(text(*f, "pPPlan"), QStringLiteral("1000"));
}

// A new income row shows the default plan of 2000. Editing column 0 opens a drop-down that lists
// the live income categories, and choosing "Подработка" stores code 3.
TEST_F(PlanPageTest, ANewRowGetsItsCategoryFromTheDropDownAndItsSumAsTyped) {
    auto f = open();
    test::child<QSpinBox>(f.get(), "seMonthPlan")->stepBy(1);
    click(*f, "sbDohodPlanAdd");
    auto* grid = test::child<DataGrid>(f.get(), "grdDohodPlan");
    TableView& view = grid->tableModel()->view();
    ASSERT_EQ(view.count(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("2000"));
    const QModelIndex cell = grid->model()->index(0, 0);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* box = test::child<QComboBox>(grid, "cbPlanCategory");
    EXPECT_EQ(box->count(), w.db->tbInData().liveCount());
    box->setCurrentIndex(box->findText(QStringLiteral("Подработка")));
    grid->finishEditing(true);
    const Row r = view.rowAt(0);
    EXPECT_EQ(w.db->tbDohodPlan().intValue(r, F::Plan::CatPont), 3);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Подработка"));
    // The sum is typed with a comma and shown back the same way. Its total rounds to the even
    // neighbour, 1500, and with no December income the difference is -1500, shown in red.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("1500,5")));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("1500,5"));
    // "Обновить" of the income half recomputes: no income in December.
    click(*f, "sbPlanDohodRefresh");
    EXPECT_EQ(text(*f, "pPPlan2"), QStringLiteral("1500"));  // 1500.5 to the even neighbour
    EXPECT_EQ(text(*f, "pPRazn2"), QStringLiteral("-1500"));
    EXPECT_TRUE(test::child<QLabel>(f.get(), "pPRazn2")->styleSheet().contains("#ff0000"));
}

// The inner block closes and destroys the window before the layout file is read back.
TEST_F(PlanPageTest, TheOrderAndWidthsAreKeptInTheLayoutFile) {
    {
        auto f = open();
        auto* grid = test::child<DataGrid>(f.get(), "grdPlanRash");
        EXPECT_EQ(grid->columnWidth(0), 260);
        // Clicking header section 1 sorts the expense grid by SummPlan. The income grid keeps its
        // Code order, and the width of column 4 is stored as 150.
        emit grid->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(grid->tableModel()->view().sortName(), QStringLiteral("SummPlan"));
        grid->setColumnWidth(4, 150);
        f->close();
    }
    const IniLayout stored = LoadIni(w.programPath() + "velmara.ini");
    EXPECT_EQ(stored.tbRashPlanIndexFieldNames, QStringLiteral("SummPlan"));
    EXPECT_EQ(stored.tbDohodPlanIndexFieldNames, QStringLiteral("Code"));
    EXPECT_EQ(stored.grdPlanRashColumns[4], 150);
}

}  // namespace
}  // namespace velmara
