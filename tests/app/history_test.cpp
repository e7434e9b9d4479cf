// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of every kind of operation, across restarts: what undo
// leaves in the files is the records (values, Codes and record ids) as they
// were before the operation, and what redo leaves is the records as the
// operation left them.
#include "store/history.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <functional>
#include <map>

#include "accounts/account_choice_request.h"
#include "accounts/accounts.h"
#include "accounts/transfer.h"
#include "app/cli.h"
#include "app/history_actions.h"
#include "common/text_file.h"
#include "credits/credit_requests.h"
#include "credits/credits.h"
#include "credits/loans.h"
#include "credits/repayments.h"
#include "ledger/entry_requests.h"
#include "ledger/exchange_files.h"
#include "ledger/records.h"
#include "ledger/reference_books.h"
#include "network/mail_waiting.h"
#include "planning/plan.h"
#include "reminders/reminders.h"
#include "store/record_codes.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"
#include "users/users.h"

namespace velmara {
namespace {

using Records = std::map<std::pair<int, uint32_t>, std::vector<Value>>;

// Every record of every table the history covers, by table and record id,
// read from the files by a fresh database: what a restart would see.
Records onDisk(const test::TestWorld& w) {
    // The returned database stays open until the function returns, and every table below is read
    // from it rather than from the caller's database, so unsaved in-memory state cannot show up
    // here.
    auto d = w.reopen();
    Records out;
    for (int i = 0; i < kMainTableCount; ++i) {
        const TableId id = static_cast<TableId>(i);
        // These three tables are left out of the comparison. A run that adds a history entry or
        // touches settings therefore still compares equal to its undone state when the covered
        // records match.
        if (id == TableId::History || id == TableId::Sets || id == TableId::CountOutDue) continue;
        const Table& t = d->table(id);
        // The key is the table index and record id. A record that keeps its id but gets new values
        // counts as changed, and a re-created record with a new id counts as gone plus new.
        for (Row r : t.allRows())
            out[{i, t.rid(r)}] = t.recordValues(r);
    }
    return out;
}

// Lists what separates the expected records a from the actual records b, one line per key. For
// example, if a holds expense #5 and b does not, the output gets the line "gone: <table name> #5".
std::string differences(const Records& a, const Records& b) {
    std::string out;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) {
            out += "gone: " + schemaOf(static_cast<TableId>(k.first)).name.toStdString() + " #" +
                   std::to_string(k.second) + "\n";
        } else if (it->second != v) {
            out += "changed: " + schemaOf(static_cast<TableId>(k.first)).name.toStdString() + " #" +
                   std::to_string(k.second) + "\n";
        }
    }
    // A second pass finds keys that exist only in b. Keys present in both were already handled by
    // the first pass.
    for (const auto& [k, v] : b) {
        if (!a.count(k)) {
            out += "new: " + schemaOf(static_cast<TableId>(k.first)).name.toStdString() + " #" +
                   std::to_string(k.second) + "\n";
        }
    }
    return out;
}

// Takes whole units. Money::fromRaw takes raw amounts instead, and the history names
// fromRaw(3'505'000) as 350,50, so one unit is 10'000 raw.
Money units(int64_t u) {
    return Money::fromUnits(u);
}

// Only the sum, account, day and text vary; the other fields are fixed constants shared by every
// test here.
Expense expense(Money sum, int account, QDate day, const QString& info) {
    return Expense{1, sum, account, 1, 2, day, info};
}

// Scripts the answer to the next expense dialog. In edit mode it keeps the shown record and
// replaces only its sum and date, so an edit changes just those two fields. Otherwise it builds a
// new expense on account 1. The category values returned are the record's own.
void confirmExpense(test::ScriptedInteraction& ui, Money sum, QDate day) {
    ui.onDialog<ExpenseEntryRequest>([=](const ExpenseEntryRequest& r) {
        Expense e = r.EditMode ? r.record : expense(sum, 1, day, QStringLiteral("такси"));
        e.DlgSum = sum;
        e.DlgDate = day;
        return ExpenseEntryResult{e, e.DlgCat, e.DlgUnCat};
    });
}

// Same scheme as for expenses: an edit keeps the record and swaps in the sum and date, while an
// add builds an income with fixed other fields.
void confirmIncome(test::ScriptedInteraction& ui, Money sum, QDate day) {
    ui.onDialog<IncomeEntryRequest>([=](const IncomeEntryRequest& r) {
        Income i = r.EditMode ? r.record : Income{1, sum, 2, 1, day, QStringLiteral("аванс")};
        i.DlgSum = sum;
        i.DlgDate = day;
        return IncomeEntryResult{i};
    });
}

// Reads field 0 of the first row in the table's row order, falling back to 0. The edit and delete
// cases use it to pick a sample record, so the table must not be empty.
int32_t firstCode(Database& db, TableId id) {
    const Table& t = db.table(id);
    return t.intOr(t.allRows().front(), 0, 0);
}

// A credit of 12 monthly payments of 100 units, dated in January 2013 and starting on 1 April
// 2013.
CreditValues aCredit() {
    CreditValues v;
    v.CredIsCredit = true;
    v.CredName = QStringLiteral("Ипотека");
    v.CredMonthSum = units(100);
    v.CredMonthCount = 12;
    v.CredMonthOut = 12;
    v.CredDate = QDate(2013, 1, 10);
    v.CredDateStart = QDate(2013, 4, 1);
    v.CredDateDolg = QDate(2013, 4, 1);
    return v;
}

// A case must make exactly one history entry in run, since the test expects the entry count to
// grow by one. setUp may be null.
struct Case {
    const char* kind;
    // Made before the history is looked at (a record to change, ...).
    std::function<void(test::TestWorld&)> setUp;
    std::function<void(test::TestWorld&)> run;
};

std::vector<Case> cases() {
    // Shared by every case that needs a date, so the recorded dates are the same across runs.
    const QDate day(2013, 3, 13);
    return {
        {"expense added", nullptr,
         [=](test::TestWorld& w) {
             // 3'505'000 raw is 350,50 units, a sum with a fraction, so the undo and redo checks
             // also cover non-whole amounts.
             confirmExpense(w.ui, Money::fromRaw(3'505'000), day);
             ASSERT_TRUE(addRecord(*w.db, w.ui, day, Ledger::Expenses));
         }},
        {"expense changed", nullptr,
         [=](test::TestWorld& w) {
             // The first expense gets a new sum of 35000 units and a new date; the confirmExpense
             // script keeps its other fields.
             confirmExpense(w.ui, units(35000), day);
             ASSERT_TRUE(
                 editRecord(*w.db, w.ui, day, Ledger::Expenses, firstCode(*w.db, TableId::Rash)));
         }},
        {"expense deleted", nullptr,
         [](test::TestWorld& w) {
             // Confirms the delete question; deleteRecord asks before it removes anything.
             w.ui.answerYes();
             ASSERT_TRUE(
                 deleteRecord(*w.db, w.ui, Ledger::Expenses, firstCode(*w.db, TableId::Rash)));
         }},
        {"income added", nullptr,
         [=](test::TestWorld& w) {
             confirmIncome(w.ui, units(5000), day);
             ASSERT_TRUE(addRecord(*w.db, w.ui, day, Ledger::Incomes));
         }},
        {"income changed", nullptr,
         [=](test::TestWorld& w) {
             confirmIncome(w.ui, units(7), day);
             ASSERT_TRUE(
                 editRecord(*w.db, w.ui, day, Ledger::Incomes, firstCode(*w.db, TableId::InList)));
         }},
        {"income deleted", nullptr,
         [](test::TestWorld& w) {
             w.ui.answerYes();
             ASSERT_TRUE(
                 deleteRecord(*w.db, w.ui, Ledger::Incomes, firstCode(*w.db, TableId::InList)));
         }},
        {"transfer", nullptr,
         [](test::TestWorld& w) {
             // Called directly with a ready result instead of a dialog, and its return value is
             // not checked here; the entry count is checked after the run.
             applyTransfer(*w.db, TransferResult{1, 2, units(250), QStringLiteral("1")},
                           w.s().formats, w.clock.now());
         }},
        {"credit added", nullptr,
         [](test::TestWorld& w) {
             w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{1, aCredit()});
             ASSERT_TRUE(addCredit(*w.db, w.ui, 1));
         }},
        {"credit repaid with its expense",
         [](test::TestWorld& w) {
             // The credit is added in setUp, so the history entry counted by the test is the
             // repayment alone.
             w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{1, aCredit()});
             ASSERT_TRUE(addCredit(*w.db, w.ui, 1));
         },
         [=](test::TestWorld& w) {
             // The credit added in setUp has the highest Code.
             const int32_t code = w.db->tbCredit().maxCode();
             w.ui.answerDialog<RepaymentRequest>(RepaymentResult{day, units(100)});
             // Answered Yes, so the repayment also posts an expense through the scripted expense
             // dialog. The case "credit deleted with its repayments" answers No instead.
             w.ui.answerYes();
             confirmExpense(w.ui, units(100), day);
             ASSERT_TRUE(addRepayment(*w.db, w.ui, w.s().formats, day, code));
         }},
        {"credit deleted with its repayments",
         [=](test::TestWorld& w) {
             w.ui.answerDialog<CreditDialogRequest>(CreditDialogResult{1, aCredit()});
             ASSERT_TRUE(addCredit(*w.db, w.ui, 1));
             w.ui.answerDialog<RepaymentRequest>(RepaymentResult{day, units(100)});
             // No expense for this repayment, so the deletion below removes the credit and its
             // repayment only.
             w.ui.answerNo();
             ASSERT_TRUE(addRepayment(*w.db, w.ui, w.s().formats, day, w.db->tbCredit().maxCode()));
         },
         [](test::TestWorld& w) {
             w.ui.answerYes();
             ASSERT_TRUE(deleteCredit(*w.db, w.ui, w.db->tbCredit().maxCode()));
         }},
        {"money lent", nullptr,
         [](test::TestWorld& w) {
             w.ui.answerDialog<AccountChoiceRequest>(AccountChoiceResult{1, units(300), 1});
             ASSERT_TRUE(lendMoney(*w.db, w.ui, w.clock.today(), 1));
         }},
        {"plan changed", nullptr,
         [](test::TestWorld& w) {
             // addPlanRow returns an optional code, and an empty one means nothing was added.
             const auto code = addPlanRow(*w.db, PlanKind::Expense, 2013, 3);
             ASSERT_TRUE(code);
         }},
        {"category deleted with its expenses", nullptr,
         [](test::TestWorld& w) {
             // Confirms the question before the category and its expenses are deleted.
             w.ui.answerYes();
             ASSERT_TRUE(deleteCategory(*w.db, w.ui, 1));
         }},
        {"categories imported", nullptr,
         [](test::TestWorld& w) {
             // The file is written into the program folder, and its path is given as the scripted
             // answer to the open-file dialog. The Yes answer is queued before it.
             const QString path = w.programPath() + QStringLiteral("cats.txt");
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QStringLiteral("=== Транспорт [3]\r\nБензин [1]\r\nТакси [2]\r\n").toUtf8());
             f.close();
             w.ui.answerYes();
             w.ui.answerOpenFile(path);
             ASSERT_TRUE(importCategories(*w.db, w.ui));
         }},
        {"account added", nullptr, [](test::TestWorld& w) { addAccount(*w.db, 1); }},
        {"account balance set", nullptr,
         [](test::TestWorld& w) {
             // The balance is passed as text with a decimal comma and parsed using the session's
             // formats.
             ASSERT_TRUE(setAccountBalance(*w.db, w.ui, w.s().formats,
                                           *w.db->tbCounts().findCode(1),
                                           QStringLiteral("123,45")));
         }},
        {"user added", nullptr, [](test::TestWorld& w) { addUser(*w.db); }},
        {"reminder added", nullptr, [](test::TestWorld& w) { addReminder(*w.db); }},
        {"mail statement booked",
         [](test::TestWorld& w) {
             // The mail record is created and committed in setUp, so only the booking below counts
             // as the case's one history entry.
             test::Changes c(*w.db);
             createRecord(c.op(), TableId::MailIn,
                          {{F::MailIn::MsgId, QStringLiteral("m1")},
                           {F::MailIn::Part, 1},
                           {F::MailIn::Summ, QStringLiteral("10.5")},
                           {F::MailIn::State, 0}});
             ASSERT_TRUE(c.commit());
         },
         [=](test::TestWorld& w) {
             // The expense and the booking share one Operation, so both land in one history entry
             // and are undone together.
             Database::Operation op(*w.db);
             // 105'000 raw is 10.5 units, the same sum as the statement's "10.5".
             postRecord(op, expense(Money::fromRaw(105'000), 1, day, QStringLiteral("почта")));
             markStatementBooked(op, w.db->table(TableId::MailIn).maxCode());
             op.commit();
         }},
    };
}

TEST(History, EveryKindOfOperationIsUndoneAndRedoneAcrossRestarts) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        test::TestWorld w;
        if (c.setUp) c.setUp(w);
        // Counted after setUp, so only the run's own entry is compared.
        const size_t entries = w.db->history().entries().size();
        const Records before = onDisk(w);
        c.run(w);
        const Records after = onDisk(w);
        // Guards against a case that does nothing. Without this check, undo would trivially leave
        // the records as they were before.
        ASSERT_NE(before, after) << "the operation changed nothing";
        ASSERT_EQ(w.db->history().entries().size(), entries + 1);
        // Closes the database, so every later step works only from what was written to the files.
        w.db.reset();

        // Two rounds show that a redone entry can be undone again and that the files follow each
        // time.
        for (int round = 0; round < 2; ++round) {
            {
                // The inner block closes d before onDisk opens its own database over the same
                // files.
                auto d = w.reopen();  // a restart before each step
                ASSERT_EQ(d->history().nextUndo()->what.isEmpty(), false);
                ASSERT_TRUE(d->history().undo());
            }
            const Records undone = onDisk(w);
            EXPECT_EQ(undone, before) << differences(before, undone);
            {
                auto d = w.reopen();
                // After an undo there must be something to redo, and it must not also be the next
                // undo.
                ASSERT_TRUE(d->history().nextRedo());
                EXPECT_FALSE(d->history().nextUndo() &&
                             d->history().nextUndo()->code == d->history().nextRedo()->code);
                ASSERT_TRUE(d->history().redo());
            }
            const Records redone = onDisk(w);
            EXPECT_EQ(redone, after) << differences(after, redone);
        }
    }
}

TEST(History, NamesTheOperationAndItsSum) {
    test::TestWorld w;
    confirmExpense(w.ui, Money::fromRaw(3'505'000), QDate(2026, 12, 13));
    ASSERT_TRUE(addRecord(*w.db, w.ui, QDate(2026, 12, 13), Ledger::Expenses));
    const auto e = w.db->history().nextUndo();
    ASSERT_TRUE(e);
    const QString category = w.db->tbCat().text(*w.db->tbCat().findCode(1), F::Cat::Name);
    // The text combines the kind, the sum with a decimal comma, the name of category 1 and the
    // date as dd.MM.yyyy.
    EXPECT_EQ(e->what, QStringLiteral("расход 350,50 «%1», 13.12.2026").arg(category));
    EXPECT_EQ(e->sum, Money::fromRaw(3'505'000));
    EXPECT_EQ(e->when, w.clock.now());
    EXPECT_EQ(undoText(*w.db), QStringLiteral("Отменить: ") + e->what);
    EXPECT_EQ(redoText(*w.db), QStringLiteral("Вернуть"));
    // Settings are no operation of the history.
    {
        // A commit that only touches the settings table adds no entry, so the count stays at the
        // one expense.
        Database::Operation op(*w.db);
        w.db->tbSets().insert(op, {{F::Sets::Name, QStringLiteral("x")}});
        op.commit();
    }
    EXPECT_EQ(w.db->history().entries().size(), 1u);
}

TEST(History, ANewOperationDropsRedoAndOnlyTheNewestAreKept) {
    test::TestWorld w;
    auto add = [&](int i) {
        Database::Operation op(*w.db);
        postRecord(op, expense(units(i), 1, QDate(2013, 3, 1), QString::number(i)));
        op.commit();
    };
    // Five more operations than are kept, so the five oldest entries must be dropped.
    for (int i = 1; i <= OperationHistory::kKept + 5; ++i)
        add(i);
    auto entries = w.db->history().entries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(OperationHistory::kKept));
    // entries().front() holds the last sum posted, so the list runs from newest to oldest.
    EXPECT_EQ(entries.front().sum, units(OperationHistory::kKept + 5));
    ASSERT_TRUE(w.db->history().undo());
    ASSERT_TRUE(w.db->history().undo());
    EXPECT_TRUE(w.db->history().nextRedo());
    // A new commit after two undos discards both undone entries, and nothing is left to redo.
    add(1000);
    EXPECT_FALSE(w.db->history().nextRedo());
    // The two undone entries went, the new one came.
    EXPECT_EQ(w.reopen()->history().entries().size(),
              static_cast<size_t>(OperationHistory::kKept - 1));
}

TEST(History, AnUndoOverRecordsChangedOutsideIsRefusedWhole) {
    test::TestWorld w;
    w.ui.answerYes();
    // The deletion is one history entry whose undo would put category Code 1 back.
    ASSERT_TRUE(deleteCategory(*w.db, w.ui, 1));
    w.db.reset();
    // Another program put a category of that Code back by hand.
    {
        auto d = w.reopen();
        test::Changes c(*d);
        Table& cat = d->tbCat();
        cat.insert(c.op(), {{F::Cat::Code, 1}, {F::Cat::Name, QStringLiteral("чужая")}});
        // Kept out of the history, as a foreign program's change would be.
        ASSERT_TRUE(c.commit());
        // That commit is itself an entry; drop it as if it never were.
        test::Changes drop(*d);
        Table& h = d->tbHistory();
        // Removes the newest history entry, which is the one the insert's commit made. The
        // category deletion is then the next undo again.
        h.remove(drop.op(), *h.findCode(h.maxCode()));
        ASSERT_TRUE(drop.commit());
    }
    auto d = w.reopen();
    const Records before = onDisk(w);
    test::ScriptedInteraction ui;
    // Undoing would re-create Code 1 while a record with that Code already exists, so the whole
    // undo is refused with one message and the files stay as they were.
    EXPECT_FALSE(undoLast(*d, ui));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("нельзя отменить")))
        << ui.messages()[0].text.toStdString();
    EXPECT_EQ(onDisk(w), before);
}

TEST(History, AnUndoneTransferIsMarkedInTheLog) {
    test::TestWorld w;
    const TransferDone done = applyTransfer(
        *w.db, TransferResult{1, 2, units(250), QStringLiteral("1")}, w.s().formats, w.clock.now());
    // logged means the transfer's lines reached the log file when it committed.
    ASSERT_TRUE(done.logged);
    EXPECT_TRUE(w.db->history().nextUndo()->what.startsWith(QStringLiteral("перевод 250,00")));
    ASSERT_TRUE(w.db->history().undo());
    const QStringList log = readTransferHistory(*w.db);
    // The transfer's five lines stay; the block below tells it was cancelled.
    ASSERT_EQ(log.size(), 8) << log.join(u'|').toStdString();
    EXPECT_EQ(log.mid(0, 5), done.logLines);
    EXPECT_TRUE(log[6].startsWith(QStringLiteral("Перевод отменен: ")));
    EXPECT_TRUE(log[7].contains(QStringLiteral("перевод 250,00")));
}

TEST(History, UndoToAChosenPointIsOneOperation) {
    test::TestWorld w;
    const Records before = onDisk(w);
    for (int i = 1; i <= 3; ++i) {
        Database::Operation op(*w.db);
        postRecord(op, expense(units(i), 1, QDate(2013, 3, 1), QString::number(i)));
        op.commit();
    }
    const auto entries = w.db->history().entries();
    // The newest entry comes first, so back() is the oldest of the three, and undoing to it undoes
    // all of them.
    w.ui.onDialog<HistoryChoiceRequest>([&](const HistoryChoiceRequest& r) {
        EXPECT_EQ(r.entries.size(), 3u);
        return HistoryChoiceResult{r.entries.back().code};
    });
    // Confirms the undo of the chosen range.
    w.ui.answerYes();
    ASSERT_TRUE(undoFromList(*w.db, w.ui));
    // The records equal the state before all three commits, yet every entry stays listed, only
    // marked as undone.
    EXPECT_EQ(onDisk(w), before);
    for (const HistoryEntry& e : w.db->history().entries())
        EXPECT_TRUE(e.undone);
}

TEST(History, TheCommandLinePrintsTheHistory) {
    test::TestWorld w;
    addReminder(*w.db);
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // --home points the command line at the test's program folder, so it reads that folder's
    // history.
    ASSERT_EQ(runCli({QStringLiteral("--home"), w.programPath(), QStringLiteral("history")}, out,
                     err, QString()),
              kCliOk)
        << err.data().toStdString();
    const QString text = QString::fromUtf8(out.data());
    // The reminder's entry name sits between tab characters, which shows the output is
    // tab-separated.
    EXPECT_TRUE(text.contains(QStringLiteral("\tновое напоминание\t"))) << text.toStdString();
}

// The records every table the history covers holds in memory now.
Records inMemory(const Database& d) {
    // Same tables and keys as onDisk, but read from the given database's memory without reopening
    // it. This lets a failed undo be checked for in-memory leftovers.
    Records out;
    for (int i = 0; i < kMainTableCount; ++i) {
        const TableId id = static_cast<TableId>(i);
        if (id == TableId::History || id == TableId::Sets || id == TableId::CountOutDue) continue;
        const Table& t = d.table(id);
        for (Row r : t.allRows())
            out[{i, t.rid(r)}] = t.recordValues(r);
    }
    return out;
}

// The disk fills at every write of an undo in turn: until one succeeds,
// each refused undo is told, changes nothing in memory or in the files,
// and leaves its entry to be undone; the one that succeeds is whole, and an
// undone transfer is marked in its log once.
TEST(History, AnUndoOnAFullDiskChangesNothingAndIsTold) {
    struct Op {
        const char* kind;
        std::function<void(test::TestWorld&)> run;
        // Selects the log check at the end: only a transfer adds lines to the transfer log when
        // undone.
        bool transfer;
    };
    const Op ops[] = {
        {"transfer",
         [](test::TestWorld& w) {
             applyTransfer(*w.db, TransferResult{1, 2, units(250), QStringLiteral("1")},
                           w.s().formats, w.clock.now());
         },
         true},
        {"category deleted with its expenses",
         [](test::TestWorld& w) {
             w.ui.answerYes();
             ASSERT_TRUE(deleteCategory(*w.db, w.ui, 1));
         },
         false},
    };
    // Installed once; each database that names it sends its file writes through the fault hooks.
    test::FaultyVfs::install();
    for (const Op& o : ops) {
        SCOPED_TRACE(o.kind);
        test::TestWorld w;
        // The session is dropped first and rebuilt afterwards, because it is constructed over the
        // database being replaced.
        w.session.reset();
        w.db = std::make_unique<Database>(w.dataPath(), test::FaultyVfs::name());
        ASSERT_TRUE(w.db->loadAll());
        w.session = std::make_unique<Session>(*w.db, w.clock, w.ui, w.programPath());
        const Records before = onDisk(w);
        o.run(w);
        const Records after = onDisk(w);
        ASSERT_NE(before, after);
        // The entry that must stay next in line for undo after every failed attempt.
        const int32_t entry = w.db->history().nextUndo()->code;
        // The log as it was before any undo attempt, compared after each failure.
        const QStringList log = readTransferHistory(*w.db);
        bool undone = false;
        int failures = 0;
        // failAfter(n) lets n writes through before it reports a full disk. Each pass lets one
        // more write succeed, until the undo commits; 500 passes is the upper bound.
        for (int n = 0; n < 500 && !undone; ++n) {
            w.ui.clearRecords();
            test::FaultyVfs::failAfter(n, test::FaultyVfs::Failure::DiskFull);
            undone = undoLast(*w.db, w.ui);
            // Healed before the checks, so reading the files back cannot fail on its own.
            test::FaultyVfs::heal();
            if (undone) break;
            ++failures;
            ASSERT_EQ(w.ui.messages().size(), 1u) << n;
            EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
            EXPECT_TRUE(w.ui.messages()[0].text.startsWith(
                QStringLiteral("Не удалось сохранить изменения")))
                << w.ui.messages()[0].text.toStdString();
            // A refused undo must leave memory exactly as the operation left it, with nothing
            // pending.
            EXPECT_EQ(inMemory(*w.db), after) << n;
            EXPECT_FALSE(w.db->hasPendingChanges());
            ASSERT_EQ(w.db->history().nextUndo()->code, entry);
            EXPECT_EQ(onDisk(w), after) << n;
            // A restart must also see the entry still to be undone and nothing to redo.
            const auto again = w.reopen();
            ASSERT_TRUE(again->history().nextUndo());
            EXPECT_EQ(again->history().nextUndo()->code, entry);
            EXPECT_FALSE(again->history().nextRedo());
            EXPECT_EQ(readTransferHistory(*w.db), log);
        }
        ASSERT_TRUE(undone);
        // At least the earliest cut-off points must have failed, or no failure was tested.
        EXPECT_GT(failures, 0);
        // The undo committed on the last writes the disk took; the log's
        // lines then stay due, and the person is warned of that alone.
        for (const auto& m : w.ui.messages())
            EXPECT_EQ(m.caption, QStringLiteral("Предупреждение")) << m.text.toStdString();
        // With the disk healed, the log lines still waiting are written now.
        EXPECT_TRUE(appendDueTransferLines(*w.db));
        EXPECT_EQ(onDisk(w), before) << differences(before, onDisk(w));
        EXPECT_EQ(w.reopen()->history().nextRedo()->code, entry);
        const QStringList now = readTextLines(w.dataPath() + QString::fromLatin1(kTransferLogFile))
                                    .value_or(QStringList());
        if (o.transfer) {
            // Exactly three lines are added below the old log, with a single cancellation note. A
            // failed attempt therefore never left a note of its own.
            ASSERT_EQ(now.size(), log.size() + 3) << now.join(u'|').toStdString();
            EXPECT_EQ(now.mid(0, log.size()), log);
            EXPECT_EQ(now.filter(QStringLiteral("Перевод отменен: ")).size(), 1);
        } else {
            // Deleting a category writes no transfer log lines, so its undo leaves the log
            // untouched.
            EXPECT_EQ(now, log);
        }
    }
}

}  // namespace
}  // namespace velmara
