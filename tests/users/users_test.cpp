// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/users.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ledger/list_filters.h"
#include "store/record_codes.h"
#include "store/table_view.h"
#include "support/changes.h"
#include "support/test_world.h"
#include "users/password.h"

namespace velmara {
namespace {

// Keyed by the integer in column 0 of each account row, with 0 when it is missing, and holding
// that row's Sum.
std::map<int, Money> balances(Database& db) {
    std::map<int, Money> out;
    for (Row r : db.tbCounts().allRows()) {
        out[db.tbCounts().intOr(r, 0, 0)] = db.tbCounts().money(r, F::Counts::Sum);
    }
    return out;
}

// Each test gets a fresh loaded world on the default date; db aliases the world's database and
// change collects edits into one operation on it.
class UsersTest : public ::testing::Test {
  protected:
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
};

TEST_F(UsersTest, DeletingAUserTakesExactlyTheirAccountsAndRecords) {
    // User 1 paid once from user 2's card: that record stays.
    db.tbRash().insert(change.op(), {{F::Rash::Code, 100},
                                     {F::Rash::UserPoint, 1},
                                     {F::Rash::CountPoint, 4},
                                     {F::Rash::Summ, Money::fromUnits(10)}});
    // The commit comes before the baseline is taken, so record 100 is part of every count below.
    ASSERT_TRUE(change.commit());
    const auto before = balances(db);
    const int expensesOf2 = static_cast<int>(db.tbRash().rowsWhere(F::Rash::UserPoint, 2).size());
    const int incomesOf2 =
        static_cast<int>(db.tbInList().rowsWhere(F::InList::UserPoint, 2).size());
    // If user 2 had no expenses or incomes, the deletion counts below would prove nothing.
    ASSERT_GT(expensesOf2, 0);
    ASSERT_GT(incomesOf2, 0);
    const int expenses = db.tbRash().liveCount(), incomes = db.tbInList().liveCount();
    // The spy starts after the setup commit, so it only sees saves made by the deletion.
    QSignalSpy saved(&db, &Database::fileSaved);

    // The answer is queued before deleteUser asks for confirmation; the first question asked must
    // be the warning.
    w.ui.answerYes();
    ASSERT_TRUE(deleteUser(w.s().db, w.s().ui, 2));
    EXPECT_EQ(w.ui.questionsAsked().at(0).caption, QStringLiteral("Предупреждение"));
    EXPECT_TRUE(w.ui.questionsAsked().at(0).text.endsWith(QStringLiteral("Продолжить?")));

    // Run on the live database and on one freshly loaded from the files, so the deletion must also
    // have reached disk. Every remaining account keeps its balance; before.at throws if a code
    // appears that was not there before.
    auto check = [&](Database& d) {
        EXPECT_FALSE(d.tbUsers().findCode(2));
        EXPECT_TRUE(d.tbCounts().rowsWhere(F::Counts::User, 2).empty());
        EXPECT_EQ(d.tbRash().liveCount(), expenses - expensesOf2);
        EXPECT_EQ(d.tbInList().liveCount(), incomes - incomesOf2);
        // Record 100 survives although it uses account 4, because it belongs to user 1.
        EXPECT_TRUE(d.tbRash().findCode(100).has_value());
        for (const auto& [code, sum] : balances(d))
            EXPECT_EQ(sum, before.at(code)) << code;
    };
    check(db);
    check(*w.reopen());
    // The files held the deletion with its commit: the save points after it
    // had nothing left to write.
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(UsersTest, AnsweringNoChangesNothing) {
    // The data folder is snapshotted so the check can prove that answering No wrote nothing at
    // all.
    const auto before = test::snapshotFolder(w.dataPath());
    w.ui.answerNo();
    EXPECT_FALSE(deleteUser(w.s().db, w.s().ui, 2));
    EXPECT_TRUE(db.tbUsers().findCode(2).has_value());
    // In the sample, user 2 owns two accounts.
    EXPECT_EQ(db.tbCounts().rowsWhere(F::Counts::User, 2).size(), 2u);
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), before);
}

TEST_F(UsersTest, FindAndAdd) {
    const std::vector<Row> shown = db.tbUsers().allRows();
    // Typed part of a name finds user 2; an empty answer and a cancelled prompt (nullopt) both
    // find nothing.
    w.ui.answerPrompt(QStringLiteral("мар"));
    EXPECT_EQ(findUser(db.tbUsers(), w.ui, shown), 2);
    w.ui.answerPrompt(QString());
    EXPECT_FALSE(findUser(db.tbUsers(), w.ui, shown));
    w.ui.answerPrompt(std::nullopt);
    EXPECT_FALSE(findUser(db.tbUsers(), w.ui, shown));
    // addUser commits on its own, so no changes remain pending; in the sample the new user gets
    // code 4 and is not an admin.
    const int code = addUser(w.s().db);
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(db.hasPendingChanges());
    const Row r = *db.tbUsers().findCode(code);
    EXPECT_FALSE(db.tbUsers().boolean(r, F::Users::IsAdmin));
    // A name of 201 characters is longer than the field takes and throws instead of being stored.
    EXPECT_THROW(renameUser(w.s().db, r, QString(201, QChar(u'я'))), FieldError);
}

TEST_F(UsersTest, ChangingTheCurrentUserRefiltersWhatFollowsTheUser) {
    Options& o = w.s().options;
    // Incomes are set to show all users, so only the expense list should follow the current user.
    o.cbInListAll = true;  // incomes of all users
    o.cbOutListAll = false;
    // Each list owns its view and follows the user itself, as the list
    // pages do.
    TableView expenses(db.tbRash());
    TableView incomes(db.tbInList());
    CurrentUser& current = w.s().currentUser;
    QSignalSpy spy(&current, &CurrentUser::changed);
    // The handler stands in for the list pages: lists that do not follow the user are skipped, the
    // rest get the user's filter and move to their last record.
    QObject::connect(&current, &CurrentUser::changed, [&](int user) {
        for (auto [view, l] :
             {std::pair{&expenses, Ledger::Expenses}, {&incomes, Ledger::Incomes}}) {
            if (!listFollowsUser(o, l)) continue;
            applyListFilter(*view, listFilterOf(o, l, user));
            view->last();
        }
    });
    // set() must emit changed once with the new code and also store it in the database.
    current.set(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(currentUserCode(db), 2);
    EXPECT_EQ(current.code(), 2);
    EXPECT_FALSE(incomes.filterOn());
    EXPECT_EQ(expenses.filterText(), QStringLiteral("UserPoint=2"));
    EXPECT_TRUE(expenses.filterOn());
    EXPECT_GT(expenses.count(), 0);
    EXPECT_LT(expenses.count(), db.tbRash().liveCount());
    // last() leaves the cursor on the final record, so the one-based record number equals the
    // count.
    EXPECT_EQ(expenses.recNo(), expenses.count());
}

TEST_F(UsersTest, StartPasswordFlows) {
    Session& s = w.s();
    // Cancelled at the repetition: no password, box off, "Пароль удален!".
    w.ui.answerPassword(QStringLiteral("секрет"));
    // An empty answer to the repetition counts as cancelling: the password is cleared and the
    // result is false.
    w.ui.answerPassword(QString());
    EXPECT_FALSE(switchStartPassword(s.ui, s.options, true));
    EXPECT_TRUE(s.options.startPassword.isEmpty());
    EXPECT_EQ(w.ui.passwordPrompts(), (QStringList{QStringLiteral("Введите новый пароль:"),
                                                   QStringLiteral("Повторите пароль:")}));
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Пароль удален!")});
    w.ui.clearRecords();

    // Two different answers leave no password and report the mismatch.
    w.ui.answerPassword(QStringLiteral("один"));
    w.ui.answerPassword(QStringLiteral("два"));
    EXPECT_FALSE(switchStartPassword(s.ui, s.options, true));
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Пароли не совпадают!")});
    EXPECT_TRUE(s.options.startPassword.isEmpty());
    w.ui.clearRecords();

    // Matching answers store a hash that accepts the text and, below, its Latin-layout typing.
    w.ui.answerPassword(QStringLiteral("ёжик"));
    w.ui.answerPassword(QStringLiteral("ёжик"));
    EXPECT_TRUE(switchStartPassword(s.ui, s.options, true));
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Пароль установлен!")});
    EXPECT_EQ(w.ui.messages().at(0).caption, QStringLiteral("Информация"));
    EXPECT_TRUE(startPasswordMatches(s.options.startPassword, QStringLiteral("ёжик")));
    // The same keys typed with the Latin layout on.
    EXPECT_TRUE(startPasswordMatches(s.options.startPassword, QStringLiteral("`;br")));
    w.ui.clearRecords();

    // Switching off clears the password and reports it as removed, returning false.
    EXPECT_FALSE(switchStartPassword(s.ui, s.options, false));
    EXPECT_TRUE(s.options.startPassword.isEmpty());
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Пароль удален!")});
}

}  // namespace
}  // namespace velmara
