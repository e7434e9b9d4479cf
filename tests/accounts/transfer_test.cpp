// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers between accounts, the rate read from the dialog, the log
// "countout.txt", and the checks of the transfer and account choice dialogs'
// logic.
#include "accounts/transfer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "accounts/account_choice.h"
#include "accounts/inactive_accounts.h"
#include "accounts/transfer_entry.h"
#include "common/formats.h"
#include "common/text_file.h"
#include "store/record_codes.h"
#include "support/changes.h"
#include "support/faulty_vfs.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Sample: user 1 Андрей has 1 Кошелёк (руб., default), 2 Карта Сбербанка
// (руб.) and 3 Долларовый вклад ($); user 2 Марина has 4 Кошелёк (default)
// and 5 Карта Тинькофф; user 3 Соня has 6 Копилка.
class TransferTest : public ::testing::Test {
  protected:
    Money balance(int code) {
        return db.tbCounts().money(*db.tbCounts().findCode(code), F::Counts::Sum);
    }
    void setBalance(int code, const char16_t* sum) {
        db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(code), F::Counts::Sum,
                               *Money::parse(sum));
        ASSERT_TRUE(change.commit());
    }
    QString logPath() const { return w.dataPath() + QString::fromLatin1(kTransferLogFile); }
    TransferDone transfer(int from, int to, const char16_t* sum, const QString& rate) {
        return applyTransfer(db, TransferResult{from, to, *Money::parse(sum), rate}, formats,
                             w.clock.now());
    }
    test::TestWorld w;
    Database& db = *w.db;
    test::Changes change{db};
    InactiveAccounts marks{db};
    Formats formats;  // Russian: decimal comma, dd.MM.yyyy
};

TEST(TransferRateTest, ReadingTheRateField) {
    struct Case {
        const char* typed;
        bool taken;
        int64_t mantissa;
        int decimals;
    };
    const Case cases[] = {
        {"", true, 1, 0},
        {"0", true, 1, 0},
        {" 30 ", true, 30, 0},
        {"92,5", true, 925, 1},
        {"92.50", true, 925, 1},
        {",5", true, 5, 1},
        {"0,011111", true, 11111, 6},
        {"007", true, 7, 0},
        {",", false, 0, 0},
        {"0,0", false, 0, 0},
        {"00", false, 0, 0},
        {"1,2,3", false, 0, 0},
        {"abc", false, 0, 0},
        {"-3", false, 0, 0},
        {"0,0000000000001", false, 0, 0},
        {"1234567890123456789", false, 0, 0},
    };
    for (const Case& c : cases) {
        const RateReading r = readTransferRate(QString::fromUtf8(c.typed), QLatin1Char(','));
        ASSERT_EQ(r.rate.has_value(), c.taken) << c.typed;
        if (!c.taken) {
            EXPECT_FALSE(r.error.isEmpty()) << c.typed;
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.typed).trimmed())) << c.typed;
            continue;
        }
        EXPECT_EQ(r.rate->mantissa(), c.mantissa) << c.typed;
        EXPECT_EQ(r.rate->decimals(), c.decimals) << c.typed;
    }
}

TEST(TransferRateTest, TheConvertedSumIsRoundedToKopecksHalfAwayFromZero) {
    struct Case {
        const char16_t* sum;
        const char* rate;
        const char16_t* converted;
    };
    const Case cases[] = {
        {u"3000", "30", u"100"}, {u"100", "1", u"100"},
        {u"100", "", u"100"},    {u"100", "3", u"33,33"},
        {u"200", "3", u"66,67"}, {u"0,05", "10", u"0,01"},
        {u"0,04", "10", u"0"},   {u"1000", "0,011111", u"90000,9"},
        {u"10", "0,5", u"20"},
    };
    for (const Case& c : cases) {
        const RateReading r = readTransferRate(QString::fromUtf8(c.rate), QLatin1Char(','));
        ASSERT_TRUE(r) << c.rate;
        EXPECT_EQ(r.rate->convert(*Money::parse(c.sum)), *Money::parse(c.converted))
            << c.rate << " " << QString::fromUtf16(c.sum).toStdString();
    }
    // A result that would not fit the range of money is refused, not wrapped.
    const RateReading tiny = readTransferRate(QStringLiteral("0,000001"), QLatin1Char(','));
    EXPECT_THROW(tiny.rate->convert(Money::fromUnits(Money::kMaxUnits)), MoneyRangeError);
}

TEST_F(TransferTest, BothBalancesChangeAndTheLogGetsFiveLines) {
    setBalance(1, u"5000");
    setBalance(3, u"10");
    const TransferDone done = transfer(1, 3, u"3000", QStringLiteral("30"));
    EXPECT_EQ(balance(1), Money::fromUnits(2000));
    EXPECT_EQ(balance(3), Money::fromUnits(110));
    EXPECT_EQ(done.converted, Money::fromUnits(100));
    const QStringList expected{QString(),
                               QStringLiteral("Дата/время перевода: 15.03.2013 12:00:00"),
                               QStringLiteral("Счет источник: Кошелёк (2000) [user: 1]"),
                               QStringLiteral("Счет приемник: Долларовый вклад (110) [user: 1]"),
                               QStringLiteral("Сумма: 3000")};
    EXPECT_TRUE(done.logged);
    EXPECT_EQ(readTextLines(logPath()), expected);
    // Committed: a restart sees both balances.
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(1), F::Counts::Sum),
              Money::fromUnits(2000));
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(3), F::Counts::Sum),
              Money::fromUnits(110));

    // A second transfer, to another user, only appends.
    transfer(3, 4, u"0,5", QStringLiteral("0,01"));
    EXPECT_EQ(balance(3), *Money::parse(u"109,5"));
    EXPECT_EQ(balance(4), Money::fromUnits(5350));
    const QStringList log = *readTextLines(logPath());
    ASSERT_EQ(log.size(), 10);
    EXPECT_EQ(log.mid(0, 5), expected);
    EXPECT_EQ(log[7], QStringLiteral("Счет источник: Долларовый вклад (109,5) [user: 1]"));
    EXPECT_EQ(log[8], QStringLiteral("Счет приемник: Кошелёк (5350) [user: 2]"));
    EXPECT_EQ(log[9], QStringLiteral("Сумма: 0,5"));
    EXPECT_EQ(readTransferHistory(db), log);
}

TEST_F(TransferTest, ToTheSameAccountOnlyTheDifferenceMoves) {
    setBalance(2, u"700");
    transfer(2, 2, u"100", QStringLiteral("1"));
    EXPECT_EQ(balance(2), Money::fromUnits(700));
    const QStringList log = *readTextLines(logPath());
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[2], QStringLiteral("Счет источник: Карта Сбербанка (700) [user: 1]"));
    EXPECT_EQ(log[3], QStringLiteral("Счет приемник: Карта Сбербанка (700) [user: 1]"));

    // At the very bottom of the range a step through -sum would not fit;
    // the transfer to itself at rate 2 only loses half the sum.
    const Money bottom = -Money::fromUnits(Money::kMaxUnits);
    db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(2), F::Counts::Sum, bottom);
    ASSERT_TRUE(change.commit());
    EXPECT_THROW(transfer(2, 2, u"100", QStringLiteral("2")), MoneyRangeError);
    transfer(2, 2, u"100", QStringLiteral("0,5"));  // gains 100
    EXPECT_EQ(balance(2), bottom + Money::fromUnits(100));
}

// A refused transfer changes no balance and writes no line.
TEST_F(TransferTest, RefusedTransfersChangeNothing) {
    setBalance(1, u"5000");
    setBalance(4, u"100");
    const Money top = Money::fromUnits(Money::kMaxUnits);
    struct Case {
        int from, to;
        const char16_t* sum;
        const char* rate;
    };
    const Case cases[] = {
        {1, 999, u"100", "1"},  // no target: the money would vanish
        {999, 1, u"100", "1"},  // no source: the money would come from nowhere
        {1, 4, u"100", "0,0"},  // a rate of zero
        {1, 4, u"100", "x"},    // a rate that is no number
        {1, 4, u"-100", "1"},   // below zero
    };
    for (const Case& c : cases) {
        EXPECT_THROW(transfer(c.from, c.to, c.sum, QString::fromUtf8(c.rate)), Error) << c.rate;
    }
    // The target would leave the range of money: the source is not touched.
    db.tbCounts().setValue(change.op(), *db.tbCounts().findCode(4), F::Counts::Sum, top);
    ASSERT_TRUE(change.commit());
    EXPECT_THROW(transfer(1, 4, u"100", QStringLiteral("1")), MoneyRangeError);
    EXPECT_EQ(balance(1), Money::fromUnits(5000));
    EXPECT_EQ(balance(4), top);
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(db.hasPendingChanges());
}

TEST_F(TransferTest, AFailedCommitLeavesBalancesAndLogAsTheyWere) {
    test::FaultyVfs::install();
    Database faulty(w.dataPath(), test::FaultyVfs::name());
    ASSERT_TRUE(faulty.loadAll());
    ASSERT_TRUE(appendTextLines(logPath(), {QString(), QStringLiteral("раньше")}));
    const QByteArray logBefore = [&] {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Table& c = faulty.tbCounts();
    const Money from = c.money(*c.findCode(1), F::Counts::Sum);
    const Money to = c.money(*c.findCode(4), F::Counts::Sum);
    test::FaultyVfs::failAfter(0);
    EXPECT_THROW(applyTransfer(faulty, TransferResult{1, 4, Money::fromUnits(100), "1"}, formats,
                               w.clock.now()),
                 StoreError);
    test::FaultyVfs::heal();
    EXPECT_EQ(c.money(*c.findCode(1), F::Counts::Sum), from);
    EXPECT_EQ(c.money(*c.findCode(4), F::Counts::Sum), to);
    QFile f(logPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), logBefore);
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(1), F::Counts::Sum), from);
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(4), F::Counts::Sum), to);
}

TEST_F(TransferTest, TheTransferOfThePageAsksTheDialogAndTellsWhatFailed) {
    setBalance(1, u"5000");
    // Cancelled: nothing.
    w.ui.answerDialog<TransferRequest>(std::nullopt);
    EXPECT_FALSE(transferBetweenAccounts(db, w.ui, formats, w.clock));
    EXPECT_FALSE(QFile::exists(logPath()));
    // Confirmed: done and logged.
    w.ui.answerDialog<TransferRequest>(TransferResult{1, 5, Money::fromUnits(1000), "1"});
    ASSERT_TRUE(transferBetweenAccounts(db, w.ui, formats, w.clock));
    EXPECT_EQ(balance(1), Money::fromUnits(4000));
    EXPECT_EQ(balance(5), Money::fromUnits(39750));
    EXPECT_TRUE(w.ui.messages().empty());
    // Refused by the rule: told, nothing changes.
    w.ui.answerDialog<TransferRequest>(TransferResult{1, 77, Money::fromUnits(1000), "1"});
    EXPECT_FALSE(transferBetweenAccounts(db, w.ui, formats, w.clock));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(balance(1), Money::fromUnits(4000));
    // The log cannot be written: the committed transfer stands and the
    // person is told.
    QFile::remove(logPath());
    ASSERT_TRUE(QDir().mkdir(logPath()));
    w.ui.clearRecords();
    w.ui.answerDialog<TransferRequest>(TransferResult{1, 5, Money::fromUnits(1000), "1"});
    const auto done = transferBetweenAccounts(db, w.ui, formats, w.clock);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->logged);
    EXPECT_EQ(balance(1), Money::fromUnits(3000));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Предупреждение"));
    EXPECT_TRUE(w.ui.allAnswersUsed());
}

// The log's lines are committed with the transfer and written after it: a
// log that cannot be written (here a folder in its place), a crash before
// the append, one in the middle of it and one after it all end with every
// transfer in the log exactly once.
TEST_F(TransferTest, TheLogNamesEveryCommittedTransferOnceWhateverCutIn) {
    setBalance(1, u"5000");
    transfer(1, 2, u"100", QStringLiteral("1"));
    const QStringList first = *readTextLines(logPath());
    ASSERT_EQ(first.size(), 5);

    // The log cannot be written: the lines wait, in the file of lines due.
    const QByteArray kept = test::readFile(logPath());
    QFile::remove(logPath());
    ASSERT_TRUE(QDir().mkdir(logPath()));
    const TransferDone second = transfer(1, 2, u"200", QStringLiteral("1"));
    EXPECT_FALSE(second.logged);
    EXPECT_EQ(db.tbCountOutDue().liveCount(), 1);
    EXPECT_EQ(w.reopen()->tbCountOutDue().liveCount(), 1);  // committed with the balances
    ASSERT_TRUE(QDir().rmdir(logPath()));
    test::writeFile(logPath(), kept);
    // The history shows them already.
    EXPECT_EQ(readTransferHistory(db), first + second.logLines);
    // The next transfer writes both, in their order.
    const TransferDone third = transfer(1, 2, u"300", QStringLiteral("1"));
    EXPECT_TRUE(third.logged);
    EXPECT_EQ(*readTextLines(logPath()), first + second.logLines + third.logLines);
    EXPECT_EQ(db.tbCountOutDue().liveCount(), 0);

    // A crash in the middle of the append left half the lines; a crash after
    // it left the lines in the log and their record due. The next start
    // (appendDueTransferLines) writes each transfer once.
    const QStringList all = first + second.logLines + third.logLines;
    for (const bool half : {true, false}) {
        SCOPED_TRACE(half ? "half appended" : "appended, still due");
        const QByteArray before = test::readFile(logPath());
        {
            Database::Operation op(db);
            createRecord(op, TableId::CountOutDue,
                         {{F::CountOutDue::LogSize, static_cast<double>(before.size())},
                          {F::CountOutDue::Lines, QStringLiteral("\nСумма: 42")}});
            op.commit();
        }
        test::writeFile(logPath(),
                        before + (half ? QByteArray("\r\nСум") : QByteArray("\r\nСумма: 42\r\n")));
        auto restarted = w.reopen();
        QString why;
        ASSERT_TRUE(appendDueTransferLines(*restarted, &why)) << why.toStdString();
        EXPECT_EQ(test::readFile(logPath()), before + "\r\nСумма: 42\r\n");
        EXPECT_EQ(restarted->tbCountOutDue().liveCount(), 0);
        EXPECT_EQ(w.reopen()->tbCountOutDue().liveCount(), 0);
        ASSERT_TRUE(db.loadAll());
    }
    EXPECT_EQ(readTextLines(logPath())->mid(0, all.size()), all);
}

TEST_F(TransferTest, NoTransferDialogAfterALoadError) {
    test::TestWorld broken(QDate(2013, 3, 15), false);
    QFile::remove(broken.dataPath() + "uncat.adb");
    EXPECT_FALSE(broken.db->loadAll());
    EXPECT_FALSE(transferBetweenAccounts(*broken.db, broken.ui, formats, broken.clock));
    EXPECT_TRUE(broken.ui.dialogsRun().isEmpty());
}

TEST_F(TransferTest, TheTransferDialogsChecks) {
    TransferEntry e(db);
    EXPECT_EQ(e.source().user(), 1);
    EXPECT_EQ(e.target().user(), 1);
    EXPECT_EQ(e.source().currentCode(), 1);  // the default account
    EXPECT_EQ(e.rateQuestion(), QStringLiteral("Сколько руб. стоит один руб."));
    e.target().view().setCurrentCode(3);
    EXPECT_EQ(e.rateQuestion(), QStringLiteral("Сколько руб. стоит один $"));
    struct Case {
        const char* sum;
        const char* rate;
        const char* problem;  // the start of the message; empty when taken
        const char* caption = "Ошибка";
    };
    const Case cases[] = {
        {"", "1", "Сумма не задана!"},
        {"0", "1", "Сумма не задана!"},
        {"1,2,3", "1", "Ошибка!", "Информация"},
        {",", "1", "Ошибка!", "Информация"},
        {"100000000000001", "1", "Сумма \"100000000000001\" вне допустимого диапазона"},
        {"100", ",", "Курс \",\" не является числом."},
        {"100", "0,00", "Курс \"0,00\" равен нулю"},
        {"100", "1,2,3", "Курс \"1,2,3\" не является числом."},
    };
    for (const Case& c : cases) {
        const auto p =
            e.confirm(QString::fromUtf8(c.sum), QString::fromUtf8(c.rate), QLatin1Char(','));
        EXPECT_TRUE(p.text.startsWith(QString::fromUtf8(c.problem)))
            << c.sum << " / " << c.rate << ": " << p.text.toStdString();
        EXPECT_EQ(p.caption, QString::fromUtf8(c.caption)) << c.sum << " / " << c.rate;
        EXPECT_FALSE(e.result());
    }
    // An empty rate is handed over as "1"; the sum rounded to kopecks.
    EXPECT_FALSE(e.confirm(QStringLiteral("1500,456"), QString(), QLatin1Char(',')).any());
    ASSERT_TRUE(e.result());
    EXPECT_EQ(e.result()->DlgCountFrom, 1);
    EXPECT_EQ(e.result()->DlgCountTo, 3);
    EXPECT_EQ(e.result()->DlgTransferSum, *Money::parse(u"1500,46"));
    EXPECT_EQ(e.result()->DlgText, QStringLiteral("1"));
    // A side without accounts cannot take part.
    Database::Operation op(db);
    db.tbUsers().insert(op, {{F::Users::Code, 9}, {F::Users::Name, QStringLiteral("Гость")}});
    op.commit();
    e.target().setUser(9);
    EXPECT_EQ(e.confirm(QStringLiteral("10"), QStringLiteral("1"), QLatin1Char(',')).text,
              QStringLiteral("Не выбран счет приемник!"));
    e.source().setUser(9);
    EXPECT_EQ(e.confirm(QStringLiteral("10"), QStringLiteral("1"), QLatin1Char(',')).text,
              QStringLiteral("Не выбран счет источник!"));
}

TEST_F(TransferTest, TheTransferDialogListsInactiveAccountsTheChoiceHidesThem) {
    marks.setMark(1, 1);
    TransferEntry e(db);
    EXPECT_EQ(e.source().view().count(), 3);
    AccountChoice c(db, AccountChoiceRequest{false, 1, Money::fromUnits(10)}, &marks);
    EXPECT_EQ(c.side().view().count(), 2);
    EXPECT_EQ(c.side().currentCode(), 2);  // no shown default: the first
}

TEST_F(TransferTest, TheAccountChoicesChecksAndResult) {
    AccountChoice take(db, AccountChoiceRequest{false, 2, *Money::parse(u"250,5")});
    EXPECT_EQ(take.caption(), QStringLiteral("Списание со счета"));
    EXPECT_EQ(take.sumTitle(), QStringLiteral("Сумма, которая списывается со счета: "));
    EXPECT_EQ(take.side().currentCode(), 4);  // Марина's default account
    AccountChoice put(db, AccountChoiceRequest{true, 1, Money()});
    EXPECT_EQ(put.caption(), QStringLiteral("Зачисление на счет"));
    EXPECT_EQ(put.sumTitle(), QStringLiteral("Сумма, которая зачисляется на счет: "));

    struct Case {
        const char* sum;
        const char* problem;
    };
    const Case cases[] = {
        {"", "Сумма не задана!"},
        {" 0 ", "Сумма не задана!"},
        {"12,,5", "\"12,,5\" не является числом."},
        {"-5", "Сумма не может быть отрицательной!"},
        {"100000000000001", "Сумма \"100000000000001\" вне допустимого диапазона"},
    };
    for (const Case& c : cases) {
        const auto p = take.confirm(QString::fromUtf8(c.sum), QLatin1Char(','));
        EXPECT_TRUE(p.text.startsWith(QString::fromUtf8(c.problem)))
            << c.sum << ": " << p.text.toStdString();
        EXPECT_EQ(p.caption, QStringLiteral("Ошибка"));
        EXPECT_FALSE(take.result());
    }
    // Another user chosen in the dialog, another account: both handed back.
    take.side().setUser(1);
    take.side().view().setCurrentCode(2);
    EXPECT_FALSE(take.confirm(QStringLiteral("1500,456"), QLatin1Char(',')).any());
    ASSERT_TRUE(take.result());
    EXPECT_EQ(take.result()->DlgUser, 1);
    EXPECT_EQ(take.result()->DlgCount, 2);
    EXPECT_EQ(take.result()->DlgSum, *Money::parse(u"1500,46"));

    // A user whose only account is not active has no account to offer; the
    // missing sum is told first.
    marks.setMark(6, 1);
    AccountChoice none(db, AccountChoiceRequest{true, 3, Money()}, &marks);
    EXPECT_FALSE(none.side().currentCode());
    EXPECT_EQ(none.confirm(QString(), QLatin1Char(',')).text, QStringLiteral("Сумма не задана!"));
    EXPECT_EQ(none.confirm(QStringLiteral("5"), QLatin1Char(',')).text,
              QStringLiteral("У этого пользователя нет счетов!"));
}

}  // namespace
}  // namespace velmara
