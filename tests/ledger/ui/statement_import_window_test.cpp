// SPDX-License-Identifier: GPL-3.0-or-later
// "Импорт выписки…" of the real main window, with the real columns,
// preview and rules dialogs driven through their named controls: a
// category changed in the preview becomes a rule, and the next import
// proposes it; the rules are listed and deleted from the button's menu.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/main_form.h"
#include "common/tips_request.h"
#include "ledger/statement_rules.h"
#include "ledger/ui/import_columns_dialog.h"
#include "ledger/ui/import_preview_dialog.h"
#include "ledger/ui/import_rules_dialog.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

QString fixture(const char* name) {
    return QStringLiteral(VELMARA_TEST_DATA "/statements/") + QLatin1String(name);
}

void choose(QComboBox* box, const QString& text) {
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
}

class StatementImportWindowTest : public ::testing::Test {
  protected:
    // Each test gets its own world dated 15 March 2013, which both imports below run against.
    StatementImportWindowTest() : w(QDate(2013, 3, 15), false) {
        // Any TipsRequest shown during the test is met by a handler that does nothing, so the
        // window's start goes on without it.
        w.ui.onShown<TipsRequest>([] {}, true);
    }
    // The window as main() starts it.
    std::unique_ptr<TMainForm> open() {
        // The window is shown before deferredStart runs, in that order.
        auto f = std::make_unique<TMainForm>(w.s());
        f->show();
        f->deferredStart();
        // Records from the start are dropped, so later checks such as messages().empty() and the
        // exact messageTexts() list see only what the test itself caused.
        w.ui.clearRecords();
        return f;
    }
    // The columns dialog takes what it proposes.
    void throughColumnsDialog() {
        // The handler runs later, when the import button asks for columns. It builds the real
        // dialog, checks that the date combo starts on the column the request's layout proposes,
        // and presses OK without changing anything.
        w.ui.onDialog<CsvColumnsRequest>([this](const CsvColumnsRequest& r) {
            TfmImportColumns d(w.s().ui, r);
            d.show();
            EXPECT_EQ(child<QComboBox>(&d, "cbDate")->currentData().toInt(), r.layout.date);
            child<QPushButton>(&d, "bOK")->click();
            return d.answer();
        });
    }
    void throughPreview(std::function<void(TfmImportPreview&)> drive) {
        // drive is captured by value because the handler outlives this call. A reference to the
        // parameter would dangle by the time the button is clicked.
        w.ui.onDialog<StatementPreviewRequest>([this, drive](const StatementPreviewRequest& r) {
            TfmImportPreview d(w.s().db, w.s().ui, r);
            d.show();
            drive(d);
            return d.answer();
        });
    }
    // Selects the rows of the grid.
    static void select(TfmImportPreview& d, std::initializer_list<int> rows) {
        // The first row replaces any selection (ClearAndSelect) and each later one is added to it.
        // Rows widens the selection to the whole line, and the last listed row ends up as the
        // current index.
        QTableView* grid = child<QTableView>(&d, "grdImport");
        grid->clearSelection();
        bool first = true;
        for (int r : rows) {
            const QModelIndex i = grid->model()->index(r, 1);
            grid->selectionModel()->setCurrentIndex(
                i, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows);
            first = false;
        }
    }
    // Returns a cell's display text. In these tests column 7 holds the operation's text, column 5
    // its category and column 6 its status.
    static QString cell(TfmImportPreview& d, int row, int column) {
        QTableView* grid = child<QTableView>(&d, "grdImport");
        return grid->model()->index(row, column).data().toString();
    }

    // The world shared by the helpers; their handlers capture this and reach the session through
    // w.s().
    test::TestWorld w;
};

TEST_F(StatementImportWindowTest, AChangedCategoryBecomesARuleAndTheNextImportProposesIt) {
    auto f = open();
    Database& db = w.s().db;
    // The expense count before the import, so the check below can expect exactly three more.
    const int expenses = db.tbRash().liveCount();
    // The same button is clicked for both imports. Each click asks for a file, then columns, then
    // the preview.
    auto* button = child<QToolButton>(f.get(), "sbRImport");

    w.ui.answerOpenFile(fixture("card_utf8_bom.csv"));
    throughColumnsDialog();
    throughPreview([&](TfmImportPreview& d) {
        choose(child<QComboBox>(&d, "cbAccount"), QStringLiteral("Карта Сбербанка, руб. (Андрей)"));
        EXPECT_EQ(cell(d, 0, 7), QStringLiteral("Пятёрочка"));
        EXPECT_EQ(cell(d, 0, 5), QStringLiteral("не выбрана"));
        EXPECT_EQ(cell(d, 1, 5), QStringLiteral("Транспорт / <не указано>"));
        EXPECT_EQ(cell(d, 0, 6), QStringLiteral("Новая"));
        // "Записать" with lines lacking a category is refused.
        child<QPushButton>(&d, "bOK")->click();
        // The refused OK leaves answer() false and the dialog open, so the test goes on driving
        // it.
        EXPECT_FALSE(d.answer());
        ASSERT_FALSE(w.ui.messages().empty());
        EXPECT_TRUE(w.ui.messages().back().text.startsWith(QStringLiteral("Не выбрана категория")));
        // "Пятёрочка" to Продукты / Супермаркет.
        select(d, {0});
        choose(child<QComboBox>(&d, "cbCat"), QStringLiteral("Продукты"));
        // choose asserts the text exists, so Супермаркет must be offered once Продукты is chosen.
        choose(child<QComboBox>(&d, "cbUnCat"), QStringLiteral("Супермаркет"));
        EXPECT_EQ(cell(d, 0, 5), QStringLiteral("Продукты / Супермаркет"));
        // The salary to its source; the café left out.
        select(d, {2});
        choose(child<QComboBox>(&d, "cbCat"), QStringLiteral("Зарплата"));
        select(d, {3});
        // The excluded row 3 is left out of the totals checked below.
        child<QPushButton>(&d, "bExclude")->click();
        // What is left without a category: "ПЯТЕРОЧКА 4411" to Продукты.
        child<QPushButton>(&d, "bWithoutCategory")->click();
        // bWithoutCategory moves the current row to the next line still lacking a category, here
        // row 4.
        EXPECT_EQ(child<QTableView>(&d, "grdImport")->currentIndex().row(), 4);
        choose(child<QComboBox>(&d, "cbCat"), QStringLiteral("Продукты"));
        // The summary counts three expenses and one income; the excluded café is not among them.
        EXPECT_TRUE(child<QLabel>(&d, "lSummary")
                        ->text()
                        .startsWith(QStringLiteral(
                            "К записи: расходов 3 на 1734,56, доходов 1 на 50000,00.")))
            << child<QLabel>(&d, "lSummary")->text().toStdString();
        child<QPushButton>(&d, "bOK")->click();
        EXPECT_TRUE(d.answer());
    });
    QStringList offered;
    // Each proposed rule is recorded as "pattern -> category" before any box is unchecked, so
    // offered lists every proposal.
    w.ui.onDialog<RuleProposalRequest>([&](const RuleProposalRequest& r) {
        TfmImportNewRules d(db, r);
        d.show();
        QTableWidget* grid = child<QTableWidget>(&d, "grdNewRules");
        for (int i = 0; i < grid->rowCount(); ++i)
            offered << grid->item(i, 0)->text() + QStringLiteral(" -> ") + grid->item(i, 2)->text();
        // The second proposal is left out.
        if (grid->rowCount() > 1) grid->item(1, 0)->setCheckState(Qt::Unchecked);
        child<QPushButton>(&d, "bOK")->click();
        return d.answer();
    });
    // All handlers run inside this click, so the checks that follow see the finished import.
    button->click();

    // One rule per text: "ПЯТЕРОЧКА 4411" would give "ПЯТЕРОЧКА", which is
    // "Пятёрочка" to a rule.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Пятёрочка -> Продукты / Супермаркет"),
                                    QStringLiteral("Зарплата ООО \"Ромашка\" -> Зарплата")}));
    EXPECT_EQ(w.ui.messageTexts().back(),
              QStringLiteral("Из выписки \"card_utf8_bom.csv\" записано операций: 4 (расходов: 3, "
                             "доходов: 1)."));
    // Only the three expenses land in tbRash; the income is counted in the message above.
    EXPECT_EQ(db.tbRash().liveCount(), expenses + 3);
    // Only the checked proposal is stored, with its pattern exactly as offered.
    const std::vector<ImportRule> rules = importRules(db);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].pattern, QStringLiteral("Пятёрочка"));
    EXPECT_EQ(rules[0].uncat, 2);

    // Another bank's file writes it in capitals with "Е": the rule proposes
    // Продукты / Супермаркет. The person cancels.
    w.ui.clearRecords();
    w.ui.answerOpenFile(fixture("account_cp1251.csv"));
    throughColumnsDialog();
    throughPreview([&](TfmImportPreview& d) {
        // The capitalised "ПЯТЕРОЧКА" with "Е" still gets the stored rule's category.
        EXPECT_EQ(cell(d, 0, 7), QStringLiteral("ПЯТЕРОЧКА 1234 МОСКВА RU"));
        EXPECT_EQ(cell(d, 0, 5), QStringLiteral("Продукты / Супермаркет"));
        // A line of the file that fails to parse stays in the grid, and its status names the file
        // line.
        EXPECT_TRUE(cell(d, 3, 6).startsWith(QStringLiteral("Ошибка в строке 7")));
        child<QPushButton>(&d, "bCancel")->click();
    });
    button->click();
    // Cancelling books nothing, so the count is unchanged from after the first import.
    EXPECT_EQ(db.tbRash().liveCount(), expenses + 3);
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(StatementImportWindowTest, TheRulesAreListedChangedAndDeletedFromTheButtonsMenu) {
    auto f = open();
    Database& db = w.s().db;
    ImportRule a;
    a.pattern = QStringLiteral("АЗС");
    a.cat = 2;
    ImportRule b;
    b.pattern = QStringLiteral("Аптека");
    b.cat = 5;
    {
        // Both rules are written in one operation and committed before the window asks for them.
        Database::Operation op(db);
        rememberImportRules(op, {a, b});
        op.commit();
    }
    w.ui.onDialog<ImportRulesRequest>([&](const ImportRulesRequest& r) {
        TfmImportRules d(db, w.s().ui, r);
        d.show();
        QTableWidget* grid = child<QTableWidget>(&d, "grdRules");
        EXPECT_EQ(grid->rowCount(), 2);
        // The second rule's category column is expected to read Здоровье.
        EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("Здоровье"));
        // The first starts with its text now; the second goes.
        grid->setCurrentCell(0, 0);
        choose(child<QComboBox>(&d, "cbRuleMatch"), QStringLiteral("начинается с"));
        grid->setCurrentCell(1, 0);
        child<QPushButton>(&d, "bRuleDelete")->click();
        // A new one without a category is refused until it has one.
        child<QPushButton>(&d, "bRuleAdd")->click();
        child<QLineEdit>(&d, "eRulePattern")->setText(QStringLiteral("МТС"));
        // setText does not emit textEdited, so the signal is sent by hand, as typing would send
        // it.
        emit child<QLineEdit>(&d, "eRulePattern")->textEdited(QStringLiteral("МТС"));
        child<QPushButton>(&d, "bOK")->click();
        // The rule without a category makes OK fail; the dialog stays open for the category to be
        // chosen.
        EXPECT_FALSE(d.answer());
        choose(child<QComboBox>(&d, "cbRuleCat"), QStringLiteral("Связь и интернет"));
        child<QPushButton>(&d, "bOK")->click();
        return d.answer();
    });
    auto* button = child<QToolButton>(f.get(), "sbDImport");
    // The menu item is found by its object name among the menu's children and triggered directly.
    QAction* rulesItem = button->menu()->findChild<QAction*>(QStringLiteral("mnImportRules"));
    ASSERT_TRUE(rulesItem);
    rulesItem->trigger();
    // Reading through a reopened database shows the changes were committed, not only held in
    // memory.
    const std::vector<ImportRule> rules = importRules(*w.reopen());
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].pattern, QStringLiteral("АЗС"));
    // The first rule keeps its text but now matches with StartsWith; Аптека is gone and МТС
    // follows АЗС.
    EXPECT_EQ(rules[0].match, RuleMatch::StartsWith);
    EXPECT_EQ(rules[1].pattern, QStringLiteral("МТС"));
    EXPECT_EQ(rules[1].cat, 4);
    EXPECT_EQ(rules[1].uncat, 13);  // its "<не указано>"
    // The refusal about rule 2 is the only message of the whole run.
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("У правила 2 не выбрана категория.")});
}

}  // namespace
}  // namespace velmara
