#include "reminders/tips.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace velmara {
namespace {

class TipsTest : public ::testing::Test {
  protected:
    TipsTest() {
        Table& s = w.db->tbS();
        EXPECT_TRUE(w.db->loadTips());
        s.clear();
        for (int i = 1; i <= 3; ++i) {
            s.insert({{F::S::Code, i},
                      {F::S::Caption, QStringLiteral("Совет %1").arg(i)},
                      {F::S::Viewed, false}});
        }
        EXPECT_TRUE(w.db->commit());
    }
    test::TestWorld w;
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
    w.db->tbS().clear();
    ASSERT_TRUE(w.db->commit());
    Tips tips(*w.db);
    tips.shown();
    EXPECT_TRUE(tips.caption().isEmpty());
    EXPECT_TRUE(tips.text().isEmpty());
    EXPECT_TRUE(tips.closed(false));
}

}  // namespace
}  // namespace velmara
