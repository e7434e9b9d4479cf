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
#include "network/mail_test_support.h"
#include "network/mail_waiting.h"
#include "network/pop3_test_server.h"
#include "store/database.h"
#include "support/russian_text.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// The fixed opening of every connection-failure message; the reason follows after "\r\nПричина: ",
// which the fault test checks with startsWith.
const QString kWrongSettings = QStringLiteral("Почта настроена не верно или ошибка соединения!");

// What the fetch reported, in order.
struct RecordedProgress : MailFetchProgress {
    // Each status text passed to status(), in the order the fetch reported them, so a test can
    // compare the whole sequence.
    QStringList statuses;
    // One entry per progress() call; with three messages the tests expect 33, 67, 100, and with
    // one message a single 100.
    std::vector<int> percents;
    // Counts started() calls; a fetch that finds an empty box is expected to leave it at 0.
    int starts = 0;
    void status(const QString& text) override { statuses << text; }
    void started() override { ++starts; }
    void progress(int percent) override { percents.push_back(percent); }
};

// Each test gets a fresh TestWorld (database, scripted UI, session) and its own POP3 server, so
// delivered messages and stored records never carry over between tests.
class MailFetchTest : public ::testing::Test {
  protected:
    // A port below zero means the fixture's own server; any other value is used as given, which
    // lets tests aim at a free port or a silent server. Both timeouts are 5 seconds unless a case
    // overrides them.
    MailFetchRequest request(int port = -1) {
        MailFetchRequest r;
        r.eHost = QStringLiteral("127.0.0.1");
        r.ePort = QString::number(port < 0 ? server.port() : port);
        r.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
        r.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
        r.decSep = w.s().formats.decSep();
        r.today = w.s().today();
        r.connectSeconds = 5;
        r.answerSeconds = 5;
        return r;
    }
    // The request is taken by value and its `known` list is filled from the database just before
    // each fetch, so repeated fetches in one test see what earlier ones stored.
    MailFetchOutcome fetch(MailFetchRequest r) {
        r.known = knownMailMessages(*w.db);
        return fetchMailBox(*w.db, r, progress);
    }
    // The statements waiting, as (kind, category, subcategory, sum).
    std::vector<MailStatement> waiting() const {
        std::vector<MailStatement> out;
        // Only the statement part of each waiting entry is kept; ids and dates are dropped, so
        // comparisons cover kind, category, subcategory and sum alone.
        for (const auto& p : waitingStatements(*w.db))
            out.push_back(p.statement);
        return out;
    }
    // Stores a statement as an earlier fetch would have.
    void storeWaiting(QDate date, MailStatement s, const QString& id = QStringLiteral("earlier")) {
        // Wraps the statement in one ReceivedStatement with the given id and date and stores it as
        // a list of one.
        storeReceivedStatements(*w.db, {ReceivedStatement{id, 1, date, std::move(s)}});
    }
    // The newest record of a ledger table.
    Row newest(Table& t) const {
        // The newest row is the one with the largest value in column 0; starting from -1 lets a
        // row with 0 win, ties keep the first row met, and an empty table gives Row 0.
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
    // One message holding two statements separated by ';': an expense with a subcategory and an
    // income without one.
    server.deliver(test::plainMessage("Расх: Продукты, Рынок, 85,50; прих: Зарплата, 30000"));
    // Counts taken before the fetch so the later checks expect exactly one new record per
    // confirmed dialog.
    const int expenses = w.db->tbRash().liveCount();
    const int incomes = w.db->tbInList().liveCount();

    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
    EXPECT_EQ(o.messages, 1);
    EXPECT_EQ(o.statements.size(), 2u);
    EXPECT_EQ(o.stored, 2);
    // A message that was read is deleted from the server.
    EXPECT_EQ(server.messagesLeft(), 0);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.percents, std::vector<int>{100});
    // The three status texts come in the order connect, check for new messages, disconnect; their
    // spaces belong to the texts and are compared exactly.
    EXPECT_EQ(progress.statuses, (QStringList{QStringLiteral(" Попытка соединения с сервером..."),
                                              QStringLiteral(" Проверка новых сообщений... "),
                                              QStringLiteral(" Разрыв соединения... ")}));
    // Until the dialogs are through, the statements wait in the data folder.
    EXPECT_EQ(waiting().size(), 2u);

    // The scripted dialogs must be installed before finishMailProcess, because that call is what
    // opens the entry dialogs.
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Обнаружено новых сообщений: 1\r\n"
                                         "Сейчас будет произведено добавление записей...")});
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
    // The fetched message itself is recorded once in the mail table, beside the two statements.
    EXPECT_EQ(w.db->tbMail().liveCount(), 1);

    ASSERT_EQ(dialogs->expenses.size(), 1u);
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    const MailPrefill& e = *dialogs->expenses[0].mail;
    EXPECT_EQ(e.MailCat, QStringLiteral("продукты"));
    EXPECT_EQ(e.MailUnCat, QStringLiteral("рынок"));
    // The prefilled sum is written with the session's decimal separator, not with the comma the
    // message used.
    EXPECT_EQ(e.MailSum, QStringLiteral("85") + w.s().formats.decSep() + QStringLiteral("50"));
    EXPECT_EQ(e.MailInfo, QStringLiteral("Добавлено через почту"));
    // The date comes from the message's Date header, the 4 March 2013 that plainMessage writes,
    // not from today.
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
    // Category and subcategory codes are those of the test world's lists; the trailing names say
    // which entries they are.
    EXPECT_EQ(rash.intOr(r, F::Rash::CatPont, 0), 1);     // Продукты
    EXPECT_EQ(rash.intOr(r, F::Rash::UnCatPoint, 0), 3);  // Рынок
    // The raw money value is the sum times 10000: 85,50 becomes 855000.
    EXPECT_EQ(rash.money(r, F::Rash::Summ), Money::fromRaw(855000));
    EXPECT_EQ(rash.date(r, F::Rash::Date), QDate(2013, 3, 4));
    EXPECT_EQ(rash.text(r, F::Rash::Info), QStringLiteral("Добавлено через почту"));
    Table& inlist = w.db->tbInList();
    ASSERT_EQ(inlist.liveCount(), incomes + 1);
    EXPECT_EQ(inlist.intOr(newest(inlist), F::InList::DohodPont, 0), 1);  // Зарплата
    EXPECT_EQ(inlist.money(newest(inlist), F::InList::Summ), Money::fromUnits(30000));
    // Committed: a restart sees them, and nothing waits any more.
    auto again = w.reopen();
    EXPECT_EQ(again->tbRash().liveCount(), expenses + 1);
    EXPECT_TRUE(waitingStatements(*again).empty());
}

TEST_F(MailFetchTest, EncodingsAndCharsetsOfTheMessagesAreUndone) {
    const QString text = QStringLiteral("Расх: Транспорт, Такси, 350,20");
    // The UTF-8 bytes are reused as the body of both multipart cases below.
    const QByteArray utf8 = text.toUtf8();
    struct Case {
        const char* name;
        QByteArray message;
    };
    // Each case carries the same statement in a different encoding or message structure, and each
    // must end as the same single waiting statement.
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
    // All cases share one world and one server; each case's statement is cancelled at the end of
    // the loop so the next case starts with an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.deliver(c.message);
        const MailFetchOutcome o = fetch(request());
        ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
        // A multipart message yields one text: the HTML alternative and the attached file are not
        // read as further texts.
        EXPECT_EQ(o.texts.size(), 1u);
        EXPECT_EQ(waiting(), (std::vector<MailStatement>{{1, QStringLiteral("транспорт"),
                                                          QStringLiteral("такси"),
                                                          QStringLiteral("350.20")}}));
        // Each case's message is removed from the server, so the next fetch sees only the next
        // case.
        EXPECT_EQ(server.messagesLeft(), 0);
        for (const WaitingStatement& s : waitingStatements(*w.db))
            cancelStatement(*w.db, s.code);
    }
}

TEST_F(MailFetchTest, MailWithoutStatementsIsDeletedAndOpensNoDialog) {
    // A message with no statement at all; it is still deleted from the server.
    server.deliver(test::plainMessage("Здравствуйте! Отчет о расходах пришлю вечером."));
    // The statement sits between a greeting and a signature, each separated from it by ';' or a
    // line break.
    server.deliver(
        test::plainMessage("Добрый день;\r\nрасх: Связь, Мобильная, 300;\r\n"
                           "--\r\nС уважением, Иван"));
    server.deliver(test::plainMessage(""));  // nothing at all
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done) << o.error.toStdString();
    EXPECT_EQ(o.messages, 3);
    // The percent is the share of messages done, rounded: 1/3 gives 33, 2/3 gives 67, 3/3 gives
    // 100.
    EXPECT_EQ(progress.percents, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(server.messagesLeft(), 0);
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->expenses.size(), 1u);
    EXPECT_EQ(dialogs->expenses[0].mail->MailCat, QStringLiteral("связь"));
    EXPECT_EQ(dialogs->expenses[0].mail->MailUnCat, QStringLiteral("мобильная"));
    // The dialog found category 4 from the statement's lowercase name.
    EXPECT_EQ(dialogs->expenseCategories, std::vector<int>{4});  // Связь и интернет
    EXPECT_TRUE(dialogs->incomes.empty());
}

TEST_F(MailFetchTest, NamesWithSpacesCannotBeFoundAndTheFirstCategoryStays) {
    // Spaces are removed from names as well as sums, so the category becomes one word that no
    // category name matches.
    server.deliver(test::plainMessage("расх: Коммунальные платежи, Вода, 1 200"));
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done);
    // The single dialog here is cancelled (cancelFirst is 1), so only what it was shown is
    // checked.
    auto dialogs = test::confirmMailDialogs(w.ui, w.s(), 1);
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->expenses.size(), 1u);
    EXPECT_EQ(dialogs->expenses[0].mail->MailCat, QStringLiteral("коммунальныеплатежи"));
    // "1 200" loses its space and becomes "1200".
    EXPECT_EQ(dialogs->expenses[0].mail->MailSum, QStringLiteral("1200"));
    // With no match the dialog keeps its first category, 1.
    EXPECT_EQ(dialogs->expenseCategories, std::vector<int>{1});  // not 3
}

TEST_F(MailFetchTest, AnEmptyBoxIsReportedAndWhatStillWaitsIsOffered) {
    const MailFetchOutcome o = fetch(request());
    // An empty box is its own result, distinct from both success and a failed connection.
    EXPECT_EQ(o.result, MailFetchResult::Empty);
    EXPECT_EQ(progress.starts, 0);
    finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(w.ui.messageTexts(), QStringList{QStringLiteral("Нет новых сообщений на сервере.")});
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());

    // A statement of an earlier fetch is still waiting: the button brings it.
    storeWaiting(QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"});
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    // A second fetch of the still-empty box offers the waiting statement anyway.
    finishMailProcess(w.s().db, w.ui, fetch(request()), w.s().today(), w.s().formats.decSep());
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    // The dialog gets the stored date of the statement, not the date of the fetch.
    EXPECT_EQ(dialogs->incomes[0].mail->MailDate, QDate(2013, 3, 1));
    EXPECT_EQ(dialogs->incomeSources, std::vector<int>{2});  // Аванс
    EXPECT_TRUE(waiting().empty());
}

TEST_F(MailFetchTest, ConnectionFaultsLeaveTheBoxAndTheDataAsTheyWereAndSayWhyInRussian) {
    // One message that must still be on the server after every failing case.
    server.deliver(test::plainMessage("прих: Зарплата, 100"));
    test::SilentServer silent;
    // Snapshot of the data folder; every case must leave it byte for byte as it was.
    const auto data = test::snapshotFolder(w.dataPath());
    struct Case {
        const char* name;
        MailFetchRequest request;
        QString cause;  // a part of the reason given
    };
    MailFetchRequest wrongPassword = request();
    wrongPassword.ePWD = QStringLiteral("не тот");
    MailFetchRequest wrongUser = request();
    wrongUser.eUser = QStringLiteral("nobody-here");
    MailFetchRequest portNoNumber = request();
    // The port ends in a letter rather than a digit, so it is no number.
    portNoNumber.ePort = QStringLiteral("11O");
    // A free local port where nothing listens.
    MailFetchRequest nothingListens = request(test::freeLocalPort());
    MailFetchRequest noAnswer = request(silent.port());
    // One-second timeouts keep the no-answer case well under the 8-second limit below.
    noAnswer.connectSeconds = 1;
    noAnswer.answerSeconds = 1;
    MailFetchRequest noHost = request();
    // A host made only of spaces counts as no host given.
    noHost.eHost = QStringLiteral("  ");
    MailFetchRequest unknownHost = request();
    // The .invalid top-level domain is reserved and never resolves.
    unknownHost.eHost = QStringLiteral("pochta.invalid");
    const Case cases[] = {
        {"wrong password", wrongPassword, QStringLiteral("неверное имя пользователя или пароль")},
        {"unknown user", wrongUser, QStringLiteral("неверное имя пользователя или пароль")},
        {"port no number", portNoNumber, QStringLiteral("порт")},
        {"nothing listens", nothingListens, QStringLiteral("не принимает соединение")},
        {"no answer", noAnswer, QStringLiteral("не ответил")},
        {"no host", noHost, QStringLiteral("не указан почтовый сервер")},
        {"unknown host", unknownHost, QStringLiteral("не найден")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared so that messages()[0] is this case's message alone.
        w.ui.clearRecords();
        const auto begun = std::chrono::steady_clock::now();
        const MailFetchOutcome o = fetch(c.request);
        // Every failure, including the timeout cases, must be reported within 8 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(8));
        EXPECT_EQ(o.result, MailFetchResult::ConnectFailed);
        finishMailProcess(w.s().db, w.ui, o, w.s().today(), w.s().formats.decSep());
        ASSERT_EQ(w.ui.messages().size(), 1u);
        const QString text = w.ui.messages()[0].text;
        EXPECT_TRUE(text.startsWith(kWrongSettings + QStringLiteral("\r\nПричина: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        // The reason given must be wholly Russian, with no English text passed through from the
        // network layer.
        EXPECT_TRUE(test::saysNoEnglish(text)) << text.toStdString();
        EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
        EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
        // A failed connection deletes nothing from the server.
        EXPECT_EQ(server.messagesLeft(), 1);
        EXPECT_EQ(test::snapshotFolder(w.dataPath()), data);
    }
}

TEST_F(MailFetchTest, ADamagedListIsNeitherOverwrittenNorFilledAndTheMailStays) {
    server.deliver(test::plainMessage("прих: Зарплата, 100"));
    // The list of an earlier version, damaged in several ways, and the
    // table with a value the program never writes.
    const QString legacy = w.dataPath() + legacyPendingFileName();
    // A well-formed statement, used below to build a list with one id twice.
    const QByteArray statement =
        R"({"id": 1, "date": "2013-03-01", "kind": "income", "cat": "аванс", "uncat": "", "sum": "5"})";
    // The damaged forms: cut off, statements not an array, key missing, an array at the top, a
    // duplicate id, an impossible date, and an unknown kind.
    const QByteArray damaged[] = {
        "{\"statements\": [ {\"id\": ",
        "{\"statements\": 5}",
        "{}",
        "[]",
        "{\"statements\": [" + statement + "," + statement + "]}",  // one id twice
        R"({"statements": [{"id": 2, "date": "2013-02-30", "kind": "income", "cat": "", "uncat": "", "sum": "5"}]})",
        R"({"statements": [{"id": 3, "date": "2013-03-01", "kind": "gift", "cat": "", "uncat": "", "sum": "5"}]})",
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        w.ui.clearRecords();
        test::writeFile(legacy, bytes);
        const auto data = test::snapshotFolder(w.dataPath());
        // Each damaged file makes mailListReady refuse and say so once, with the word "поврежден"
        // in the message.
        EXPECT_FALSE(mailListReady(*w.db, w.ui));
        ASSERT_EQ(w.ui.messages().size(), 1u);
        EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("поврежден")));
        // Neither the file is rewritten nor anything stored in the table.
        EXPECT_EQ(test::snapshotFolder(w.dataPath()), data);
        EXPECT_EQ(server.messagesLeft(), 1);
    }
    // The file is removed so the table case below is not judged by it.
    QFile::remove(legacy);

    // A record of the table with a kind that is neither expense nor income.
    storeWaiting(QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"});
    {
        // The kind is set through a committed database operation, the way the program writes, to a
        // value it never writes itself.
        Database::Operation op(*w.db);
        Table& t = w.db->table(TableId::MailIn);
        t.setValue(op, t.allRows().front(), F::MailIn::Kind, 7);
        op.commit();
    }
    w.ui.clearRecords();
    const auto data = test::snapshotFolder(w.dataPath());
    EXPECT_FALSE(mailListReady(*w.db, w.ui));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    // The message names the record and the field that are damaged.
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("запись 1, поле Kind")))
        << w.ui.messages()[0].text.toStdString();
    // With the list damaged, offering the waiting mail opens no dialog and changes no file.
    offerPendingMail(*w.db, w.ui, w.s().today(), w.s().formats.decSep());
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), data);
}

TEST_F(MailFetchTest, TheListOfAnEarlierVersionIsTakenOverOnceAndNothingTwice) {
    const QString legacy = w.dataPath() + legacyPendingFileName();
    test::writeFile(legacy, R"({"statements": [
        {"id": 4, "date": "2013-03-01", "kind": "income", "cat": "аванс", "uncat": "", "sum": "500"},
        {"id": 9, "date": "2013-03-02", "kind": "expense", "cat": "транспорт", "uncat": "такси", "sum": "120.50"}
    ]})");
    // The file is read, its statements stored in the table, and the file deleted.
    ASSERT_TRUE(mailListReady(*w.db, w.ui));
    EXPECT_FALSE(QFile::exists(legacy));
    // Kind "income" becomes 2 and "expense" becomes 1; the file's order is kept.
    EXPECT_EQ(waiting(), (std::vector<MailStatement>{{2, "аванс", "", "500"},
                                                     {1, "транспорт", "такси", "120.50"}}));
    // A crash after the take-over was stored but before the file went: the
    // file is met again and nothing is stored twice.
    test::writeFile(legacy, R"({"statements": [
        {"id": 4, "date": "2013-03-01", "kind": "income", "cat": "аванс", "uncat": "", "sum": "500"}]})");
    ASSERT_TRUE(mailListReady(*w.db, w.ui));
    EXPECT_EQ(waiting().size(), 2u);
    // After reopening, the table still holds exactly the two statements taken over.
    EXPECT_EQ(w.reopen()->table(TableId::MailIn).liveCount(), 2);
}

TEST_F(MailFetchTest, EachStatementLeavesTheListOnlyWhenItsDialogIsDone) {
    // The third statement has nothing after its comma, so its sum becomes 1.
    server.deliver(test::plainMessage("расх:транспорт,такси,300; прих:аванс,500; прих:подарки,"));
    const MailFetchOutcome o = fetch(request());
    ASSERT_EQ(o.result, MailFetchResult::Done);
    // The first dialog is cancelled, the other two confirmed; while each is
    // open, its statement and those after it still wait.
    std::vector<size_t> waitingWhileOpen;
    // The expense dialog records the list size and is cancelled.
    w.ui.onDialog<ExpenseEntryRequest>(
        [&](const ExpenseEntryRequest&) -> std::optional<ExpenseEntryResult> {
            waitingWhileOpen.push_back(waiting().size());
            return std::nullopt;
        });
    // The income dialogs record the list size and confirm through IncomeEntry's own rules, as a
    // person would.
    w.ui.onDialog<IncomeEntryRequest>(
        [&](const IncomeEntryRequest& r) -> std::optional<IncomeEntryResult> {
            waitingWhileOpen.push_back(waiting().size());
            // The first income dialog is the second dialog overall and shows 500; the last one
            // shows the default 1.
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
    // Sizes 3, 2, 1: a statement leaves the list once its dialog closes, whether it was cancelled
    // or confirmed.
    EXPECT_EQ(waitingWhileOpen, (std::vector<size_t>{3, 2, 1}));
    // The cancelled expense added no record.
    EXPECT_EQ(w.db->tbRash().liveCount(), expenses);  // cancelled
    EXPECT_EQ(w.db->tbInList().liveCount(), incomes + 2);
    EXPECT_TRUE(waiting().empty());
    // The record and its statement's mark reached the files together.
    auto again = w.reopen();
    EXPECT_EQ(again->tbInList().liveCount(), incomes + 2);
    EXPECT_TRUE(waitingStatements(*again).empty());
}

TEST_F(MailFetchTest, AStatementWhoseRecordCannotBeWrittenKeepsWaiting) {
    storeWaiting(QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"});
    // The dialog is set to confirm, so the refusal can only come from writing the record.
    test::confirmMailDialogs(w.ui, w.s());
    // The account's balance at the edge of the range: the income would
    // leave it, so the operation is refused whole.
    {
        // Every account's balance is set to the largest raw value, so any income would push it
        // past the range.
        Database::Operation op(*w.db);
        Table& counts = w.db->tbCounts();
        for (Row r : counts.allRows())
            counts.setValue(op, r, F::Counts::Sum, Money::fromRaw(Money::kMaxRaw));
        op.commit();
    }
    const int incomes = w.db->tbInList().liveCount();
    // The record cannot be written, so no income is added and the statement stays waiting.
    RunAddMailProcess(*w.db, w.ui, w.s().today(), w.s().formats.decSep());
    EXPECT_EQ(w.db->tbInList().liveCount(), incomes);
    EXPECT_EQ(waiting().size(), 1u);
    ASSERT_FALSE(w.ui.messages().empty());
    // The reason shown for the refusal must be wholly Russian.
    EXPECT_TRUE(test::saysNoEnglish(w.ui.messages().back().text))
        << w.ui.messages().back().text.toStdString();
}

TEST_F(MailFetchTest, AnsweringNoAtStartKeepsTheStatementsForLater) {
    storeWaiting(QDate(2013, 3, 1), MailStatement{2, "аванс", "", "500"});
    // The question asked before the dialogs is answered no.
    w.ui.answerNo();
    // Answering no opens no dialog and keeps the statement waiting for a later time.
    offerPendingMail(w.s().db, w.ui, w.s().today(), w.s().formats.decSep());
    EXPECT_TRUE(w.ui.dialogsRun().isEmpty());
    EXPECT_EQ(waiting().size(), 1u);
}

}  // namespace
}  // namespace velmara
