// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/ui/rates_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/formats.h"
#include "common/text_file.h"
#include "common/ui/qt_interaction.h"
#include "https_server.h"
#include "network/rates.h"
#include "network/ui/network_controls.h"
#include "support/russian_text.h"
#include "support/test_world.h"
#include "support/widgets.h"

namespace velmara {
namespace {

using test::child;

// Path of the rates feed on the local server.
const QByteArray kPath = "/scripts/XML_daily.asp";

// Builds a minimal rates document. A null argument leaves that currency's entry out, while an
// empty non-null one would still add an element with an empty value. Values are inserted
// unchecked, so tests can pass broken numbers.
QByteArray feed(const QByteArray& usd, const QByteArray& eur, const QByteArray& gbp) {
    QByteArray b =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
        "<ValCurs Date=\"15.03.2013\" name=\"Foreign Currency Market\">";
    auto entry = [&](const char* id, const QByteArray& value) {
        // isNull, not isEmpty, decides whether the entry is left out.
        if (value.isNull()) return;
        b += QByteArray("<Valute ID=\"") + id +
             "\"><Nominal>1</Nominal><Name>\xc5\xe2\xf0\xee</Name><Value>" + value +
             "</Value></Valute>";
    };
    // The order dollar, euro, pound matches the dialog's fields e1, e2 and e3 in the tests below.
    entry("R01235", usd);
    entry("R01239", eur);
    entry("R01035", gbp);
    return b + "</ValCurs>";
}

class RatesDialogTest : public ::testing::Test {
  protected:
    RatesDialogTest() {
        settings.ratesAddress = server.url(kPath);
        settings.trustedCertificates = server.certificates();
        settings.timeoutMs = 5000;
    }
    // A fatal assertion in SetUp stops the test before its body runs if the local server did not
    // start.
    void SetUp() override { ASSERT_EQ(server.error(), "") << "the local HTTPS server"; }

    // Opens the dialog for `account`, waits for its fetch to end.
    std::unique_ptr<TfmUpdateVal> open(const QString& account = QStringLiteral("7")) {
        // The dialog is built with the current formats and settings, so a test can change them
        // between calls. The loaded signal is connected before show because the fetch may begin
        // when the dialog is shown.
        auto d = std::make_unique<TfmUpdateVal>(UpdateRatesRequest{account}, w.programPath(),
                                                formats, settings, w.clock, w.ui);
        bool loaded = false;
        QObject::connect(d.get(), &TfmUpdateVal::loaded, [&loaded] { loaded = true; });
        d->show();
        // Right after show, the status label already reports that an update is running.
        EXPECT_EQ(child<QLabel>(d.get(), "pInfo")->text(), QStringLiteral("Обновляю курсы..."));
        // On a timeout this records a failure but still returns the dialog, so the caller's checks
        // report what it shows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
        return d;
    }
    // Reads e1, e2 or e3 for i equal to 1, 2 or 3.
    QString field(TfmUpdateVal* d, int i) {
        return child<QLineEdit>(d, QStringLiteral("e%1").arg(i).toLatin1().constData())->text();
    }
    // Writes the rates of the last time (70, 80 and 95). The dialog falls back to them for any
    // rate the feed does not give.
    void lastTime() {
        writeLastRates(w.programPath(), {QStringLiteral("70,0000"), QStringLiteral("80,0000"),
                                         QStringLiteral("95,0000")});
    }

    test::HttpsServer server;
    test::TestWorld w;
    // The default Formats uses the decimal comma, as the expected texts show.
    Formats formats;  // decimal comma
    NetworkSettings settings;
};

TEST_F(RatesDialogTest, ShowsTheDaysRatesWithFourDecimals) {
    // 90,5 and 101.25 both come out with a comma and four decimals, so the parser takes either
    // separator and pads to 0000.
    server.answer(kPath, {feed("74,8712", "90,5", "101.25")});
    auto d = open();
    EXPECT_EQ(field(d.get(), 1), QStringLiteral("74,8712"));
    EXPECT_EQ(field(d.get(), 2), QStringLiteral("90,5000"));
    EXPECT_EQ(field(d.get(), 3), QStringLiteral("101,2500"));
    EXPECT_TRUE(child<QLabel>(d.get(), "pInfo")
                    ->text()
                    .startsWith(QStringLiteral("Курсы обновлены 15.03.2013")));
    EXPECT_TRUE(w.ui.messages().empty());
    ASSERT_EQ(server.requests().size(), 1u);
    // Exactly one request was sent, and it carries this Accept header.
    EXPECT_TRUE(server.requests()[0].head.contains("Accept: text/html, */*"));

    // With US English formats, the same feed shows a decimal point. The second open builds a new
    // dialog with them.
    formats = Formats(QLocale(QLocale::English, QLocale::UnitedStates));
    auto point = open();
    EXPECT_EQ(field(point.get(), 1), QStringLiteral("74.8712"));
}

TEST_F(RatesDialogTest, WhatTheFeedLacksKeepsTheRatesOfTheLastTime) {
    struct Case {
        const char* name;
        QByteArray body;
        bool hang;
        QStringList want;
        // An empty string here means the case expects no message at all.
        QString message;  // the start of the one message, empty: none
        QString info;
    } cases[] = {
        {"missing pound",
         feed("74,8712", "90,5", QByteArray()),
         false,
         {"74,8712", "90,5000", "95,0000"},
         QString(),
         QStringLiteral("Курсы обновлены")},
        {"broken dollar",
         feed("74,87x", "90,5", "1"),
         false,
         {"70,0000", "90,5000", "1,0000"},
         QStringLiteral("Ошибка выделения тега R01235"),
         QStringLiteral("Курсы обновлены")},
        {"no xml",
         "<html>Service unavailable",
         false,
         {"70,0000", "80,0000", "95,0000"},
         QStringLiteral("Сервер 127.0.0.1 прислал не список курсов"),
         QStringLiteral("Ошибка чтения курсов")},
        {"hangs",
         QByteArray(),
         true,
         {"70,0000", "80,0000", "95,0000"},
         QStringLiteral("Не могу подключиться к серверу 127.0.0.1!\r\nСервер 127.0.0.1 не ответил"),
         QStringLiteral("Ошибка подключения")},
        {"http error",
         QByteArray(),
         false,
         {"70,0000", "80,0000", "95,0000"},
         QStringLiteral("Не могу подключиться к серверу 127.0.0.1!"),
         QStringLiteral("Ошибка подключения")},
    };
    // 400 ms bounds the "hangs" case. The fallback rates are rewritten on every round, because a
    // successful fetch replaces them.
    settings.timeoutMs = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastTime();
        w.ui.clearRecords();
        // The struct has no status field, so the 500 answer for "http error" is chosen by the
        // case's name.
        if (QByteArray(c.name) == "http error") {
            server.answer(kPath, {"gone", 500, false});
        } else {
            server.answer(kPath, {c.body, 200, c.hang});
        }
        auto d = open();
        // Cases: a missing pound keeps 95 with no message. A broken dollar keeps 70 and reports a
        // tag error, while the euro and pound still come from the feed. The last three cases keep
        // all three old rates.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(field(d.get(), i + 1), c.want[i]);
        EXPECT_TRUE(child<QLabel>(d.get(), "pInfo")->text().startsWith(c.info));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.ui.messages().empty());
        } else {
            ASSERT_EQ(w.ui.messages().size(), 1u);
            EXPECT_TRUE(w.ui.messages()[0].text.startsWith(c.message))
                << w.ui.messages()[0].text.toStdString();
            EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
        }
        // Rejecting closes this dialog before the next case opens another.
        d->reject();
    }
}

TEST_F(RatesDialogTest, NoConnectionAndPlainHttpAreToldAndTheLastRatesCanBeChosen) {
    // One address is a port where nothing listens and one uses plain http on port 1. Both must
    // give the same connection message and status text.
    for (const QUrl& address : {test::HttpsServer::closedUrl(kPath),
                                QUrl(QStringLiteral("http://127.0.0.1:1") + kPath)}) {
        SCOPED_TRACE(address.toString().toStdString());
        lastTime();
        w.ui.clearRecords();
        settings.ratesAddress = address;
        auto d = open();
        ASSERT_EQ(w.ui.messages().size(), 1u);
        EXPECT_TRUE(w.ui.messages()[0].text.startsWith(
            QStringLiteral("Не могу подключиться к серверу 127.0.0.1!")));
        EXPECT_EQ(child<QLabel>(d.get(), "pInfo")->text(), QStringLiteral("Ошибка подключения"));
        // After a failed fetch, the fields hold the rates of the last time. Choosing rb3 with OK
        // returns the old pound rate, 95.
        child<QRadioButton>(d.get(), "rb3")->setChecked(true);
        child<QPushButton>(d.get(), "bOK")->click();
        ASSERT_TRUE(d->answer());
        EXPECT_EQ(d->answer()->DlgSum, *Money::parse(u"95"));
    }
    // Neither address is the local server, so it must have logged no request.
    EXPECT_TRUE(server.requests().empty());  // plain http sent nothing anywhere
}

TEST_F(RatesDialogTest, TheChoiceIsRememberedForTheAccountAndEveryCloseKeepsTheRates) {
    server.answer(kPath, {feed("74,8712", "90,5", "101,25")});
    auto d = open(QStringLiteral("7"));
    // With no saved choice, the first currency is preselected.
    EXPECT_TRUE(child<QRadioButton>(d.get(), "rb1")->isChecked());
    child<QRadioButton>(d.get(), "rb2")->setChecked(true);
    child<QPushButton>(d.get(), "bOK")->click();
    ASSERT_TRUE(d->answer());
    EXPECT_EQ(d->answer()->DlgSum, *Money::parse(u"90,5"));
    EXPECT_EQ(d->answer()->currency, 2);
    // The choice is saved per account as "<account>.txt" with the currency index and the rate: 2
    // and 90,5000.
    EXPECT_EQ(*readTextLines(w.programPath() + QStringLiteral("7.txt")),
              QStringList({QStringLiteral("2"), QStringLiteral("90,5000")}));
    // The fetched rates are also saved as the rates of the last time, all three with four
    // decimals.
    EXPECT_EQ(*readTextLines(lastRatesPath(w.programPath())),
              QStringList({QStringLiteral("74,8712"), QStringLiteral("90,5000"),
                           QStringLiteral("101,2500")}));

    server.answer(kPath, {feed("75", "91", "102")});
    auto again = open(QStringLiteral("7"));
    // The second dialog for account 7 preselects rb2 from the saved choice.
    EXPECT_TRUE(child<QRadioButton>(again.get(), "rb2")->isChecked());
    child<QPushButton>(again.get(), "bCancel")->click();
    EXPECT_FALSE(again->answer());
    // Cancel gives no answer, yet the freshly fetched 75 is already saved as a last rate.
    EXPECT_EQ(readLastRates(w.programPath())->at(0), QStringLiteral("75,0000"));
    auto other = open(QStringLiteral("8"));
    // Account 8 has no saved choice, so it falls back to rb1.
    EXPECT_TRUE(child<QRadioButton>(other.get(), "rb1")->isChecked());
    // close() acts like the window's close box, which also yields no answer.
    other->close();  // the close box
    EXPECT_FALSE(other->answer());
}

TEST_F(RatesDialogTest, AnEmptyRateIsNotChosen) {
    // Only the dollar is in the feed, and no last rates were written, so the euro field stays
    // empty.
    server.answer(kPath, {feed("74,8712", QByteArray(), QByteArray())});
    auto d = open();
    child<QRadioButton>(d.get(), "rb2")->setChecked(true);
    child<QPushButton>(d.get(), "bOK")->click();
    // OK on an empty rate gives no answer and keeps the dialog open. The one message names the
    // currency, Евро.
    EXPECT_FALSE(d->answer());
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("Евро")));
}

TEST_F(RatesDialogTest, TheDownloadCanBeStoppedWithoutClosing) {
    server.answer(kPath, {QByteArray(), 200, true});
    lastTime();
    // open() is not used because it would wait for a fetch that never ends.
    auto d = std::make_unique<TfmUpdateVal>(UpdateRatesRequest{QStringLiteral("7")},
                                            w.programPath(), formats, settings, w.clock, w.ui);
    d->show();
    auto* stop = child<QPushButton>(d.get(), "bStop");
    // While the fetch runs, the dialog is busy and shows both the stop button and the pbLoad
    // progress bar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->busy() && stop->isVisible(); }, 5000));
    EXPECT_TRUE(child<QWidget>(d.get(), "pbLoad")->isVisible());
    // Stopping ends the fetch without closing the dialog. The stop button hides, field 1 shows 70
    // from last time, and no error is reported.
    stop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->busy(); }, 5000));
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(field(d.get(), 1), QStringLiteral("70,0000"));
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(RatesDialogTest, HostileAnswersAreBoundedToldInRussianAndStopAnswers) {
    // 100000 opening tags are 300000 bytes, under the 1 MB size limit, so only the nesting limit
    // can reject this body.
    QByteArray nested = "<?xml version=\"1.0\"?><ValCurs>";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // The case names tell the answer fields apart: qint64(100) << 20 is 104857600 bytes, the last
    // flag separates a body sent without a length from one whose length is announced, and the
    // fourth field is the pause between bytes in ms.
    const struct {
        const char* name;
        test::HttpsServer::Answer answer;
        QString message;  // a part of the one message
    } cases[] = {
        {"100 MB of nested tags, no length given",
         {QByteArray(), 200, false, 0, qint64(100) << 20, "<a>", true},
         QStringLiteral("больше допустимых 1 МБ")},
        {"100 MB announced",
         {QByteArray(), 200, false, 0, qint64(100) << 20, "<a>", false},
         QStringLiteral("больше допустимых 1 МБ")},
        {"nesting within the size", {nested}, QStringLiteral("вложенность")},
        {"a byte every 200 ms",
         {feed("74,8712", "90,5", "1"), 200, false, 200},
         QStringLiteral("не передал ответ за 2 с.")},
    };
    // A 1500 ms total limit ends the trickling case long before its whole body could arrive.
    settings.totalTimeoutMs = 1500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lastTime();
        w.ui.clearRecords();
        server.answer(kPath, c.answer);
        auto d = open();
        ASSERT_EQ(w.ui.messages().size(), 1u);
        const QString text = w.ui.messages()[0].text;
        EXPECT_TRUE(text.contains(c.message)) << text.toStdString();
        // Every message must be Russian only, with no English text leaking through.
        EXPECT_TRUE(test::saysNoEnglish(text)) << text.toStdString();
        // After each rejected answer, the rate of the last time stays in the field.
        EXPECT_EQ(field(d.get(), 1), QStringLiteral("70,0000"));
        d->reject();
    }

    // While a server trickles, "Прервать" answers at once.
    settings.totalTimeoutMs = 60000;
    server.answer(kPath, {feed("74,8712", "90,5", "1"), 200, false, 200});
    w.ui.clearRecords();
    auto d = std::make_unique<TfmUpdateVal>(UpdateRatesRequest{QStringLiteral("7")},
                                            w.programPath(), formats, settings, w.clock, w.ui);
    d->show();
    auto* stop = child<QPushButton>(d.get(), "bStop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->busy() && stop->isVisible(); }, 5000));
    QTest::qWait(500);
    stop->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d->busy(); }, 1000));
    EXPECT_TRUE(w.ui.messages().empty());
}

TEST_F(RatesDialogTest, EveryFailureIsToldInRussian) {
    const struct {
        const char* name;
        QUrl address;
    } cases[] = {
        {"unknown host", QUrl(QStringLiteral("https://kursy.invalid/scripts/XML_daily.asp"))},
        {"nothing listens", test::HttpsServer::closedUrl(kPath)},
        {"not found", server.url("/nothing/here")},
        {"untrusted certificate", server.url(kPath)},
    };
    server.answer(kPath, {feed("74,8712", "90,5", "1")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.ratesAddress = c.address;
        // The certificate list is reset on every round. Only the last case drops it, so that the
        // local server's certificate is refused.
        settings.trustedCertificates = QByteArray(c.name) == "untrusted certificate"
                                           ? QList<QSslCertificate>()
                                           : server.certificates();
        w.ui.clearRecords();
        auto d = open();
        ASSERT_EQ(w.ui.messages().size(), 1u);
        const QString text = w.ui.messages()[0].text;
        // Each kind of failure starts with the same connection message and has no English text.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не могу подключиться к серверу")))
            << text.toStdString();
        EXPECT_TRUE(test::saysNoEnglish(text)) << text.toStdString();
        d->reject();
    }
}

TEST_F(RatesDialogTest, TheLauncherOpensTheDialogAndHandsBackTheChosenRate) {
    server.answer(kPath, {feed("74,8712", "90,5", "101,25")});
    QtInteraction launcher;
    // Registers the network dialogs with the launcher, so running an UpdateRatesRequest opens a
    // TfmUpdateVal.
    registerNetworkDialogs(launcher, w.ui, w.programPath(), formats, settings, w.clock);
    // The person waits for the rates, picks the pound and confirms.
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<TfmUpdateVal*>(top);
            if (!d || !d->isVisible() || d->busy() || field(d, 3).isEmpty()) continue;
            child<QRadioButton>(d, "rb3")->setChecked(true);
            child<QPushButton>(d, "bOK")->click();
        }
    });
    person.start();
    const auto chosen =
        static_cast<UserInteraction&>(launcher).run(UpdateRatesRequest{QStringLiteral("3")});
    person.stop();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->DlgSum, *Money::parse(u"101,25"));
    EXPECT_EQ(chosen->currency, 3);
    // Confirming also saved currency 3 as account 3's choice.
    EXPECT_EQ(readRateChoice(w.programPath(), QStringLiteral("3")), 3);
}

}  // namespace
}  // namespace velmara
