// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/records.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <limits>

#include "common/text_file.h"
#include "ledger/entry_requests.h"
#include "ledger/exchange_files.h"
#include "ledger/list_filters.h"
#include "store/record_codes.h"
#include "store/table_view.h"
#include "support/changes.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// What the entry dialog hands back when the person confirms: in add mode
// the given account, user, category 1 with subcategory 2 (source 1); in edit
// mode the record keeps its user, account and category.
ExpenseEntryResult confirmedExpense(const ExpenseEntryRequest& r, Money sum, int account,
                                    QDate date, const QString& info, int user) {
    // In edit mode the request's record is copied, so its user, account, category and subcategory
    // stay, and the account and user passed in are ignored. In add mode a fresh expense is built
    // instead. Sum, date and note are set in both modes, and the category pair is also returned as
    // the last chosen one.
    Expense e = r.record;
    if (!r.EditMode) e = Expense{user, {}, account, 1, 2, {}, {}};
    e.DlgSum = sum;
    e.DlgDate = date;
    e.DlgInfo = info;
    return {e, e.DlgCat, e.DlgUnCat};
}

void confirmWith(test::ScriptedInteraction& ui, Ledger l, Money sum, int account, QDate date,
                 const QString& info = QString(), int user = 1) {
    // The handler is kept by the scripted interaction and runs later, inside addRecord or
    // editRecord, so it captures every argument by value.
    if (l == Ledger::Expenses) {
        ui.onDialog<ExpenseEntryRequest>([=](const ExpenseEntryRequest& r) {
            return confirmedExpense(r, sum, account, date, info, user);
        });
        return;
    }
    ui.onDialog<IncomeEntryRequest>([=](const IncomeEntryRequest& r) {
        Income i = r.record;
        // Incomes follow the same rules; in add mode the record gets source 1 with the given user
        // and account.
        if (!r.EditMode) i = Income{user, {}, account, 1, {}, {}};
        i.DlgSum = sum;
        i.DlgDate = date;
        i.DlgInfo = info;
        return IncomeEntryResult{i};
    });
}

class RecordsTest : public ::testing::Test {
  protected:
    // Every test starts with account 1 at 1000 and account 2 at 200, committed so the files hold
    // them as well.
    RecordsTest() {
        db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(1), F::Counts::Sum,
                               Money::fromUnits(1000));
        db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(2), F::Counts::Sum,
                               Money::fromUnits(200));
        EXPECT_TRUE(change.commit());
    }
    // balance reads the open database, while balanceOnDisk reopens it from the files, so agreement
    // between the two shows a change was written.
    Money balance(int code) {
        return db.tbCounts().money(*db.tbCounts().findCode(code), F::Counts::Sum);
    }
    Money balanceOnDisk(int code) {
        auto d = w.reopen();
        return d->tbCounts().money(*d->tbCounts().findCode(code), F::Counts::Sum);
    }
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
};

TEST_F(RecordsTest, ExpenseAddEditDeleteKeepTheBalance) {
    Table& rash = db.tbRash();
    const QDate day(2013, 2, 10);
    // The sample's largest expense code is 21, so the new record takes 22. Taking 250 from account
    // 1 leaves 750, and the month and year fields come from the chosen date.
    confirmWith(w.ui, Ledger::Expenses, Money::fromUnits(250), 1, day, "Хлеб", 2);
    EXPECT_EQ(addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses), 22);
    EXPECT_EQ(balance(1), Money::fromUnits(750));
    EXPECT_EQ(balanceOnDisk(1), Money::fromUnits(750));
    const Row r = *rash.findCode(22);
    EXPECT_EQ(rash.money(r, F::Rash::Summ), Money::fromUnits(250));
    EXPECT_EQ(rash.intOr(r, F::Rash::Month, 0), 2);
    EXPECT_EQ(rash.intOr(r, F::Rash::Year, 0), 2013);
    EXPECT_EQ(rash.intOr(r, F::Rash::UserPoint, 0), 2);
    EXPECT_EQ(rash.intOr(r, F::Rash::CountPoint, 0), 1);

    // The edit dialog gets the stored record and, in the request, the record's user.
    w.ui.onDialog<ExpenseEntryRequest>([&](const ExpenseEntryRequest& r) {
        EXPECT_TRUE(r.EditMode);
        EXPECT_EQ(r.record.DlgSum, Money::fromUnits(250));
        EXPECT_EQ(r.record.DlgCount, 1);
        EXPECT_EQ(r.record.DlgUser, 2);
        EXPECT_EQ(r.record.DlgCat, 1);
        EXPECT_EQ(r.record.DlgUnCat, 2);
        EXPECT_EQ(r.record.DlgInfo, QStringLiteral("Хлеб"));
        EXPECT_EQ(r.DlgUser, 2);
        EXPECT_EQ(r.DlgText, QStringLiteral("Марина"));
        // In edit mode confirmedExpense keeps the record's user, so the 1 passed here never
        // reaches the record. The account gets back 250 and loses 300, leaving 700.
        return confirmedExpense(r, Money::fromUnits(300), 1, QDate(2013, 3, 1), "Хлеб", 1);
    });
    EXPECT_EQ(editRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses, 22), 22);
    EXPECT_EQ(balance(1), Money::fromUnits(700));
    EXPECT_EQ(rash.intOr(*rash.findCode(22), F::Rash::Month, 0), 3);
    EXPECT_EQ(rash.intOr(*rash.findCode(22), F::Rash::UserPoint, 0), 2);  // the user stays

    // Same sum and same account as before, so the balance does not move.
    confirmWith(w.ui, Ledger::Expenses, Money::fromUnits(300), 1, day, "Батон");
    ASSERT_TRUE(editRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses, 22));
    EXPECT_EQ(balance(1), Money::fromUnits(700));  // only the note changed

    // A No to the question deletes nothing; after Yes, the 300 goes back and account 1 returns to
    // 1000.
    w.ui.answerNo();
    EXPECT_FALSE(deleteRecord(w.s().db, w.s().ui, Ledger::Expenses, 22));
    EXPECT_EQ(balance(1), Money::fromUnits(700));
    w.ui.answerYes();
    ASSERT_TRUE(deleteRecord(w.s().db, w.s().ui, Ledger::Expenses, 22));
    EXPECT_EQ(w.ui.questionsAsked().back().text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(w.ui.questionsAsked().back().caption, QStringLiteral("Удаление"));
    EXPECT_EQ(balance(1), Money::fromUnits(1000));
    EXPECT_EQ(balanceOnDisk(1), Money::fromUnits(1000));
    EXPECT_FALSE(rash.findCode(22));
}

TEST_F(RecordsTest, IncomeAddEditDeleteKeepTheBalance) {
    // 5000 to account 2 gives 5200; editing it to 4500 takes back the difference, leaving 4700;
    // deleting returns to 200. The new income gets code 7.
    confirmWith(w.ui, Ledger::Incomes, Money::fromUnits(5000), 2, QDate(2013, 3, 1));
    EXPECT_EQ(addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Incomes), 7);
    EXPECT_EQ(balance(2), Money::fromUnits(5200));
    confirmWith(w.ui, Ledger::Incomes, Money::fromUnits(4500), 2, QDate(2013, 3, 1));
    ASSERT_TRUE(editRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Incomes, 7));
    EXPECT_EQ(balance(2), Money::fromUnits(4700));
    w.ui.answerYes();
    ASSERT_TRUE(deleteRecord(w.s().db, w.s().ui, Ledger::Incomes, 7));
    EXPECT_EQ(balance(2), Money::fromUnits(200));
    EXPECT_EQ(balanceOnDisk(2), Money::fromUnits(200));
}

TEST_F(RecordsTest, CancellingLeavesNoTraceAndTheCodeFree) {
    // A snapshot of every file in the data folder, compared after the cancel.
    const auto before = test::snapshotFolder(w.dataPath());
    w.ui.answerDialog<ExpenseEntryRequest>(std::nullopt);
    EXPECT_FALSE(addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses));
    // The cancelled add used up no code: the largest stays 21, so the next record still gets 22.
    EXPECT_EQ(db.tbRash().maxCode(), 21);
    EXPECT_EQ(balance(1), Money::fromUnits(1000));
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
    confirmWith(w.ui, Ledger::Expenses, Money::fromUnits(1), 1, QDate(2013, 3, 1));
    addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses);
    EXPECT_TRUE(db.tbRash().findCode(22).has_value());

    w.ui.answerDialog<ExpenseEntryRequest>(std::nullopt);
    EXPECT_FALSE(editRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses, 22));
    // The cancelled edit leaves the 1 taken by the add: 1000 - 1 = 999.
    EXPECT_EQ(balance(1), Money::fromUnits(999));
}

TEST_F(RecordsTest, EditingAnEmptyListAdds) {
    // An empty list hands no code; a record gone meanwhile is not found.
    for (std::optional<int32_t> code : {std::optional<int32_t>(), std::optional<int32_t>(999)}) {
        // With no code or a code with no record, editRecord opens the TfmSelOutData dialog in add
        // mode, and deleteRecord removes nothing.
        w.ui.onDialog<ExpenseEntryRequest>(
            [](const ExpenseEntryRequest& r) -> std::optional<ExpenseEntryResult> {
                EXPECT_FALSE(r.EditMode);
                return std::nullopt;
            });
        EXPECT_FALSE(editRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses, code));
        EXPECT_EQ(w.ui.dialogsRun().back(), "TfmSelOutData");
        const int before = db.tbRash().liveCount();
        w.ui.answerYes();
        EXPECT_FALSE(deleteRecord(w.s().db, w.s().ui, Ledger::Expenses, code));
        EXPECT_EQ(db.tbRash().liveCount(), before);
    }
}

TEST_F(RecordsTest, ARecordWhoseAccountIsGoneChangesNoBalance) {
    // Record 50 names account 77, which does not exist, and record 51 names no account. Deleting
    // either must succeed without touching counts.adb.
    db.tbRash().insert(
        change.op(),
        {{F::Rash::Code, 50}, {F::Rash::CountPoint, 77}, {F::Rash::Summ, Money::fromUnits(5)}});
    db.tbRash().insert(change.op(), {{F::Rash::Code, 51}, {F::Rash::Summ, Money::fromUnits(5)}});
    ASSERT_TRUE(change.commit());
    const auto counts = test::readFile(w.dataPath() + "counts.adb");
    for (int code : {50, 51}) {
        w.ui.answerYes();
        EXPECT_TRUE(deleteRecord(w.s().db, w.s().ui, Ledger::Expenses, code));
    }
    EXPECT_EQ(test::readFile(w.dataPath() + "counts.adb"), counts);
}

// Ten expenses of 99 999 999 999 999 from an empty balance: once the balance
// wrapped to a large positive amount; now every expense that would take it
// below the range is refused and leaves the folder as it was.
TEST_F(RecordsTest, TenHugeExpensesCannotWrapABalance) {
    // From zero, the first expense lands at -99 999 999 999 999, inside the range. Each later one
    // would pass the lower bound, so nine of the ten are refused.
    const Money huge = *Money::parse(u"99 999 999 999 999");
    db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(1), F::Counts::Sum, Money());
    ASSERT_TRUE(change.commit());
    Table& rash = db.tbRash();
    const int before = rash.liveCount();
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        // Taken each round, so a refused add is checked against the folder as that round found it.
        const auto folder = test::snapshotFolder(w.dataPath());
        confirmWith(w.ui, Ledger::Expenses, huge, 1, QDate(2013, 3, 1));
        try {
            ASSERT_TRUE(addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses));
        } catch (const MoneyRangeError& e) {
            ++refused;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Остаток счета")));
            EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
        }
        EXPECT_GE(balance(1), -Money::fromUnits(Money::kMaxUnits));
    }
    EXPECT_EQ(refused, 9);
    EXPECT_EQ(rash.liveCount(), before + 1);
    EXPECT_EQ(balance(1), -huge);
    EXPECT_EQ(balanceOnDisk(1), -huge);
}

// Each flow that moves a balance past the bound is refused as a whole: the
// record and the balance stay as they were, in memory and in the files.
TEST_F(RecordsTest, FlowsThatWouldLeaveTheRangeChangeNothing) {
    // Worked through: an income of 1 on top - 0,5 ends 0,5 over the top. Raising an expense from
    // 10 to 20 at bottom + 5 takes 10 more, reaching bottom - 5. Lowering an income from 10 to 0
    // takes back 10. Deleting an expense of 10 at top - 5 gives back 10. Deleting an income of 10
    // at bottom + 5 takes 10.
    const Money top = Money::fromUnits(Money::kMaxUnits);
    const Money five = Money::fromUnits(5);
    enum class Flow { Add, Edit, Delete };
    struct Case {
        const char* what;
        Ledger ledger;
        Flow flow;
        Money balance;
        Money typed;  // the sum handed back by the dialog (add, edit)
    };
    const Case cases[] = {
        {"an income of 1 on top - 0,5", Ledger::Incomes, Flow::Add, top - *Money::parse(u"0,5"),
         Money::fromUnits(1)},
        {"an expense of 10 raised to 20 at bottom + 5", Ledger::Expenses, Flow::Edit, -top + five,
         Money::fromUnits(20)},
        {"an income of 10 lowered to 0 at bottom + 5", Ledger::Incomes, Flow::Edit, -top + five,
         Money()},
        {"an expense of 10 deleted at top - 5", Ledger::Expenses, Flow::Delete, top - five, {}},
        {"an income of 10 deleted at bottom + 5", Ledger::Incomes, Flow::Delete, -top + five, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table& t = ledgerTable(w.s().db, c.ledger);
        const bool exp = c.ledger == Ledger::Expenses;
        // The two tables number their fields differently, so the account, user and sum fields are
        // chosen per ledger; field 0 is the code.
        const int account = exp ? int(F::Rash::CountPoint) : int(F::InList::CountPoint);
        const int user = exp ? int(F::Rash::UserPoint) : int(F::InList::UserPoint);
        const int sum = exp ? int(F::Rash::Summ) : int(F::InList::Summ);
        // Record 900, on account 1 of user 1 with a sum of 10, is committed together with the
        // case's balance before the flow runs.
        t.insert(change.op(), {{0, 900}, {account, 1}, {user, 1}, {sum, Money::fromUnits(10)}});
        db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(1), F::Counts::Sum, c.balance);
        ASSERT_TRUE(change.commit());
        const int count = t.liveCount();
        const auto folder = test::snapshotFolder(w.dataPath());
        // A delete is confirmed through a question, an add or edit through the entry dialog;
        // either way the answer is used before the refusal comes.
        if (c.flow == Flow::Delete) {
            w.ui.answerYes();
        } else {
            confirmWith(w.ui, c.ledger, c.typed, 1, QDate(2013, 3, 1));
        }
        switch (c.flow) {
            case Flow::Add:
                EXPECT_THROW(addRecord(w.s().db, w.s().ui, w.s().today(), c.ledger),
                             MoneyRangeError);
                break;
            case Flow::Edit:
                EXPECT_THROW(editRecord(w.s().db, w.s().ui, w.s().today(), c.ledger, 900),
                             MoneyRangeError);
                break;
            case Flow::Delete:
                EXPECT_THROW(deleteRecord(w.s().db, w.s().ui, c.ledger, 900), MoneyRangeError);
                break;
        }
        EXPECT_TRUE(w.ui.allAnswersUsed());
        EXPECT_EQ(balance(1), c.balance);
        EXPECT_EQ(t.liveCount(), count);
        ASSERT_TRUE(t.findCode(900));
        EXPECT_EQ(t.money(*t.findCode(900), sum), Money::fromUnits(10));
        EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
        // The record is removed again so the next case can insert 900 afresh.
        t.remove(change.op(), *t.findCode(900));
        ASSERT_TRUE(change.commit());
    }
}

TEST_F(RecordsTest, MonthTotalsBeyondTheRangeAreRefusedNotWrapped) {
    Table& rash = db.tbRash();
    Table& counts = db.tbCounts();
    rash.clear(change.op());
    // Two expenses of this size at rate 1 sum past the bound, and monthTotal throws instead of
    // wrapping.
    const Money big = Money::fromUnits(90'000'000'000'000);
    for (int code : {1, 2}) {
        rash.insert(change.op(), {{F::Rash::Code, code},
                                  {F::Rash::CountPoint, 1},
                                  {F::Rash::Summ, big},
                                  {F::Rash::Month, 3},
                                  {F::Rash::Year, 2013},
                                  {F::Rash::UserPoint, 1}});
    }
    counts.setValue(change.op(), *counts.findCode(1), F::Counts::Kurs, Money::fromUnits(1));
    ASSERT_TRUE(change.commit());
    EXPECT_THROW(monthTotal(w.s().db, Ledger::Expenses, 3, 2013, true, 1), MoneyRangeError);
    Options& o = w.s().options;
    o.seMonthOut = 3;
    o.seYearOut = 2013;
    o.cbOutListAll = true;
    // GetCurMonthRSum does not throw here: it shows moneyRangeMessage() as the value after the
    // usual label.
    const MonthTotalText t = GetCurMonthRSum(w.s().db, w.s().options, w.s().formats);
    EXPECT_EQ(t.label, QStringLiteral("Расход за 03.2013 = "));
    EXPECT_EQ(t.value, moneyRangeMessage());

    // Products of the largest sums and rates overflow even 128 bits when
    // enough of them are added: refused as well.
    const Money top = Money::fromUnits(Money::kMaxUnits);
    counts.setValue(change.op(), *counts.findCode(1), F::Counts::Kurs, top);
    for (int code = 3; code < 203; ++code) {
        rash.insert(change.op(), {{F::Rash::Code, code},
                                  {F::Rash::CountPoint, 1},
                                  {F::Rash::Summ, top},
                                  {F::Rash::Month, 3},
                                  {F::Rash::Year, 2013},
                                  {F::Rash::UserPoint, 1}});
    }
    EXPECT_THROW(monthTotal(w.s().db, Ledger::Expenses, 3, 2013, true, 1), MoneyRangeError);
    // Just inside the bound the total is exact.
    rash.clear(change.op());
    // Half of kMaxUnits at rate 2 lands exactly on the bound, and that total comes back unchanged.
    counts.setValue(change.op(), *counts.findCode(1), F::Counts::Kurs, Money::fromUnits(2));
    rash.insert(change.op(), {{F::Rash::Code, 1},
                              {F::Rash::CountPoint, 1},
                              {F::Rash::Summ, Money::fromUnits(Money::kMaxUnits / 2)},
                              {F::Rash::Month, 3},
                              {F::Rash::Year, 2013},
                              {F::Rash::UserPoint, 1}});
    EXPECT_EQ(monthTotal(w.s().db, Ledger::Expenses, 3, 2013, true, 1), top);
}

// With a record at the largest Code there is no next code: the new record is
// refused, and the balance its dialog already moved goes back.
TEST_F(RecordsTest, NoNewRecordAfterTheLargestCode) {
    // A record at the largest int32_t code leaves no next code for the add.
    db.tbRash().insert(change.op(), {{F::Rash::Code, std::numeric_limits<int32_t>::max()},
                                     {F::Rash::CountPoint, 2},
                                     {F::Rash::Summ, Money::fromUnits(1)}});
    ASSERT_TRUE(change.commit());
    const int count = db.tbRash().liveCount();
    const auto folder = test::snapshotFolder(w.dataPath());
    confirmWith(w.ui, Ledger::Expenses, Money::fromUnits(250), 1, QDate(2013, 3, 1));
    try {
        addRecord(w.s().db, w.s().ui, w.s().today(), Ledger::Expenses);
        ADD_FAILURE() << "a record was added after the largest code";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Достигнут предел кодов записей таблицы "
                                              "\"outlist.adb\": новая запись не создана."));
    }
    EXPECT_EQ(db.tbRash().liveCount(), count);
    EXPECT_EQ(balance(1), Money::fromUnits(1000));
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), folder);
}

TEST_F(RecordsTest, ListFiltersFollowTheBoxesTheMonthAndTheUser) {
    Table& rash = db.tbRash();
    rash.clear(change.op());
    int code = 1;
    // Four records: two of user 2 in month 3, one of user 2 in month 4, and one of user 1 in month
    // 3.
    for (auto [user, month] :
         {std::pair{2, 3}, std::pair{2, 3}, std::pair{2, 4}, std::pair{1, 3}}) {
        rash.insert(change.op(), {{F::Rash::Code, code++},
                                  {F::Rash::UserPoint, user},
                                  {F::Rash::Month, month},
                                  {F::Rash::Year, 2013}});
    }
    ASSERT_TRUE(change.commit());
    Options& o = w.s().options;
    // The page's view of the list and what it does after each change.
    TableView list(rash);
    // Options alone filter nothing: after every change the filter is built from them for user 2
    // and applied to this one view.
    auto refilter = [&] { applyListFilter(list, listFilterOf(o, Ledger::Expenses, 2)); };
    // Another part's view of the table is nobody's business here.
    TableView other(rash);

    EXPECT_FALSE(setListMonth(o, Ledger::Expenses, 3, 2013));  // "Фильтровать" was off
    setListAllUsers(o, Ledger::Expenses, false);
    setListFilterByMonth(o, Ledger::Expenses, true);
    refilter();
    // Month filter on and not all users: user 2's two records of month 3.
    EXPECT_EQ(list.filterText(), QStringLiteral("UserPoint=2 and Month=3 and Year=2013"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(listFollowsUser(o, Ledger::Expenses));
    // Another month unchecks "Фильтровать": all of user 2's records.
    EXPECT_TRUE(setListMonth(o, Ledger::Expenses, 4, 2013));
    refilter();
    EXPECT_FALSE(o.cbOutListFilter);
    EXPECT_EQ(list.count(), 3);
    // All users with no month filter leaves the view unfiltered, showing all four rows.
    setListAllUsers(o, Ledger::Expenses, true);
    refilter();
    EXPECT_FALSE(list.filterOn());
    EXPECT_EQ(list.count(), 4);
    EXPECT_FALSE(listFollowsUser(o, Ledger::Expenses));
    // Checking the month filter again uses month 4, set above, for every user, which gives one
    // row.
    setListFilterByMonth(o, Ledger::Expenses, true);
    refilter();
    EXPECT_EQ(list.filterText(), QStringLiteral("Month=4 and Year=2013"));
    EXPECT_EQ(list.count(), 1);
    // The filter belongs to one view: a second view of the same table still shows every row.
    EXPECT_FALSE(other.filterOn());
    EXPECT_EQ(other.count(), 4);
}

TEST_F(RecordsTest, MonthTotalsConvertByRateAndRoundHalvesToEven) {
    Table& counts = db.tbCounts();
    // Account 3 gets rate 30 and account 2 no rate. Month 3 then totals 100 × 30 from account 3
    // plus 50 from account 2 counted as it is, 3050; the month 4 record is left out.
    counts.setValue(change.op(), *counts.findCode(3), F::Counts::Kurs, Money::fromUnits(30));
    counts.setValue(change.op(), *counts.findCode(2), F::Counts::Kurs, Value());
    Table& rash = db.tbRash();
    rash.clear(change.op());
    rash.insert(change.op(), {{F::Rash::Code, 1},
                              {F::Rash::CountPoint, 3},
                              {F::Rash::Summ, Money::fromUnits(100)},
                              {F::Rash::Month, 3},
                              {F::Rash::Year, 2013},
                              {F::Rash::UserPoint, 1}});
    rash.insert(change.op(), {{F::Rash::Code, 2},
                              {F::Rash::CountPoint, 2},
                              {F::Rash::Summ, Money::fromUnits(50)},
                              {F::Rash::Month, 3},
                              {F::Rash::Year, 2013},
                              {F::Rash::UserPoint, 2}});
    rash.insert(change.op(), {{F::Rash::Code, 3},
                              {F::Rash::CountPoint, 2},
                              {F::Rash::Summ, Money::fromUnits(7)},
                              {F::Rash::Month, 4},
                              {F::Rash::Year, 2013},
                              {F::Rash::UserPoint, 1}});
    ASSERT_TRUE(change.commit());
    Options& o = w.s().options;
    o.seMonthOut = 3;
    o.seYearOut = 2013;
    o.cbOutListAll = true;
    MonthTotalText t = GetCurMonthRSum(w.s().db, w.s().options, w.s().formats);
    EXPECT_EQ(t.label, QStringLiteral("Расход за 03.2013 = "));
    EXPECT_EQ(t.value, QStringLiteral("3050 руб."));
    o.cbOutListAll = false;  // the current user (1) only
    EXPECT_EQ(GetCurMonthRSum(w.s().db, w.s().options, w.s().formats).value,
              QStringLiteral("3000 руб."));

    struct Case {
        const char* sum;
        int64_t whole;
    };
    // Totals round to whole units with halves going to the even unit: 1234,5 gives 1234 and 1235,5
    // gives 1236, while 0,4999 and 2,5001 go to the nearer unit.
    for (Case c :
         {Case{"1234,5", 1234}, Case{"1235,5", 1236}, Case{"0,4999", 0}, Case{"2,5001", 3}}) {
        rash.setValue(change.op(), *rash.findCode(1), F::Rash::Summ,
                      *Money::parse(QString::fromUtf8(c.sum)));
        counts.setValue(change.op(), *counts.findCode(3), F::Counts::Kurs, Money::fromUnits(1));
        EXPECT_EQ(monthTotal(w.s().db, Ledger::Expenses, 3, 2013, false, 1),
                  Money::fromUnits(c.whole))
            << c.sum;
    }
}

TEST_F(RecordsTest, FindByNoteAndOrderByTitle) {
    Table& rash = db.tbRash();
    TableView list(rash);
    const auto note = [&](std::optional<int32_t> code) {
        return code ? rash.text(*rash.findCode(*code), F::Rash::Info) : QStringLiteral("-");
    };
    // The note matches regardless of letter case and anywhere in the text; an empty text, or one
    // found nowhere, gives no code.
    EXPECT_EQ(note(findByNote(rash, list.rows(), Ledger::Expenses, QStringLiteral("бассейн"))),
              QStringLiteral("Бассейн, абонемент"));
    EXPECT_FALSE(findByNote(rash, list.rows(), Ledger::Expenses, QString()));
    EXPECT_FALSE(findByNote(rash, list.rows(), Ledger::Expenses, QStringLiteral("нет такого")));
    // The first in the shown order: the reversed order finds the last one.
    const int32_t top = rash.maxCode();
    rash.setValue(change.op(), *rash.findCode(top), F::Rash::Info,
                  QStringLiteral("Бассейн, разовый"));
    ASSERT_TRUE(change.commit());
    // With the largest code's note matching too, the ascending order finds a lower code first, and
    // the downward sort finds the largest.
    const auto first = findByNote(rash, list.rows(), Ledger::Expenses, QStringLiteral("БАСС"));
    ASSERT_TRUE(first);
    EXPECT_LT(*first, top);
    list.setSortName(QStringLiteral("Code_DESC"));
    EXPECT_EQ(findByNote(rash, list.rows(), Ledger::Expenses, QStringLiteral("БАСС")), top);
    // Only the shown records count.
    list.setFilter(allOf({fieldIs(rash.schema(), F::Rash::Code, *first)}));
    // With the view reduced to that one record, its code is the one found.
    EXPECT_EQ(findByNote(rash, list.rows(), Ledger::Expenses, QStringLiteral("басс")), first);
    // Column titles map to field names per ledger; a title the ledger does not have gives an empty
    // name.
    EXPECT_EQ(sortFieldForTitle(Ledger::Expenses, QStringLiteral("Категория расхода")),
              QStringLiteral("CatPont"));
    EXPECT_EQ(sortFieldForTitle(Ledger::Expenses, QStringLiteral("Ед.")),
              QStringLiteral("CountPoint"));
    EXPECT_EQ(sortFieldForTitle(Ledger::Incomes, QStringLiteral("Ед.")), QString());
    EXPECT_EQ(sortFieldForTitle(Ledger::Incomes, QStringLiteral("Источник дохода")),
              QStringLiteral("DohodPont"));
}

TEST_F(RecordsTest, ExportWritesTheShownListAsItIs) {
    TableView incomes(db.tbInList());
    // No record has user -1, so only the header line is written; the written file is then handed
    // on to be opened.
    incomes.setFilter(QStringLiteral("UserPoint=-1"));
    exportList(w.s().db, w.s().ui, w.s().formats, w.s().programPath, Ledger::Incomes,
               incomes.rows());
    EXPECT_EQ(w.ui.opened(), QStringList{w.programPath() + "dohod_export.csv"});
    EXPECT_EQ(test::readFile(w.programPath() + "dohod_export.csv"),
              QByteArray("Code; DohodPont; Info; Date; Month; Year; UserPoint; CountPoint; Summ; "
                         "_dohod; _color; _count; _user; _ed\r\n"));

    Table& rash = db.tbRash();
    // A note containing "; " is written as it is, so the line gets one more field than the header
    // names.
    rash.setValue(change.op(), *rash.findCode(1), F::Rash::Info, QStringLiteral("Хлеб; молоко"));
    ASSERT_TRUE(change.commit());
    TableView expenses(rash);
    expenses.setFilter(QStringLiteral("Code=1"));
    const QStringList lines =
        exportLines(w.s().db, w.s().formats, Ledger::Expenses, expenses.rows());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("1; 1; 2; Хлеб; молоко; 30.11.2025; 11; 2025; 1; 1; 3480,5; "
                                       "13231816; Андрей; Кошелёк; Продукты; Супермаркет; руб."));
    EXPECT_EQ(lines[1].split(QStringLiteral("; ")).size(), 17);  // the note splits: no quoting
}

// The program's export follows the rules of every export: a link planted in
// its place that leads into the data folder is not written through, and a
// pipe there is refused instead of waited on; nothing is handed on to open.
TEST_F(RecordsTest, TheExportReplacesNothingItMustNot) {
    // The target name is made a link to the data folder's outlist.adb. The export must refuse it
    // with a StoreError naming the data folder, leaving both the table's bytes and the link
    // unchanged.
    const QString target = w.programPath() + "rash_export.csv";
    ASSERT_TRUE(QFile::link(w.dataPath() + "outlist.adb", target));
    const QByteArray table = test::readFile(w.dataPath() + "outlist.adb");
    TableView all(db.tbRash());
    try {
        exportList(w.s().db, w.s().ui, w.s().formats, w.s().programPath, Ledger::Expenses,
                   all.rows());
        ADD_FAILURE() << "written into the data folder";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("папке данных")))
            << e.message().toStdString();
    }
    EXPECT_EQ(test::readFile(w.dataPath() + "outlist.adb"), table);
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    ASSERT_TRUE(QFile::remove(target));
    // Under the same name, a FIFO must also bring a StoreError rather than a blocking open, and
    // neither attempt hands a file on to be opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    EXPECT_THROW(exportList(w.s().db, w.s().ui, w.s().formats, w.s().programPath, Ledger::Expenses,
                            all.rows()),
                 StoreError);
    EXPECT_TRUE(w.ui.opened().isEmpty());
}

}  // namespace
}  // namespace velmara
