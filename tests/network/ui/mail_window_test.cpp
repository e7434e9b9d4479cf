// SPDX-License-Identifier: GPL-3.0-or-later
// The mail button of the real main window against a real POP3 server: the
// fetch runs while the window keeps answering, the progress and the status
// texts show, and the statements come as pre-filled entry dialogs.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/ui/main_form.h"
#include "common/tips_request.h"
#include "network/mail_test_support.h"
#include "network/mail_waiting.h"
#include "network/pop3_proxy.h"
#include "network/pop3_test_server.h"
#include "network/ui/mail_panel.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

// Each test gets its own TestWorld, started on 15 March 2013, and opens the real main window on
// it; the POP3 server, proxy or silent listener is made in the test itself.
class MailWindowTest : public ::testing::Test {
  protected:
    MailWindowTest() : w(QDate(2013, 3, 15), false) {
        // Registers an empty handler for TipsRequest before any window is opened.
        w.ui.onShown<TipsRequest>([] {}, true);
    }

    // The window as main() starts it; what the start step told the person
    // (the due reminders) is forgotten unless `keepStartRecords`.
    std::unique_ptr<TMainForm> open(bool keepStartRecords = false) {
        // deferredStart runs on the already shown window, as in main(). The records are cleared
        // only after it, so what gets dropped is the start step's output.
        auto f = std::make_unique<TMainForm>(w.s());
        f->show();
        f->deferredStart();
        if (!keepStartRecords) w.ui.clearRecords();
        return f;
    }
    // Points the mail options at the test server's host, port and account; the port is stored as
    // text.
    void pointAt(int port) {
        Options& o = w.s().options;
        o.eHost = QStringLiteral("127.0.0.1");
        o.ePort = QString::number(port);
        o.eUser = QString::fromLatin1(test::Pop3TestServer::kUser);
        o.ePWD = QString::fromLatin1(test::Pop3TestServer::kPassword);
    }
    // Clicks the mail button and lets the window run until the fetch and its
    // dialogs are through; how many times a 20 ms timer fired meanwhile.
    int fetchThroughTheButton(TMainForm& f) {
        auto* button = test::child<QPushButton>(&f, "BitBtn2");
        int ticks = 0;
        // The ticker runs on the same event loop as the window, so its count shows whether the
        // loop kept turning during the fetch. At 20 ms, two seconds of waiting give about 100
        // ticks.
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();
        button->click();
        EXPECT_FALSE(button->isEnabled());  // one fetch at a time
        QElapsedTimer clock;
        clock.start();
        // qWait spins the event loop, so the fetch, its progress and its dialogs run in here. The
        // button coming back enabled marks the end of the fetch, with 30 s as the limit.
        while (!button->isEnabled() && clock.elapsed() < 30000)
            QTest::qWait(10);
        EXPECT_TRUE(button->isEnabled()) << "the fetch did not end";
        return ticks;
    }

    test::TestWorld w;
};

// Two messages give three statements: the first holds an expense and an income after text with no
// prefix, the second one expense. So two expense dialogs and one income dialog open, each booking
// one row.
TEST_F(MailWindowTest, TheMailButtonFetchesShowsItsWayAndOpensTheFilledDialogs) {
    test::Pop3TestServer server;
    server.deliver(test::plainMessage("Привет!; Расх: Транспорт, Такси, 350; прих: Аванс, 5000"));
    server.deliver(test::plainMessage("расх:дети,школа,1200"));
    auto f = open();
    pointAt(server.port());
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    auto* psb = test::child<QStatusBar>(f.get(), "psb");
    auto* bar = test::child<QProgressBar>(f.get(), "pgMail");
    QSignalSpy statuses(psb, &QStatusBar::messageChanged);
    QSignalSpy percents(bar, &QProgressBar::valueChanged);
    const int expenses = w.db->tbRash().liveCount();
    const int incomes = w.db->tbInList().liveCount();

    fetchThroughTheButton(*f);

    QStringList shown;
    for (const auto& s : statuses)
        shown << s.at(0).toString();
    EXPECT_TRUE(shown.contains(QStringLiteral(" Попытка соединения с сервером...")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" Проверка новых сообщений... ")));
    // The status bar is empty again once the fetch has ended.
    EXPECT_TRUE(psb->currentMessage().isEmpty());
    std::vector<int> values;
    for (const auto& p : percents)
        values.push_back(p.at(0).toInt());
    // With two messages the bar moves in halves: 50 after the first and 100 after the second.
    EXPECT_EQ(values, (std::vector<int>{50, 100}));
    EXPECT_FALSE(test::child<QWidget>(f.get(), "pmail")->isVisible());

    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Обнаружено новых сообщений: 2\r\n"
                                         "Сейчас будет произведено добавление записей...")});
    ASSERT_EQ(dialogs->expenses.size(), 2u);
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    EXPECT_EQ(dialogs->expenseCategories, (std::vector<int>{2, 8}));  // Транспорт, Дети
    EXPECT_EQ(dialogs->incomeSources, std::vector<int>{2});           // Аванс
    EXPECT_EQ(w.db->tbRash().liveCount(), expenses + 2);
    EXPECT_EQ(w.db->tbInList().liveCount(), incomes + 1);
    // Both messages are gone from the server, and nothing waits in the database afterwards.
    EXPECT_EQ(server.messagesLeft(), 0);
    EXPECT_TRUE(waitingStatements(*w.db).empty());
}

// The proxy cuts the server's answer to RETR 1. The first press reports the cut, books nothing,
// deletes nothing on the server and keeps nothing in the MailIn table. The second press, through
// the same proxy, books that income exactly once and empties the mail box.
TEST_F(MailWindowTest, ACutInTheMiddleOfAMessageLosesNothingAndTheNextPressBooksItOnce) {
    test::Pop3TestServer server;
    server.deliver(test::plainMessage("прих: Зарплата, 30000"));
    server.deliver(test::plainMessage("расх:дети,школа,1200"));
    test::Pop3Proxy proxy(server.port());
    proxy.add({"RETR 1", test::Pop3Proxy::Act::CutInAnswer, 60});
    auto f = open();
    pointAt(proxy.port());
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    const int incomes = w.db->tbInList().liveCount();

    fetchThroughTheButton(*f);
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(w.ui.messages()[0].text.startsWith(
        QStringLiteral("Ошибка при получении письма 1 с сервера: соединение с сервером "
                       "прервалось")))
        << w.ui.messages()[0].text.toStdString();
    EXPECT_TRUE(dialogs->incomes.empty());
    EXPECT_EQ(server.messagesLeft(), 2);
    EXPECT_EQ(w.db->table(TableId::MailIn).liveCount(), 0);

    // Clearing the records lets the second press's messages be checked on their own.
    w.ui.clearRecords();
    fetchThroughTheButton(*f);
    ASSERT_EQ(dialogs->incomes.size(), 1u);
    EXPECT_EQ(dialogs->incomes[0].mail->MailSum, QStringLiteral("30000"));
    EXPECT_EQ(w.db->tbInList().liveCount(), incomes + 1);
    EXPECT_EQ(server.messagesLeft(), 0);
}

TEST_F(MailWindowTest, TheWindowKeepsAnsweringWhileTheServerIsSilent) {
    test::SilentServer silent;
    auto f = open();
    pointAt(silent.port());
    // setTimeouts(2, 2) shortens the waits, so the fetch ends on its timeout well inside the 30 s
    // that fetchThroughTheButton allows.
    f->findChild<MailPanel*>()->setTimeouts(2, 2);
    const int ticks = fetchThroughTheButton(*f);
    // About 100 in the two seconds the server keeps silent; a window that
    // waited for the network would see none until the end.
    EXPECT_GT(ticks, 40);
    // The timeout is reported in the same message as a wrong setting, with its reason on a second
    // line.
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Почта настроена не верно или ошибка соединения!\r\n"
                                         "Причина: сервер не ответил вовремя")});
}

TEST_F(MailWindowTest, ClosingTheWindowDuringAFetchStopsItWithoutWaitingForTheServer) {
    test::SilentServer silent;
    auto f = open();
    pointAt(silent.port());
    // Clicks directly rather than through fetchThroughTheButton, so the window is closed while the
    // silent server still holds the fetch.
    test::child<QPushButton>(f.get(), "BitBtn2")->click();
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    f->close();
    f.reset();
    // Closing and destroying the window must end within 5 s, and a fetch stopped this way must
    // show no message.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(w.ui.messageTexts().isEmpty());
}

// A statement stored as received but not yet booked is offered once at start, in a question
// captioned "Почта". It is answered yes, opened as a filled expense dialog and booked; afterwards
// the reopened database holds no waiting statements.
TEST_F(MailWindowTest, StatementsLeftFromAnEarlierRunAreOfferedAtStart) {
    ASSERT_TRUE(w.db->loadAll());
    storeReceivedStatements(
        *w.db,
        {ReceivedStatement{QStringLiteral("uidl:earlier"), 1, QDate(2013, 3, 10),
                           MailStatement{1, QStringLiteral("здоровье"), QStringLiteral("лекарства"),
                                         QStringLiteral("420.50")}}});
    w.ui.answerYes();
    auto dialogs = test::confirmMailDialogs(w.ui, w.s());
    const int expenses = w.db->tbRash().liveCount();
    // keepStartRecords is true here because the offer is made during the start step, and the
    // questions asked are checked below.
    auto f = open(true);
    int offers = 0;
    for (const auto& q : w.ui.questionsAsked()) {
        if (q.caption == QStringLiteral("Почта")) ++offers;
    }
    EXPECT_EQ(offers, 1);
    ASSERT_EQ(dialogs->expenses.size(), 1u);
    // The stored "420.50" is shown with the decimal separator of the formats settings.
    EXPECT_EQ(dialogs->expenses[0].mail->MailSum,
              QStringLiteral("420") + w.s().formats.decSep() + QStringLiteral("50"));
    EXPECT_EQ(dialogs->expenses[0].mail->MailDate, QDate(2013, 3, 10));
    EXPECT_EQ(w.db->tbRash().liveCount(), expenses + 1);
    EXPECT_TRUE(waitingStatements(*w.reopen()).empty());
}

// A click on the pgMail bar hides the pmail panel, even when no fetch is running.
TEST_F(MailWindowTest, AClickOnTheProgressBarHidesItsPanel) {
    auto f = open();
    auto* panel = test::child<QWidget>(f.get(), "pmail");
    panel->show();
    QTest::mouseClick(test::child<QProgressBar>(f.get(), "pgMail"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace velmara
