// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/reminders.h"

#include <gtest/gtest.h>

#include "store/record_codes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// A world whose reminder list holds only what each test puts there.
class RemindersTest : public ::testing::Test {
  protected:
    // Removes every row of the reminder table and commits once, so each test's startOn calls see
    // only the reminders that test adds.
    RemindersTest() {
        Database::Operation op(db);
        for (Row r : db.tbShow().allRows())
            db.tbShow().remove(op, r);
        op.commit();
    }
    // Creates a row through addReminder, which fills in its own defaults, then overwrites text,
    // day, active flag and last month in a second operation. The default lastMonth of -1 matches a
    // new row's "never shown" state. The returned Code lets a test find the row again.
    int32_t reminder(const QString& text, int day, bool active = true, int lastMonth = -1) {
        const int32_t code = addReminder(db);
        Database::Operation op(db);
        db.tbShow().update(op, *db.tbShow().findCode(code),
                           {{F::Show::Message, text},
                            {F::Show::DayOfMonth, day},
                            {F::Show::Active, active},
                            {F::Show::LastMonth, lastMonth}});
        op.commit();
        return code;
    }
    // The texts shown by one start on `day`.
    QStringList startOn(QDate day, bool showTrue = true) {
        // Clears the recorded messages before each run, so the list returned holds only the texts
        // of this one start and not those of earlier calls.
        w.ui.clearRecords();
        ShowInfoRun(db, w.ui, day, showTrue);
        return w.ui.messageTexts();
    }
    // Adds a credit for UserPoint 1 whose DateStart is the payment date the start check compares
    // with today; `disabled` marks one as repaid. The Code is read back from the new row, with 0
    // if it has none.
    int32_t credit(QDate next, bool disabled = false) {
        Database::Operation op(db);
        const Row r = createRecord(op, TableId::Credit,
                                   {{F::Credit::Name, QStringLiteral("Кредит")},
                                    {F::Credit::UserPoint, 1},
                                    {F::Credit::DateStart, next},
                                    {F::Credit::Disabled, disabled},
                                    {F::Credit::IsCredit, true}});
        const int32_t code = db.tbCredit().intOr(r, F::Credit::Code, 0);
        op.commit();
        return code;
    }
    // Adds an IC record (money lent out). An invalid `back` leaves Date2 unset and an empty `sum`
    // leaves Sum unset, so the cases with a missing field can be built.
    void loan(QDate back, std::optional<Money> sum = Money::fromUnits(500)) {
        Database::Operation op(db);
        FieldValues v = {{F::IC::UserPoint, 1}, {F::IC::Name, QStringLiteral("Сосед")}};
        if (back.isValid()) v.push_back({F::IC::Date2, back});
        if (sum) v.push_back({F::IC::Sum, *sum});
        createRecord(op, TableId::IC, v);
        op.commit();
    }
    // The world starts on 15 March 2013, the same day most of the checks below run on.
    test::TestWorld w{QDate(2013, 3, 15)};
    // This member refers into `w`, so it must be declared after it: members are initialised in the
    // order they are declared.
    Database& db = *w.db;
};

// Pins the defaults of addReminder: active, Seen false but not null, LastMonth -1 (never shown),
// due from day 1, and Active shown as "Да".
TEST_F(RemindersTest, ANewReminderIsActiveUnseenDueFromTheFirst) {
    const int32_t code = addReminder(db);
    Table& show = db.tbShow();
    const Row r = *show.findCode(code);
    EXPECT_TRUE(show.boolean(r, F::Show::Active));
    EXPECT_FALSE(show.isNull(r, F::Show::Seen));
    EXPECT_FALSE(show.boolean(r, F::Show::Seen));
    EXPECT_EQ(show.intValue(r, F::Show::LastMonth), -1);
    EXPECT_EQ(show.intValue(r, F::Show::DayOfMonth), 1);
    EXPECT_EQ(reminderActiveText(show, r), QStringLiteral("Да"));
}

// Traced with day 15 and LastMonth -1: 14 March is before the day, so nothing; 20 March is due,
// shown, and LastMonth becomes 3; 25 March is already shown this month; 14 April is before the day
// again; 15 April is shown and LastMonth becomes 4.
TEST_F(RemindersTest, AReminderForTheFifteenthIsShownOncePerMonthFromThatDay) {
    reminder(QStringLiteral("Заплатить за свет"), 15);
    const QStringList once{QStringLiteral("Заплатить за свет")};
    EXPECT_TRUE(startOn(QDate(2013, 3, 14)).isEmpty());
    EXPECT_EQ(startOn(QDate(2013, 3, 20)), once);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
    EXPECT_TRUE(startOn(QDate(2013, 3, 25)).isEmpty());
    EXPECT_TRUE(startOn(QDate(2013, 4, 14)).isEmpty());
    EXPECT_EQ(startOn(QDate(2013, 4, 15)), once);
    // What was shown is written at once: a restart in the same month is quiet.
    auto again = w.reopen();
    // The constructor emptied the table, so row 0 is the only reminder; its LastMonth of 4 is read
    // from the reopened database, not from memory.
    EXPECT_EQ(again->tbShow().intValue(again->tbShow().allRows()[0], F::Show::LastMonth), 4);
}

// Edge cases of reminderDue: an inactive reminder is never due; day 31 is never reached in a month
// of 30 days; day 0 or a negative day is due from the first. Only the month number is kept, so
// March of the next year still counts as already shown. The day itself is due.
TEST_F(RemindersTest, DueRuleEdges) {
    struct Case {
        const char* what;
        bool active;
        int day;
        int lastMonth;
        QDate today;
        bool due;
    };
    const Case cases[] = {
        {"inactive, never shown", false, 1, -1, QDate(2013, 3, 15), false},
        {"inactive, shown long ago", false, 1, 1, QDate(2013, 3, 15), false},
        {"day 31 in a month of 30 days", true, 31, -1, QDate(2013, 4, 30), false},
        {"day 0 on the first", true, 0, 3, QDate(2013, 4, 1), true},
        {"negative day", true, -5, -1, QDate(2013, 4, 1), true},
        {"shown in March a year ago", true, 1, 3, QDate(2014, 3, 20), false},
        {"the day itself", true, 15, 2, QDate(2013, 3, 15), true},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's name, so a broken row of the table is easy to tell
        // apart.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reminderDue(c.active, c.day, c.lastMonth, c.today), c.due);
    }
}

// `off` has LastMonth 2 but is inactive, so on 15 March only `on` is shown, and on the 16th `on`
// is already marked as shown. makeReminderDueAgain clears the mark for both and also switches
// `off` on, so both come up on the 17th.
TEST_F(RemindersTest, AnInactiveReminderIsNeverShownAndN5MakesOneDueAgain) {
    const int32_t off = reminder(QStringLiteral("Выключено"), 1, false, 2);
    const int32_t on = reminder(QStringLiteral("Включено"), 1);
    EXPECT_EQ(startOn(QDate(2013, 3, 15)), QStringList{QStringLiteral("Включено")});
    EXPECT_TRUE(startOn(QDate(2013, 3, 16)).isEmpty());
    makeReminderDueAgain(db, on);
    makeReminderDueAgain(db, off);  // also switched on again
    EXPECT_EQ(startOn(QDate(2013, 3, 17)),
              (QStringList{QStringLiteral("Выключено"), QStringLiteral("Включено")}));
}

// Only the exact words "Да" and "Нет" are accepted. Lower case or English is refused and leaves
// the stored flag as it was.
TEST_F(RemindersTest, ActiveTakesExactlyДаOrНет) {
    const int32_t code = reminder(QStringLiteral("Текст"), 1);
    Table& show = db.tbShow();
    const Row r = *show.findCode(code);
    EXPECT_TRUE(setReminderActiveText(db, r, QStringLiteral("Нет")));
    EXPECT_FALSE(show.boolean(r, F::Show::Active));
    EXPECT_FALSE(setReminderActiveText(db, r, QStringLiteral("да")));
    EXPECT_FALSE(setReminderActiveText(db, r, QStringLiteral("Yes")));
    EXPECT_FALSE(show.boolean(r, F::Show::Active));
    EXPECT_EQ(reminderActiveText(show, r), QStringLiteral("Нет"));
    EXPECT_TRUE(setReminderActiveText(db, r, QStringLiteral("Да")));
    EXPECT_TRUE(show.boolean(r, F::Show::Active));
}

// A day that is not a number is refused with exactly one "Ошибка" message and the stored day stays
// 7. Spaces around a number are accepted: " 12 " stores 12.
TEST_F(RemindersTest, ADayThatIsNoNumberIsRefusedAndChangesNothing) {
    const int32_t code = reminder(QStringLiteral("Текст"), 7);
    const Row r = *db.tbShow().findCode(code);
    EXPECT_FALSE(setReminderDay(db, w.ui, r, QStringLiteral("пятое")));
    EXPECT_EQ(db.tbShow().intValue(r, F::Show::DayOfMonth), 7);
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(setReminderDay(db, w.ui, r, QStringLiteral(" 12 ")));
    EXPECT_EQ(db.tbShow().intValue(r, F::Show::DayOfMonth), 12);
}

// With showTrue false, a due reminder, an overdue credit and an unreturned loan all stay silent,
// and the reminder's LastMonth is not written, so it stays -1.
TEST_F(RemindersTest, WithTheOptionOffNothingIsShownOrChanged) {
    reminder(QStringLiteral("Напоминание"), 1);
    credit(QDate(2013, 1, 10));
    loan(QDate(2013, 1, 1));
    EXPECT_TRUE(startOn(QDate(2013, 3, 15), false).isEmpty());
    EXPECT_EQ(db.tbShow().intValue(db.tbShow().allRows()[0], F::Show::LastMonth), -1);
}

// Of the four credits, the one due today is not yet overdue and the disabled one is skipped. The
// two overdue ones give a single message. Both the result and the one callback call name the
// earliest one created, from 20 February.
TEST_F(RemindersTest, TwoOverdueCreditsGiveOneWarningOnTheFirst) {
    credit(QDate(2013, 3, 15));                        // due today: not overdue
    credit(QDate(2013, 1, 5), true);                   // repaid
    const int32_t first = credit(QDate(2013, 2, 20));  // overdue
    credit(QDate(2013, 3, 1));                         // overdue too
    std::vector<std::optional<int32_t>> opened;
    const StartWarnings found = ShowInfoRun(db, w.ui, QDate(2013, 3, 15), true,
                                            [&](std::optional<int32_t> c) { opened.push_back(c); });
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Вы просрочили выплату по кредиту/долгу!")});
    EXPECT_EQ(found.overdueCredit, first);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], first);
}

// Loans: one due yesterday or with no return date warns; one due today does not, and neither does
// one with Sum zero. The callback is called once per warning, with no credit code.
TEST_F(RemindersTest, MoneyNotReturnedInTime) {
    struct Case {
        const char* what;
        QDate back;
        std::optional<Money> sum;
        bool warned;
    };
    const Case cases[] = {
        {"due yesterday", QDate(2013, 3, 14), Money::fromUnits(500), true},
        {"due today", QDate(2013, 3, 15), Money::fromUnits(500), false},
        {"no date", QDate(), Money::fromUnits(500), true},
        {"returned down to nothing", QDate(2013, 1, 1), Money(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world, so that world holds only the one IC record built below;
        // its reminder table is emptied as in the fixture's constructor.
        test::TestWorld other(QDate(2013, 3, 15));
        Database& d = *other.db;
        Database::Operation op(d);
        for (Row r : d.tbShow().allRows())
            d.tbShow().remove(op, r);
        FieldValues v = {{F::IC::UserPoint, 1}};
        if (c.back.isValid()) v.push_back({F::IC::Date2, c.back});
        if (c.sum) v.push_back({F::IC::Sum, *c.sum});
        createRecord(op, TableId::IC, v);
        op.commit();
        int opened = 0;
        const StartWarnings found =
            ShowInfoRun(d, other.ui, QDate(2013, 3, 15), true, [&](std::optional<int32_t> credit) {
                EXPECT_FALSE(credit);
                ++opened;
            });
        EXPECT_EQ(found.unreturnedLoan, c.warned);
        EXPECT_EQ(opened, c.warned ? 1 : 0);
        EXPECT_EQ(other.ui.messageTexts(),
                  c.warned ? QStringList{QStringLiteral("Вам не вернули долг!")} : QStringList{});
    }
}

// The lower-case prompt finds the reminder whose text begins with "Передать". Deleting asks first:
// "No" keeps the row and "Yes" removes it, and the removal is still there after a reopen.
TEST_F(RemindersTest, DeletingAsksFirstAndFindingMatchesTheBeginning) {
    reminder(QStringLiteral("Оплатить интернет"), 1);
    const int32_t water = reminder(QStringLiteral("Передать показания воды"), 1);
    w.ui.answerPrompt(QStringLiteral("передать"));
    EXPECT_EQ(findReminder(db, w.ui, db.tbShow().allRows()), water);
    w.ui.answerNo();
    EXPECT_FALSE(deleteReminder(db, w.ui, water));
    EXPECT_TRUE(db.tbShow().findCode(water));
    w.ui.answerYes();
    EXPECT_TRUE(deleteReminder(db, w.ui, water));
    EXPECT_FALSE(db.tbShow().findCode(water));
    EXPECT_EQ(w.ui.questionsAsked().back().caption, QStringLiteral("Удаление"));
    EXPECT_EQ(w.ui.questionsAsked().back().text, QStringLiteral("Удалить запись?"));
    EXPECT_FALSE(w.reopen()->tbShow().findCode(water));
}

}  // namespace
}  // namespace velmara
