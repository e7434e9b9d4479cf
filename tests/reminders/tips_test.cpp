// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/tips.h"

#include <gtest/gtest.h>

#include "common/interaction.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

class TipsTest : public ::testing::Test {
  protected:
    TipsTest() {
        Table& s = w.db->tbS();
        EXPECT_TRUE(w.db->loadTips());
        s.clear(change.op());
        for (int i = 1; i <= 3; ++i) {
            s.insert(change.op(), {{F::S::Code, i},
                                   {F::S::Caption, QStringLiteral("Совет %1").arg(i)},
                                   {F::S::Viewed, false}});
        }
        EXPECT_TRUE(change.commit());
    }
    test::TestWorld w;
    test::Changes change{*w.db};
};

TEST_F(TipsTest, RoundsOfTips) {
    Tips tips(*w.db);
    tips.shown();
    EXPECT_EQ(tips.caption(), QStringLiteral("Совет 1"));
    EXPECT_TRUE(tips.closed(false));
    tips.shown();
    EXPECT_EQ(tips.caption(), QStringLiteral("Совет 2"));
    tips.next();
    EXPECT_EQ(tips.caption(), QStringLiteral("Совет 3"));
    tips.closed(false);
    // The marks are on disk: a restart continues the round.
    auto again = w.reopen();
    EXPECT_TRUE(again->loadTips());
    for (Row r : again->tbS().allRows())
        EXPECT_TRUE(again->tbS().boolean(r, F::S::Viewed));
    tips.shown();  // all seen: a new round
    EXPECT_EQ(tips.caption(), QStringLiteral("Совет 1"));
    tips.next();
    tips.next();
    tips.next();
    EXPECT_FALSE(tips.displayed().has_value());  // after the last the display is empty
    tips.next();
    EXPECT_FALSE(tips.closed(true));  // "Больше не показывать"
}

TEST_F(TipsTest, AnEmptyTableShowsNothing) {
    w.db->tbS().clear(change.op());
    ASSERT_TRUE(change.commit());
    Tips tips(*w.db);
    tips.shown();
    EXPECT_TRUE(tips.caption().isEmpty());
    EXPECT_TRUE(tips.text().isEmpty());
    EXPECT_TRUE(tips.closed(false));
}

// The hidden editor: new tips get the next Code and are unseen; a deleted
// tip is no longer displayed and "Далее>>" goes on with the next unseen one;
// a title longer than the field is refused and nothing changes.
TEST_F(TipsTest, TheEditorKeepsTheTipsWhileTheyAreShown) {
    Tips tips(*w.db);
    tips.shown();
    ASSERT_EQ(tips.displayedCode(), 1);

    w.ui.answerNo();
    EXPECT_FALSE(deleteTip(*w.db, w.ui, 1));
    EXPECT_TRUE(w.db->tbS().findCode(1));
    w.ui.answerYes();
    EXPECT_TRUE(deleteTip(*w.db, w.ui, 1));
    EXPECT_FALSE(tips.displayed().has_value());
    EXPECT_TRUE(tips.caption().isEmpty());
    tips.next();
    EXPECT_EQ(tips.caption(), QStringLiteral("Совет 2"));

    const int32_t code = addTip(*w.db);
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(w.db->tbS().boolean(*w.db->tbS().findCode(code), F::S::Viewed));
    EXPECT_TRUE(setTipCaption(*w.db, w.ui, code, QString(200, QLatin1Char('a'))));
    EXPECT_FALSE(setTipCaption(*w.db, w.ui, code, QString(201, QLatin1Char('b'))));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    setTipText(*w.db, code, QStringLiteral("Текст"));
    setTipViewed(*w.db, code, true);

    auto again = w.reopen();
    ASSERT_TRUE(again->loadTips());
    auto r = again->tbS().findCode(code);
    ASSERT_TRUE(r);
    EXPECT_EQ(again->tbS().text(*r, F::S::Caption), QString(200, QLatin1Char('a')));
    EXPECT_EQ(again->tbS().text(*r, F::S::Memo), QStringLiteral("Текст"));
    EXPECT_TRUE(again->tbS().boolean(*r, F::S::Viewed));
    EXPECT_FALSE(again->tbS().findCode(1));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

}  // namespace
}  // namespace velmara
