// SPDX-License-Identifier: GPL-3.0-or-later
// The mail import against a real POP3 server (dovecot, started by the test
// on 127.0.0.1): fetching, reading the messages, the waiting list, and the
// pre-filled entry dialogs.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "network/mail_import.h"
#include "network/mail_pending.h"
#include "network/mail_test_support.h"
#include "network/pop3_test_server.h"
#include "store/database.h"
#include "support/test_world.h"

namespace velmara {
namespace {

const QString kWrongSettings = QStringLiteral("Почта настроена не верно или ошибка соединения!");

// What the fetch reported, in order.
struct RecordedProgress : MailFetchProgress {
    QStringList statuses;
    std::vector<int> percents;
    int starts = 0;
    void status(const QString& text) override { statuses << text; }
    void started() override { ++starts; }
    void progress(int percent) override { percents.push_back(percent); }
};

class MailFetchTest : public ::testing::Test {
  protected:
    MailFetchRequest request(int port = -1) {
        MailFetchRequest r;
        r.eHost = QStringLiteral("127.0.0.1");
        r.ePort = QString::number(port < 0 ? server.port() : port);
        r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
        r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
        r.dataPath = w.dataPath();
        r.decSep = w.s().formats.decSep();
        r.today = w.s().today();
        r.connectSeconds = 5;
        r.answerSeconds = 5;
        return r;
    }
    MailFetchOutcome fetch(const MailFetchRequest& r) { return fetchMailBox(r, progress); }
    // The statements waiting, as (kind, category, subcategory, sum).
    std::vector<MailStatement> waiting() const {
        auto list = PendingMail(w.dataPath()).load();
        EXPECT_TRUE(list.has_value());
        std::vector<MailStatement> out;
        for (const auto& p : list.value_or(std::vector<PendingStatement>{}))
            out.push_back(p.statement);
        return out;
    }
    // The newest record of a ledger table.
    Row newest(Table& t) const {
        Row best = 0;
        int code = -1;
        for (Row r : t.allRows()) {
            if (t.intOr(r, 0, 0) > code) {
                code = t.intOr(r, 0, 0);
                best = r;
            }
        }
        return best;
    }

    test::TestWorld w;
    test::Pop3TestServer server;
    RecordedProgress progress;
};

TEST_F(MailFetchTest, TwoStatementsOfOneMessageOpenTwoFilledDialogsAndTheBoxIsEmptied) {
    server.deliver(test::plainMessage("Расх: Продукты, Рынок, 85,50; прих: Зарплата, 30000"));
    const int expenses = w.db->tbRash().liveCount();
    const int incomes = w.db->tbInList().liveCount();

    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
    EXPECT_EQ(o.messages, 1);
    EXPECT_EQ(o.statements, 2);
    EXPECT_EQ(server.messagesLeft(), 0);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.percents, std::vector<int>{100});
    EXPECT_EQ(progress.statuses, (QStringList{QStringLiteral(" Попытка соединения с сервером..."),
                                              QStringLiteral(" Проверка новых сообщений... "),
                                              QStringLiteral(" Разрыв соединения... ")}));
    // Until the dialogs are through, the statements wait in the data folder.
    EXPECT_EQ(waiting().size(), 2u);

    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Обнаружено новых сообщений: 1\r\n"
                                         "Сейчас будет произведено добавление записей...")});
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
    EXPECT_EQ(w.db->tbMail().liveCount(), 1);

    ASSERT_EQ(dialogs->expenses.size(), 1u);
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    const MailPrefill& e = *dialogs->expenses[0].mail;
    EXPECT_EQ(e.MailCat, QStringLiteral("продукты"));
    EXPECT_EQ(e.MailUnCat, QStringLiteral("рынок"));
    EXPECT_EQ(e.MailSum, QStringLiteral("85") + w.s().formats.decSep() + QStringLiteral("50"));
    EXPECT_EQ(e.MailInfo, QStringLiteral("Добавлено через почту"));
    EXPECT_EQ(e.MailDate, QDate(2013, 3, 4));
    EXPECT_FALSE(dialogs->expenses[0].EditMode);
    const MailPrefill& i = *dialogs->incomes[0].mail;
    EXPECT_EQ(i.MailCat, QStringLiteral("зарплата"));
    EXPECT_EQ(i.MailSum, QStringLiteral("30000"));
    EXPECT_EQ(i.MailDate, QDate(2013, 3, 4));

    // The records, as a manual entry makes them.
    Table& rash = w.db->tbRash();
    ASSERT_EQ(rash.liveCount(), expenses + 1);
    const Row r = newest(rash);
    EXPECT_EQ(rash.intOr(r, F::Rash::CatPont, 0), 1);     // Продукты
    EXPECT_EQ(rash.intOr(r, F::Rash::UnCatPoint, 0), 3);  // Рынок
    EXPECT_EQ(rash.money(r, F::Rash::Summ), Money::fromRaw(855000));
    EXPECT_EQ(rash.date(r, F::Rash::Date), QDate(2013, 3, 4));
    EXPECT_EQ(rash.text(r, F::Rash::Info), QStringLiteral("Добавлено через почту"));
    Table& inlist = w.db->tbInList();
    ASSERT_EQ(inlist.liveCount(), incomes + 1);
    EXPECT_EQ(inlist.intOr(newest(inlist), F::InList::DohodPont, 0), 1);  // Зарплата
    EXPECT_EQ(inlist.money(newest(inlist), F::InList::Summ), Money::fromUnits(30000));
    // Committed: a restart sees them, and nothing waits any more.
    EXPECT_EQ(w.reopen()->tbRash().liveCount(), expenses + 1);
    EXPECT_FALSE(QFile::exists(w.dataPath() + PendingMail::fileName()));
}

TEST_F(MailFetchTest, EncodingsAndCharsetsOfTheMessagesAreUndone) {
    const QString text = QStringLiteral("Расх: Транспорт, Такси, 350,20");
    const QByteArray utf8 = text.toUtf8();
    struct Case {
        const char* name;
        QByteArray message;
    };
    const Case cases[] = {
        {"quoted-printable UTF-8",
         test::plainMessage("=D0=A0=D0=B0=D1=81=D1=85: =D0=A2=D1=80=D0=B0=D0=BD=D1=81=D0=BF=\r\n"
                            "=D0=BE=D1=80=D1=82, =D0=A2=D0=B0=D0=BA=D1=81=D0=B8, 350,20",
                            "utf-8", "quoted-printable")},
        {"base64 Windows-1251",
         test::plainMessage(test::cp1251Bytes(text).toBase64(), "windows-1251", "base64")},
        {"KOI8-R declared", test::plainMessage(test::koi8rBytes(text), "koi8-r")},
        {"KOI8-R sent as Windows-1251", test::plainMessage(test::koi8rBytes(text), "windows-1251")},
        {"KOI8-R with no charset", test::plainMessage(test::koi8rBytes(text), "\"\"")},
        {"plain text and HTML of one content",
         "Date: Tue, 5 Mar 2013 08:00:00 +0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=b1\r\n\r\n--b1\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
             utf8 + "\r\n--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>" + utf8 +
             "</p>\r\n--b1--\r\n"},
        {"a text beside an attached text file",
         "Date: Tue, 5 Mar 2013 08:00:00 +0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=b2\r\n\r\n--b2\r\n"
         "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             utf8.toBase64() +
             "\r\n--b2\r\nContent-Type: text/plain; name=list.txt\r\n"
             "Content-Disposition: attachment; filename=list.txt\r\n\r\n"
             "расх:дети,школа,1000\r\n--b2--\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(w.dataPath() + PendingMail::fileName()) ||
                    !QFile::exists(w.dataPath() + PendingMail::fileName()));
        server.deliver(c.message);
        const MailFetchOutcome o = fetch(request());
        ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
        EXPECT_EQ(o.texts.size(), 1u);
        EXPECT_EQ(waiting(), (std::vector<MailStatement>{{1, QStringLiteral("транспорт"),
                                                          QStringLiteral("такси"),
                                                          QStringLiteral("350.20")}}));
        EXPECT_EQ(server.messagesLeft(), 0);
    }
}

TEST_F(MailFetchTest, MailWithoutStatementsIsDeletedAndOpensNoDialog) {
    server.deliver(test::plainMessage("Здравствуйте! Отчет о расходах пришлю вечером."));
    server.deliver(
        test::plainMessage("Добрый день;\r\nрасх: Связь, Мобильная, 300;\r\n"
                           "--\r\nС уважением, Иван"));
    server.deliver(test::plainMessage(""));  // nothing at all
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
    EXPECT_EQ(o.messages, 3);
    EXPECT_EQ(progress.percents, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(server.messagesLeft(), 0);
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->expenses.size(), 1u);
    EXPECT_EQ(dialogs->expenses[0].mail->MailCat, QStringLiteral("связь"));
    EXPECT_EQ(dialogs->expenses[0].mail->MailUnCat, QStringLiteral("мобильная"));
    EXPECT_EQ(dialogs->expenseCategories, std::vector<int>{4});  // Связь и интернет
    EXPECT_TRUE(dialogs->incomes.empty());
}

TEST_F(MailFetchTest, NamesWithSpacesCannotBeFoundAndTheFirstCategoryStays) {
    server.deliver(test::plainMessage("расх: Коммунальные платежи, Вода, 1 200"));
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done);
    auto dialogs = test::confirmMailDialogs(w.ui, w.s(), 1);
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->expenses.size(), 1u);
    EXPECT_EQ(dialogs->expenses[0].mail->MailCat, QStringLiteral("коммунальныеплатежи"));
    EXPECT_EQ(dialogs->expenses[0].mail->MailSum, QStringLiteral("1200"));
    EXPECT_EQ(dialogs->expenseCategories, std::vector<int>{1});  // not 3
}

TEST_F(MailFetchTest, AnEmptyBoxIsReportedAndWhatStillWaitsIsOffered) {
    const MailFetchOutcome o = fetch(request());
    EXPECT_EQ(o.result, MailFetchResult::Empty);
    EXPECT_EQ(progress.starts, 0);
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Нет новых сообщений на сервере.")});
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());

    // A statement of an earlier fetch is still waiting: the button brings it.
    ASSERT_TRUE(PendingMail(w.dataPath())
                    .append({{QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"}}}, u','));
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    finishMailProcess(w.s().db, w.ui, fetch(request()), w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    EXPECT_EQ(dialogs->incomes[0].mail->MailDate, QDate(2013, 3, 1));
    EXPECT_EQ(dialogs->incomeSources, std::vector<int>{2});  // Аванс
    EXPECT_TRUE(waiting().empty());
}

TEST_F(MailFetchTest, ConnectionFaultsLeaveTheBoxAndTheDataAsTheyWere) {
    server.deliver(test::plainMessage("прих: Зарплата, 100"));
    test::SilentServer silent;
    const auto data = test::snapshotFolder(w.dataPath());
    struct Case {
        const char* name;
        MailFetchRequest request;
    };
    MailFetchRequest wrongPassword = request();
    wrongPassword.ePWD = QStringLiteral("не тот");
    MailFetchRequest wrongUser = request();
    wrongUser.eUser = QStringLiteral("nobody-here");
    MailFetchRequest portNoNumber = request();
    portNoNumber.ePort = QStringLiteral("11O");
    MailFetchRequest nothingListens = request(test::freeLocalPort());
    MailFetchRequest noAnswer = request(silent.port());
    noAnswer.connectSeconds = 1;
    noAnswer.answerSeconds = 1;
    MailFetchRequest noHost = request();
    noHost.eHost = QStringLiteral("  ");
    const Case cases[] = {{"wrong password", wrongPassword}, {"unknown user", wrongUser},
                          {"port no number", portNoNumber},  {"nothing listens", nothingListens},
                          {"no answer", noAnswer},           {"no host", noHost}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ui.clearRecords();
        const auto begun = std::chrono::steady_clock::now();
        const MailFetchOutcome o = fetch(c.request);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(8));
        EXPECT_EQ(o.result, MailFetchResult::ConnectFailed);
        finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
        EXPECT_EQ(w.ui.messageTexts(), QStringList{kWrongSettings});
        EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
        EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
        EXPECT_EQ(server.messagesLeft(), 1);
        EXPECT_EQ(test::snapshotFolder(w.dataPath()), data);
    }
}

TEST_F(MailFetchTest, ADamagedWaitingListIsNeitherOverwrittenNorFilledAndTheMailStays) {
    server.deliver(test::plainMessage("прих: Зарплата, 100"));
    const QString file = w.dataPath() + PendingMail::fileName();
    test::writeFile(file, "{\"statements\": [ {\"id\": ");
    const MailFetchOutcome o = fetch(request());
    EXPECT_EQ(o.result, MailFetchResult::Failed);
    EXPECT_EQ(server.messagesLeft(), 1);
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("поврежден")));
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("остались на сервере")));
    EXPECT_EQ(test::readFile(file), QByteArray("{\"statements\": [ {\"id\": "));
}

TEST_F(MailFetchTest, EachStatementLeavesTheListOnlyWhenItsDialogIsDone) {
    server.deliver(test::plainMessage("расх:транспорт,такси,300; прих:аванс,500; прих:подарки,"));
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done);
    // The first dialog is cancelled, the other two confirmed; while each is
    // open, its statement and those after it still wait.
    std::vector<size_t> waitingWhileOpen;
    w.ui.onDialog<ExpenseEntryRequest>(
        [&](const ExpenseEntryRequest&) -> std::optional<ExpenseEntryResult> {
            waitingWhileOpen.push_back(waiting().size());
            return std::nullopt;
        });
    w.ui.onDialog<IncomeEntryRequest>(
        [&](const IncomeEntryRequest& r) -> std::optional<IncomeEntryResult> {
            waitingWhileOpen.push_back(waiting().size());
            EXPECT_EQ(r.mail->MailSum,
                      waitingWhileOpen.size() == 2 ? QStringLiteral("500") : QStringLiteral("1"));
            IncomeEntry e(w.s().db, r, w.s().formats, w.s().today());
            EXPECT_FALSE(e.confirm(e.initialSum(), e.initialInfo(), e.initialDate()).any());
            return e.result();
        },
        true);
    const int incomes = w.db->tbInList().liveCount();
    const int expenses = w.db->tbRash().liveCount();
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(waitingWhileOpen, (std::vector<size_t>{3, 2, 1}));
    EXPECT_EQ(w.db->tbRash().liveCount(), expenses);  // cancelled
    EXPECT_EQ(w.db->tbInList().liveCount(), incomes + 2);
    EXPECT_TRUE(waiting().empty());
}

// The child of the kill test: fetches, then blocks inside the first entry
// dialog, telling the parent on standard output, until it is killed.
TEST(MailKill, DISABLED_ChildFetchesAndWaitsInTheFirstDialog) {
    const QStringList args = qEnvironmentVariable("VELMARA_MAIL_CHILD").split(u'|');
    ASSERT_EQ(args.size(), 2);
    Database db(args[0]);
    ASSERT_TRUE(db.loadAll());
    test::ScriptedInteraction ui;
    ui.onDialog<ExpenseEntryRequest>([](const ExpenseEntryRequest&) {
        std::fputs("dialog\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return std::optional<ExpenseEntryResult>();
    });
    struct : MailFetchProgress {
        void status(const QString&) override {}
        void started() override {}
        void progress(int) override {}
    } quiet;
    MailFetchRequest r;
    r.eHost = QStringLiteral("127.0.0.1");
    r.ePort = args[1];
    r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
    r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
    r.dataPath = args[0];
    r.decSep = u',';
    r.today = QDate(2013, 3, 15);
    const MailFetchOutcome o = fetchMailBox(r, quiet);
    ASSERT_EQ(o.result, MailFetchResult::Done);
    finishMailProcess(db, ui, o, r.today, u',');
    FAIL() << "the dialog returned";
}

TEST_F(MailFetchTest, AKillBetweenFetchAndEntryLosesNothingAndTheNextStartOffersIt) {
    server.deliver(test::plainMessage("расх:транспорт,такси,300; прих:аванс,500"));
    server.deliver(test::plainMessage("прих:зарплата,20000"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMARA_MAIL_CHILD"),
               w.dataPath() + u'|' + QString::number(server.port()));
    child.setProcessEnvironment(env);
    child.start(
        QStringLiteral("/proc/self/exe"),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=MailKill.DISABLED_ChildFetchesAndWaitsInTheFirstDialog")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("dialog\n") && child.waitForReadyRead(30000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("dialog\n")) << said.toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();

    // The server deleted the messages, and every statement is kept.
    EXPECT_EQ(server.messagesLeft(), 0);
    EXPECT_EQ(waiting().size(), 3u);

    // The next start: the data as the killed process left them.
    auto db = w.reopen();
    Session s(*db, w.clock, w.ui, w.programPath());
    auto dialogs = test::confirmMailDialogs(w.ui, s);
    w.ui.answerYes();
    const int incomes = db->tbInList().liveCount();
    const int expenses = db->tbRash().liveCount();
    offerPendingMail(*db, w.ui, w.s().today(), s.formats.decSep());
    ASSERT_EQ(w.ui.questionsAsked().size(), 1u);
    EXPECT_TRUE(w.ui.questionsAsked()[0].text.contains(QStringLiteral("осталось: 3")));
    EXPECT_EQ(dialogs->expenses.size(), 1u);
    EXPECT_EQ(dialogs->incomes.size(), 2u);
    EXPECT_EQ(db->tbRash().liveCount(), expenses + 1);
    EXPECT_EQ(db->tbInList().liveCount(), incomes + 2);
    EXPECT_TRUE(PendingMail(w.dataPath()).load()->empty());
    // Nothing waits: the next start asks nothing.
    offerPendingMail(*db, w.ui, w.s().today(), s.formats.decSep());
    EXPECT_EQ(w.ui.questionsAsked().size(), 1u);
}

TEST_F(MailFetchTest, AnsweringNoAtStartKeepsTheStatementsForLater) {
    ASSERT_TRUE(PendingMail(w.dataPath())
                    .append({{QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"}}}, u','));
    w.ui.answerNo();
    offerPendingMail(w.s().db, w.ui, w.s().today(), w.s().formats.decSep());
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
    EXPECT_EQ(waiting().size(), 1u);
}

}  // namespace
}  // namespace velmara
