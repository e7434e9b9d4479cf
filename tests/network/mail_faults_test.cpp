// SPDX-License-Identifier: GPL-3.0-or-later
// The mail fetch against a network and a server that fail at the worst
// moments: a real dovecot behind a proxy that cuts the connection in the
// middle of a message, before or after QUIT, after the first DELE, or
// refuses a command; and a process killed at random moments between the
// fetch and the booking. Whatever happens, every statement of every message
// ends up booked exactly once over the fetches that follow: none lost, none
// repeated, none changed ("30000" never arrives as "30").
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "network/mail_import.h"
#include "network/mail_test_support.h"
#include "network/mail_waiting.h"
#include "network/pop3_proxy.h"
#include "network/pop3_test_server.h"
#include "store/database.h"
#include "support/faulty_vfs.h"
#include "support/russian_text.h"
#include "support/test_world.h"

namespace velmara {
namespace {

using Act = test::Pop3Proxy::Act;
using Rule = test::Pop3Proxy::Rule;

const QString kNote = QStringLiteral("Добавлено через почту");

struct Quiet : MailFetchProgress {
    void status(const QString&) override {}
    void started() override {}
    void progress(int) override {}
};

// The records the mail made: (kind, sum in whole roubles) → how many.
std::map<std::pair<int, qint64>, int> mailRecords(Database& db) {
    std::map<std::pair<int, qint64>, int> out;
    for (auto [table, kind, info, sum] :
         {std::tuple{&db.tbRash(), 1, int(F::Rash::Info), int(F::Rash::Summ)},
          std::tuple{&db.tbInList(), 2, int(F::InList::Info), int(F::InList::Summ)}}) {
        for (Row r : table->allRows()) {
            if (table->text(r, info) != kNote) continue;
            ++out[{kind, table->money(r, sum).raw() / Money::kScale}];
        }
    }
    return out;
}

// The three messages of the tests, four statements; the sums say which is
// which.
void deliverThree(test::Pop3TestServer& box) {
    box.deliver(test::plainMessage("расх:транспорт,такси,300; прих:аванс,500"));
    box.deliver(test::plainMessage("Зарплата за март.\r\nприх: Зарплата, 30000"));
    box.deliver(test::plainMessage("расх:дети,школа,1200"));
}
const std::map<std::pair<int, qint64>, int> kThree = {
    {{1, 300}, 1}, {{2, 500}, 1}, {{2, 30000}, 1}, {{1, 1200}, 1}};

// One press of the mail button through `port`, as the window does it: the
// fetch, then what the person is told and the (confirmed) dialogs.
MailFetchOutcome press(test::TestWorld& w, int port, qint64 messageLimit = 32 << 20) {
    MailFetchRequest r;
    r.eHost = QStringLiteral("127.0.0.1");
    r.ePort = QString::number(port);
    r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
    r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
    r.decSep = w.s().formats.decSep();
    r.today = w.s().today();
    r.connectSeconds = 5;
    r.answerSeconds = 5;
    r.messageLimit = messageLimit;
    r.known = knownMailMessages(*w.db);
    Quiet quiet;
    const MailFetchOutcome o = fetchMailBox(*w.db, r, quiet);
    finishMailProcess(*w.db, w.ui, o, w.s().today(), w.s().formats.decSep());
    return o;
}

TEST(MailFaultsTest, EveryFaultLeavesEachMessageOnTheServerOrInTheListAndNothingTwice) {
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        MailFetchResult result;  // of the fetch that meets the fault
        int storedAfterFault;    // statements waiting or booked after it
        int leftOnServer;        // messages still there after it
    };
    const Case cases[] = {
        {"cut in the middle of a message",
         {{"RETR 2", Act::CutInAnswer, 120}},
         MailFetchResult::Failed,
         0,
         3},
        {"cut right after the status line of RETR",
         {{"RETR 3", Act::CutInAnswer, 5}},
         MailFetchResult::Failed,
         0,
         3},
        {"cut before RETR reaches the server",
         {{"RETR 1", Act::CutBefore}},
         MailFetchResult::Failed,
         0,
         3},
        {"LIST refused", {{"LIST", Act::Refuse}}, MailFetchResult::Failed, 0, 3},
        {"a refused DELE", {{"DELE 2", Act::Refuse}}, MailFetchResult::Done, 4, 3},
        {"cut after the first DELE", {{"DELE 1", Act::CutAfter}}, MailFetchResult::Done, 4, 3},
        {"cut before QUIT reaches the server",
         {{"QUIT", Act::CutBefore}},
         MailFetchResult::Done,
         4,
         3},
        {"cut after the server took QUIT", {{"QUIT", Act::CutAfter}}, MailFetchResult::Done, 4, 0},
        {"no UIDL and a cut at QUIT (known by Message-ID)",
         {{"UIDL", Act::Refuse, 0, 2}, {"QUIT", Act::CutBefore}},
         MailFetchResult::Done,
         4,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld w;
        test::confirmMailDialogs(w.ui, w.s());
        test::Pop3TestServer box;
        deliverThree(box);
        test::Pop3Proxy proxy(box.port());
        for (const Rule& r : c.rules)
            proxy.add(r);

        const MailFetchOutcome first = press(w, proxy.port());
        EXPECT_EQ(first.result, c.result) << first.error.toStdString();
        EXPECT_EQ(w.db->table(TableId::MailIn).liveCount(), c.storedAfterFault);
        EXPECT_EQ(box.messagesLeft(), c.leftOnServer);
        bool toldKept = false, toldNotTwice = false;
        for (const auto& m : w.ui.messages()) {
            EXPECT_TRUE(test::saysNoEnglish(m.text)) << m.text.toStdString();
            toldKept = toldKept || m.text.contains(QStringLiteral("остались на сервере"));
            toldNotTwice = toldNotTwice || m.text.contains(QStringLiteral("повторно не добавятся"));
        }
        if (c.result == MailFetchResult::Failed) {
            EXPECT_TRUE(toldKept);
        }
        if (c.result == MailFetchResult::Done && c.leftOnServer > 0) {
            EXPECT_TRUE(toldNotTwice);
        }

        // The next fetch meets a well-behaved server (the rules are spent).
        w.ui.clearRecords();
        const MailFetchOutcome second = press(w, proxy.port());
        EXPECT_EQ(second.result,
                  c.leftOnServer > 0 ? MailFetchResult::Done : MailFetchResult::Empty)
            << second.error.toStdString();
        EXPECT_EQ(box.messagesLeft(), 0);
        EXPECT_TRUE(waitingStatements(*w.db).empty());
        EXPECT_EQ(proxy.connections(), 2);  // one connection per fetch, never a second login
        EXPECT_EQ(mailRecords(*w.reopen()), kThree);
    }
}

TEST(MailFaultsTest, AMessageOverTheLimitStaysOnTheServerAndTheOthersArrive) {
    test::TestWorld w;
    test::confirmMailDialogs(w.ui, w.s());
    test::Pop3TestServer server;
    deliverThree(server);
    server.deliver(test::plainMessage("прих:подарки,700\r\n" + QByteArray(4000, 'x')));
    const MailFetchOutcome o = press(w, server.port(), 2000);
    ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
    EXPECT_EQ(server.messagesLeft(), 1);
    EXPECT_EQ(mailRecords(*w.db), kThree);
    bool told = false;
    for (const auto& m : w.ui.messages()) {
        EXPECT_TRUE(test::saysNoEnglish(m.text)) << m.text.toStdString();
        told = told || m.text.contains(QStringLiteral("Письмо 4 больше"));
    }
    EXPECT_TRUE(told);
}

TEST(MailFaultsTest, ADiskThatFailsWhileTheStatementsAreStoredLeavesTheMailOnTheServer) {
    test::TestWorld w;
    test::FaultyVfs::install();
    Database db(w.dataPath(), test::FaultyVfs::name());
    ASSERT_TRUE(db.loadAll());
    test::Pop3TestServer box;
    deliverThree(box);
    MailFetchRequest r;
    r.eHost = QStringLiteral("127.0.0.1");
    r.ePort = QString::number(box.port());
    r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
    r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
    r.decSep = u',';
    r.today = QDate(2013, 3, 15);
    Quiet quiet;
    test::FaultyVfs::failAfter(0);
    const MailFetchOutcome o = fetchMailBox(db, r, quiet);
    test::FaultyVfs::heal();
    EXPECT_EQ(o.result, MailFetchResult::Failed);
    EXPECT_TRUE(o.error.contains(QStringLiteral("остались на сервере"))) << o.error.toStdString();
    EXPECT_EQ(box.messagesLeft(), 3);
    EXPECT_EQ(db.table(TableId::MailIn).liveCount(), 0);
    EXPECT_EQ(w.reopen()->table(TableId::MailIn).liveCount(), 0);
}

// The child of the kill test: books what an earlier run left, fetches and
// books the rest, telling the parent when it has started.
TEST(MailKill, DISABLED_ChildFetchesAndBooks) {
    const QStringList args = qEnvironmentVariable("VELMARA_MAIL_CHILD").split(u'|');
    ASSERT_EQ(args.size(), 3);
    Database db(args[0]);
    ASSERT_TRUE(db.loadAll());
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    Session s(db, clock, ui, args[1]);
    test::confirmMailDialogs(ui, s);
    ui.answerYes();
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    offerPendingMail(db, ui, clock.today(), u',');
    MailFetchRequest r;
    r.eHost = QStringLiteral("127.0.0.1");
    r.ePort = args[2];
    r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
    r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
    r.decSep = u',';
    r.today = clock.today();
    r.known = knownMailMessages(db);
    Quiet quiet;
    const MailFetchOutcome o = fetchMailBox(db, r, quiet);
    finishMailProcess(db, ui, o, r.today, u',');
    std::fputs("done\n", stdout);
    std::fflush(stdout);
}

TEST(MailKill, KillsAtAnyMomentBookEveryStatementExactlyOnce) {
    test::TestWorld w(QDate(2013, 3, 15), false);  // the children load the folder
    test::Pop3TestServer server;
    std::map<std::pair<int, qint64>, int> expected;
    std::mt19937 rng(20261213);
    int sum = 1000;
    auto runChild = [&](int killAfterMs) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMARA_MAIL_CHILD"),
                   w.dataPath() + u'|' + w.programPath() + u'|' + QString::number(server.port()));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=MailKill.DISABLED_ChildFetchesAndBooks")});
        EXPECT_TRUE(child.waitForStarted());
        QByteArray said;
        while (!said.contains("started\n") && child.waitForReadyRead(30000))
            said += child.readAllStandardOutput();
        if (killAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        child.waitForFinished(60000);
        said += child.readAllStandardOutput();
        return said.contains("done\n");
    };
    const int rounds = 30;
    int finished = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round brings new mail: an expense and an income in one
        // message, another income alone.
        const int a = ++sum, b = ++sum, c = ++sum;
        server.deliver(test::plainMessage(
            QStringLiteral("расх:транспорт,такси,%1; прих:аванс,%2").arg(a).arg(b).toUtf8()));
        server.deliver(test::plainMessage(QStringLiteral("прих:зарплата,%1").arg(c).toUtf8()));
        expected[{1, a}] = 1;
        expected[{2, b}] = 1;
        expected[{2, c}] = 1;
        if (runChild(static_cast<int>(rng() % 400))) ++finished;
        // Whatever the kill left loads.
        auto db = w.reopen();
        ASSERT_TRUE(db) << "round " << round;
        for (const auto& [key, count] : mailRecords(*db))
            ASSERT_EQ(count, 1) << "booked twice: " << key.second << ", round " << round;
    }
    // One run to the end takes everything that is left.
    ASSERT_TRUE(runChild(-1));
    auto db = w.reopen();
    EXPECT_EQ(mailRecords(*db), expected);
    EXPECT_TRUE(waitingStatements(*db).empty());
    EXPECT_EQ(server.messagesLeft(), 0);
    // Some rounds must have been cut short for the test to mean anything.
    EXPECT_LT(finished, rounds);
}

}  // namespace
}  // namespace velmara
