// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut at every sync point of an expense, a transfer and a repayment
// booked as an expense: the disk keeps only what was synced, and the next
// start must find the data as they were before the operation or as they are
// after it, never a mix, and never a load error. The transfer log names the
// transfer exactly when its money moved.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include "accounts/transfer.h"
#include "common/formats.h"
#include "common/text_file.h"
#include "credits/credit_requests.h"
#include "credits/repayments.h"
#include "ledger/entry_requests.h"
#include "ledger/records.h"
#include "store/database.h"
#include "store/record_codes.h"
#include "store/sample_data.h"
#include "support/power_loss_vfs.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

const QDate kToday(2013, 3, 15);

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& n : QDir(from).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(from + n, to + n)) << n.toStdString();
}

// The records of every table and the lines of the transfer log, as the next
// start finds them (after it appended the log lines still due).
QStringList stateAfterStart(const QString& folder) {
    Database db(folder);
    const Status s = db.loadAll();
    EXPECT_TRUE(s) << s.message().toStdString();
    if (!s) return {QStringLiteral("load error")};
    QString why;
    EXPECT_TRUE(appendDueTransferLines(db, &why)) << why.toStdString();
    QStringList out;
    for (int i = 0; i < kTableCount; ++i) {
        const Table& t = db.table(static_cast<TableId>(i));
        if (!t.schema().stored()) continue;
        for (Row r : t.allRows()) {
            QStringList cells{t.name(), QString::number(t.rid(r))};
            for (int f = 0; f < static_cast<int>(t.schema().fields.size()); ++f) {
                // When a history entry was made is the moment of each run.
                if (t.id() == TableId::History && f == F::History::Stamp) continue;
                const Value v = t.value(r, f);
                cells << (v.isDate()    ? v.toDate().toString(Qt::ISODate)
                          : v.isMoney() ? QString::number(v.toMoney().raw())
                          : v.isInt()   ? QString::number(v.toInt())
                          : v.isBool()  ? QString::number(v.toBool())
                          : v.isReal()  ? QString::number(v.toReal(), 'g', 17)
                                        : v.toText());
            }
            out << cells.join(QLatin1Char('|'));
        }
    }
    out << readTextLines(folder + QString::fromLatin1(kTransferLogFile)).value_or(QStringList());
    return out;
}

struct Operation {
    const char* name;
    std::function<void(Database&, test::ScriptedInteraction&)> run;
};

Expense anExpense() {
    Expense x;
    x.DlgUser = 1;
    x.DlgSum = Money::fromUnits(520);
    x.DlgCount = 1;
    x.DlgCat = 1;
    x.DlgDate = kToday;
    x.DlgInfo = QStringLiteral("Хлеб");
    return x;
}

TEST(PowerLoss, EveryCutShowsTheStateBeforeOrAfterNeverAMix) {
    test::PowerLossVfs::install();
    test::TempFolder dir;
    const QString prepared = dir.path() + QStringLiteral("prepared/");
    ASSERT_TRUE(createDataFolder(prepared));
    int32_t credit = 0;
    {
        Database db(prepared);
        ASSERT_TRUE(db.loadAll());
        Database::Operation op(db);
        credit = db.tbCredit().intOr(createRecord(op, TableId::Credit,
                                                  {{F::Credit::Name, QStringLiteral("Автомобиль")},
                                                   {F::Credit::UserPoint, 1},
                                                   {F::Credit::IsCredit, true},
                                                   {F::Credit::Disabled, false},
                                                   {F::Credit::MonthCount, 12},
                                                   {F::Credit::MonthOut, 12},
                                                   {F::Credit::MonthSum, Money::fromUnits(1000)},
                                                   {F::Credit::DateStart, kToday}}),
                                     F::Credit::Code, 0);
        op.commit();
        // An earlier transfer, so that the log has lines before.
        static_cast<void>(applyTransfer(db, TransferResult{2, 1, Money::fromUnits(5), "1"},
                                        Formats(), QDateTime(kToday, QTime(9, 0))));
    }
    const Formats formats;
    const Operation operations[] = {
        {"an expense",
         [](Database& db, test::ScriptedInteraction& ui) {
             ui.answerDialog<ExpenseEntryRequest>(ExpenseEntryResult{anExpense(), 1, 0});
             ASSERT_TRUE(addRecord(db, ui, kToday, Ledger::Expenses));
         }},
        {"a transfer",
         [&](Database& db, test::ScriptedInteraction&) {
             const TransferDone done =
                 applyTransfer(db, TransferResult{1, 3, Money::fromUnits(3000), "30"}, formats,
                               QDateTime(kToday, QTime(12, 0)));
             EXPECT_TRUE(done.logged);
         }},
        {"a repayment booked as an expense",
         [&](Database& db, test::ScriptedInteraction& ui) {
             ui.onDialog<RepaymentRequest>([](const RepaymentRequest& r) {
                 return RepaymentResult{r.PayDate, r.PaySum};
             });
             ui.answerYes();  // booked as an expense
             Expense x = anExpense();
             x.DlgSum = Money::fromUnits(1000);
             ui.answerDialog<ExpenseEntryRequest>(ExpenseEntryResult{x, 1, 0});
             ASSERT_TRUE(addRepayment(db, ui, formats, kToday, credit));
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        const QStringList before = stateAfterStart(prepared);
        // The operation whole, counting its sync points.
        const QString whole = dir.path() + QStringLiteral("whole/");
        QDir(whole).removeRecursively();
        copyFolder(prepared, whole);
        int points = 0;
        {
            Database db(whole, test::PowerLossVfs::name());
            ASSERT_TRUE(db.loadAll());
            test::ScriptedInteraction ui;
            test::PowerLossVfs::begin(whole, dir.path() + QStringLiteral("unused/"), -1);
            op.run(db, ui);
            points = test::PowerLossVfs::end();
        }
        const QStringList after = stateAfterStart(whole);
        ASSERT_NE(after, before);
        ASSERT_GT(points, 3);
        int sawBefore = 0, sawAfter = 0;
        for (int cut = 0; cut <= points; ++cut) {
            SCOPED_TRACE(cut);
            const QString folder = dir.path() + QStringLiteral("run/");
            const QString picture = dir.path() + QStringLiteral("picture/");
            QDir(folder).removeRecursively();
            QDir(picture).removeRecursively();
            copyFolder(prepared, folder);
            {
                Database db(folder, test::PowerLossVfs::name());
                ASSERT_TRUE(db.loadAll());
                test::ScriptedInteraction ui;
                test::PowerLossVfs::begin(folder, picture, cut);
                op.run(db, ui);
                test::PowerLossVfs::end();
            }
            // The disk after the cut, where the folder was: the journals
            // name their super-journal by its full path.
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QDir().rename(picture, folder));
            const QStringList found = stateAfterStart(folder);
            // A cut after the operation returned keeps all of it.
            if (cut == points) {
                EXPECT_EQ(found, after);
            }
            if (found == before) {
                ++sawBefore;
            } else if (found == after) {
                ++sawAfter;
            } else {
                QStringList odd;
                for (const QString& l : found) {
                    if (!before.contains(l) && !after.contains(l)) odd << l;
                }
                QStringList missing;
                for (const QString& l : after) {
                    if (!found.contains(l)) missing << l;
                }
                ADD_FAILURE() << "a state that is neither before nor after; lines of neither:\n"
                              << odd.join(QLatin1Char('\n')).toStdString()
                              << "\nlines of after missing:\n"
                              << missing.join(QLatin1Char('\n')).toStdString();
            }
        }
        // Both outcomes occur: the cut points span the commit.
        EXPECT_GT(sawBefore, 0);
        EXPECT_GT(sawAfter, 0);
    }
}

// A commit of a change to one table joins only that table's file and the
// history of operations (whose entry goes with it): no other file changes,
// whatever instant the power goes, and once it returned a power cut keeps it
// (its journals' deletion reached the disk with the folder).
TEST(PowerLoss, ACommitTouchesOnlyItsFilesAndIsKeptOnceItReturned) {
    test::PowerLossVfs::install();
    test::TempFolder dir;
    const QString prepared = dir.path() + QStringLiteral("prepared/");
    ASSERT_TRUE(createDataFolder(prepared));
    const struct {
        const char* name;
        const char* file;
        std::function<void(Database&)> run;
    } operations[] = {
        {"a category renamed", "cat.adb",
         [](Database& db) {
             Database::Operation op(db);
             db.tbCat().setValue(op, db.tbCat().allRows().front(), F::Cat::Name,
                                 QStringLiteral("Продукты и хозяйство"));
             op.commit();
         }},
        {"an expense's note changed", "outlist.adb",
         [](Database& db) {
             Database::Operation op(db);
             db.tbRash().setValue(op, db.tbRash().allRows().front(), F::Rash::Info,
                                  QStringLiteral("Хлеб и молоко"));
             op.commit();
         }},
    };
    const auto pristine = test::snapshotFolder(prepared);
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        const QStringList before = stateAfterStart(prepared);
        const QString whole = dir.path() + QStringLiteral("whole/");
        QDir(whole).removeRecursively();
        copyFolder(prepared, whole);
        int points = 0;
        {
            Database db(whole, test::PowerLossVfs::name());
            ASSERT_TRUE(db.loadAll());
            test::PowerLossVfs::begin(whole, dir.path() + QStringLiteral("unused/"), -1);
            op.run(db);
            points = test::PowerLossVfs::end();
        }
        const QStringList after = stateAfterStart(whole);
        ASSERT_NE(after, before);
        for (int cut = 0; cut <= points; ++cut) {
            SCOPED_TRACE(cut);
            const QString folder = dir.path() + QStringLiteral("run/");
            const QString picture = dir.path() + QStringLiteral("picture/");
            QDir(folder).removeRecursively();
            QDir(picture).removeRecursively();
            copyFolder(prepared, folder);
            {
                Database db(folder, test::PowerLossVfs::name());
                ASSERT_TRUE(db.loadAll());
                test::PowerLossVfs::begin(folder, picture, cut);
                op.run(db);
                test::PowerLossVfs::end();
            }
            const auto onDisk = test::snapshotFolder(picture);
            for (auto it = onDisk.begin(); it != onDisk.end(); ++it) {
                const QString& name = it.key();
                // The file, the history, their journals and the super-journal.
                if (name.startsWith(QLatin1String(op.file)) ||
                    name.startsWith(QLatin1String("history.adb")) ||
                    name.contains(QLatin1String("-mj"))) {
                    continue;
                }
                EXPECT_EQ(it.value(), pristine.value(name)) << name.toStdString();
            }
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QDir().rename(picture, folder));
            const QStringList found = stateAfterStart(folder);
            EXPECT_TRUE(found == before || found == after);
            if (cut == points) {
                EXPECT_EQ(found, after);
            }
        }
    }
}

}  // namespace
}  // namespace velmara
