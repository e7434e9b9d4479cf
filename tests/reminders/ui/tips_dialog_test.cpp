// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ui/tips_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/program.h"
#include "common/tips_request.h"
#include "reminders/tips.h"
#include "settings/options.h"
#include "store/database.h"
#include "store/ui/data_grid.h"
#include "store/ui/db_navigator.h"
#include "support/changes.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

class TipsDialogTest : public ::testing::Test {
  protected:
    TipsDialogTest() {
        EXPECT_TRUE(w.db->loadTips());
        Table& s = w.db->tbS();
        s.clear(change.op());
        for (int i = 1; i <= 3; ++i) {
            s.insert(change.op(), {{F::S::Code, i},
                                   {F::S::Caption, QStringLiteral("Совет %1").arg(i)},
                                   {F::S::Memo, QStringLiteral("Текст %1").arg(i)},
                                   {F::S::Viewed, false}});
        }
        EXPECT_TRUE(change.commit());
    }
    QString caption(TdlgSovet& d) { return test::child<QLabel>(&d, "lCaption")->text(); }
    QString memo(TdlgSovet& d) { return test::child<QTextEdit>(&d, "mMemo")->toPlainText(); }
    void next(TdlgSovet& d) { emit test::child<QLabel>(&d, "lNext")->linkActivated("#"); }
    void close(TdlgSovet& d) { test::child<QPushButton>(&d, "bClose")->click(); }
    test::TestWorld w;
    test::Changes change{*w.db};
};

// Three tips, none seen: each showing goes on where the last one stopped,
// and after the third a new round begins.
TEST_F(TipsDialogTest, RoundsOfThree) {
    TdlgSovet d(*w.db, w.ui, w.s().options);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Информация"));
    d.show();
    EXPECT_EQ(caption(d), QStringLiteral("Совет 1"));
    EXPECT_EQ(memo(d), QStringLiteral("Текст 1"));
    close(d);
    EXPECT_FALSE(d.isVisible());
    d.show();
    EXPECT_EQ(caption(d), QStringLiteral("Совет 2"));
    next(d);
    EXPECT_EQ(caption(d), QStringLiteral("Совет 3"));
    EXPECT_EQ(memo(d), QStringLiteral("Текст 3"));
    close(d);
    // The marks are in the file: a restart sees all three seen.
    {
        auto again = w.reopen();
        ASSERT_TRUE(again->loadTips());
        for (Row r : again->tbS().allRows())
            EXPECT_TRUE(again->tbS().boolean(r, F::S::Viewed));
    }
    d.show();
    EXPECT_EQ(caption(d), QStringLiteral("Совет 1"));
    next(d);
    next(d);
    next(d);  // past the last: nothing shown, and "Далее>>" does nothing more
    EXPECT_TRUE(caption(d).isEmpty());
    EXPECT_TRUE(memo(d).isEmpty());
    next(d);
    EXPECT_TRUE(caption(d).isEmpty());
    close(d);
    EXPECT_TRUE(w.s().options.isSovetShow);
}

// The editor under the visible part: a double click on the picture shows
// it; it adds, changes and deletes tips, and "-" lists the seen ones too.
TEST_F(TipsDialogTest, TheHiddenEditorKeepsTheTips) {
    TdlgSovet d(*w.db, w.ui, w.s().options);
    d.show();
    auto* editor = test::child<QGroupBox>(&d, "GroupBox1");
    EXPECT_EQ(editor->title(), QStringLiteral("Редактор: "));
    EXPECT_EQ(d.height(), TdlgSovet::kHeight);
    EXPECT_GE(editor->y(), d.height());  // out of sight
    d.openEditor();
    EXPECT_EQ(d.height(), 750);
    EXPECT_LT(editor->y() + editor->height(), d.height() + 1);

    TableView& v = d.editorView();
    EXPECT_EQ(v.count(), 3);
    EXPECT_EQ(test::child<QPlainTextEdit>(&d, "DBMemo1")->toPlainText(), QStringLiteral("Текст 1"));
    next(d);  // tip 1 seen: the unseen ones are listed
    EXPECT_EQ(v.count(), 2);
    test::child<QToolButton>(&d, "SpeedButton2")->click();  // "-"
    EXPECT_EQ(v.count(), 3);
    test::child<QToolButton>(&d, "SpeedButton1")->click();  // "<->": the unseen ones again
    EXPECT_EQ(v.count(), 2);
    test::child<QToolButton>(&d, "SpeedButton2")->click();

    auto* nav = test::child<DBNavigator>(&d, "DBNavigator1");
    nav->button(DBNavigator::Insert)->click();
    ASSERT_EQ(v.currentCode(), 4);
    auto* text = test::child<QPlainTextEdit>(&d, "DBMemo1");
    text->setPlainText(QStringLiteral("Новый текст"));
    nav->button(DBNavigator::Post)->click();
    auto* model = test::child<DataGrid>(&d, "DBGrid1")->tableModel();
    const int row = v.currentIndex();
    EXPECT_TRUE(model->setData(model->index(row, 1), QStringLiteral("Новый совет"), Qt::EditRole));
    // A title longer than 200 characters is refused with a message.
    EXPECT_FALSE(
        model->setData(model->index(row, 1), QString(201, QLatin1Char('x')), Qt::EditRole));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    {
        auto again = w.reopen();
        ASSERT_TRUE(again->loadTips());
        auto r = again->tbS().findCode(4);
        ASSERT_TRUE(r);
        EXPECT_EQ(again->tbS().text(*r, F::S::Caption), QStringLiteral("Новый совет"));
        EXPECT_EQ(again->tbS().text(*r, F::S::Memo), QStringLiteral("Новый текст"));
        EXPECT_FALSE(again->tbS().boolean(*r, F::S::Viewed));
    }
    w.ui.answerYes();
    nav->button(DBNavigator::Delete)->click();
    EXPECT_FALSE(w.db->tbS().findCode(4));
    close(d);
}

// "Больше не показывать" keeps the tips from coming up at the next start;
// the tips button of the expense page turns them on again.
TEST(TipsAtStart, DontShowAgainSurvivesARestart) {
    test::TestWorld w(QDate(2013, 3, 15), false);
    w.s().isFRun = false;
    createProgram(w.s());
    {
        TdlgSovet d(*w.db, w.ui, w.s().options);
        d.show();
        test::child<QCheckBox>(&d, "cbDS")->setChecked(true);
        test::child<QPushButton>(&d, "bClose")->click();
    }
    EXPECT_FALSE(w.s().options.isSovetShow);
    closeProgram(w.s());

    Database db2(w.dataPath());
    test::ScriptedInteraction ui2;
    Session s2(db2, w.clock, ui2, w.programPath());
    createProgram(s2);
    EXPECT_FALSE(s2.options.isSovetShow);
    bool showTips = true;
    EXPECT_EQ(deferredStart(s2, &showTips), StartOutcome::Run);
    EXPECT_FALSE(showTips);
    {
        // Shown on request with the box left empty: back at the next start.
        TdlgSovet d(db2, ui2, s2.options);
        s2.options.isSovetShow = true;
        d.show();
        EXPECT_FALSE(test::child<QCheckBox>(&d, "cbDS")->isChecked());
        test::child<QPushButton>(&d, "bClose")->click();
    }
    EXPECT_TRUE(s2.options.isSovetShow);
    closeProgram(s2);
    Database db3(w.dataPath());
    Session s3(db3, w.clock, ui2, w.programPath());
    createProgram(s3);
    EXPECT_TRUE(s3.options.isSovetShow);
}

}  // namespace
}  // namespace velmara
