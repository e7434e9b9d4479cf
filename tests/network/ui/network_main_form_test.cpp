// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "accounts/ui/accounts_panel.h"
#include "app/ui/main_form.h"
#include "common/tips_request.h"
#include "https_server.h"
#include "network/rates_request.h"
#include "support/test_world.h"
#include "support/widgets.h"
#include "users/ui/counts_page.h"

namespace velmara {
namespace {

using test::child;

// The main window over a sample folder, as main() makes it.
class NetworkMainFormTest : public ::testing::Test {
  protected:
    // The fixture sends every update check to the local HTTPS server and accepts that server's
    // certificates, so no test here needs another host. The 5 s timeout keeps failed connections
    // short.
    NetworkMainFormTest() : w(QDate(2013, 3, 15), false) {
        // An empty handler is registered for TipsRequest, so a tips window shown at start needs no
        // answer while the tests run.
        w.ui.onShown<TipsRequest>([] {}, true);
        w.s().network.updateListAddress = server.url("/file/velmara-update.txt");
        w.s().network.trustedCertificates = server.certificates();
        w.s().network.timeoutMs = 5000;
    }
    // Members are destroyed in reverse order, so the world goes before the server it was pointed
    // at.
    test::HttpsServer server;
    test::TestWorld w;
};

TEST_F(NetworkMainFormTest, TheRatesButtonSetsTheChosenRateOfTheCurrentAccount) {
    TMainForm f(w.s());
    // Clicking pl4 comes before the counts page's accounts panel is read, so that its view has a
    // current account.
    child<QToolButton>(&f, "pl4")->click();
    // The static_cast relies on page(PageId::tsCounts) returning a CountsPage. Any other type here
    // is undefined behaviour rather than a failed check.
    AccountsPanel* accounts = static_cast<CountsPage*>(f.page(PageId::tsCounts))->accounts();
    const auto code = accounts->view().currentCode();
    ASSERT_TRUE(code);
    const Row row = *w.db->tbCounts().findCode(*code);
    // This is the stored rate before any click. Both no-change cases below compare against it.
    const auto before = w.db->tbCounts().moneyValue(row, F::Counts::Kurs);
    auto* button = child<QToolButton>(&f, "sbUpdateVal");
    // Sharing a parent with the eKurs edit places the button next to the rate field it fills.
    EXPECT_EQ(button->parentWidget(), child<QLineEdit>(&f, "eKurs")->parentWidget());

    // Cancelled, and a rate of 0: nothing changes.
    for (std::optional<UpdateRatesResult> answer :
         {std::optional<UpdateRatesResult>(), std::optional(UpdateRatesResult{Money(), 1})}) {
        // An empty optional stands for a cancelled dialog. A result with a default Money and
        // currency 1 stands for a rate of 0. Neither may touch the stored rate.
        w.ui.answerDialog<UpdateRatesRequest>(answer);
        button->click();
        EXPECT_EQ(w.db->tbCounts().moneyValue(row, F::Counts::Kurs), before);
    }
    QString asked;
    // The handler records DlgText, which must be the current account's code, and then picks
    // 74,8712 as currency 1.
    w.ui.onDialog<UpdateRatesRequest>([&](const UpdateRatesRequest& r) {
        asked = r.DlgText;
        return UpdateRatesResult{*Money::parse(u"74,8712"), 1};
    });
    button->click();
    EXPECT_EQ(asked, QString::number(*code));
    EXPECT_EQ(w.db->tbCounts().money(row, F::Counts::Kurs), *Money::parse(u"74,8712"));
    // The edit shows the rate with the decimal comma and all four decimals.
    EXPECT_EQ(child<QLineEdit>(&f, "eKurs")->text(), QStringLiteral("74,8712"));
    // Reopening the database shows that the rate was written to disk and not only kept in the
    // form.
    auto again = w.reopen();
    EXPECT_EQ(again->tbCounts().money(*again->tbCounts().findCode(*code), F::Counts::Kurs),
              *Money::parse(u"74,8712"));
}

TEST_F(NetworkMainFormTest, CheckingNowTellsThatThereIsNoNewVersion) {
    // An empty error means the local server started.
    ASSERT_EQ(server.error(), "");
    // The list offers 1.5, which the update check treats as the program's own version, so the
    // check must report nothing new.
    server.answer("/file/velmara-update.txt", {"version=[1.5] file=[https://127.0.0.1/v.deb]"});
    TMainForm f(w.s());
    child<QToolButton>(&f, "pl6")->click();
    child<QToolButton>(&f, "SpeedButton20")->click();
    // The check answers asynchronously, so the test waits up to 20 s for the first message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ui.messages().empty(); }, 20000));
    EXPECT_EQ(w.ui.messageTexts(), QStringList({QStringLiteral("Нет новой версии!")}));
    // The check writes the day it ran into the shared options, even when nothing new was found.
    EXPECT_EQ(w.s().options.lastUpdateDate, 41348);
    EXPECT_TRUE(f.findChild<QToolButton*>(QStringLiteral("bUpDate")));

    // A server out of reach is not "no new version".
    w.ui.clearRecords();
    // closedUrl gives an address where nothing listens. The same button must then report a
    // connection error, not "no new version".
    w.s().network.updateListAddress = test::HttpsServer::closedUrl("/file/velmara-update.txt");
    child<QToolButton>(&f, "SpeedButton20")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ui.messages().empty(); }, 20000));
    EXPECT_TRUE(w.ui.messages()[0].text.startsWith(
        QStringLiteral("Не могу подключиться к серверу обновлений 127.0.0.1!")));
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Ошибка"));
}

TEST_F(NetworkMainFormTest, TheAutomaticCheckIsTimedAfterTheStartWhenAllowed) {
    // The option is set after the form is built, which shows that deferredStart reads
    // cbCheckUpdate when it runs. Only then is the tUpdate timer started or left idle.
    for (bool allowed : {false, true}) {
        TMainForm f(w.s());
        w.s().options.cbCheckUpdate = allowed;
        f.deferredStart();
        EXPECT_EQ(child<QTimer>(&f, "tUpdate")->isActive(), allowed);
        // Closing each form keeps two forms from sharing the world in the next round.
        f.close();
    }
}

TEST_F(NetworkMainFormTest, TheInstallersDownloadShowsItsProgressAndCanBeStopped) {
    ASSERT_EQ(server.error(), "");
    // The list offers 1.6 with an installer on the same server. Its checksum of 64 'a' characters
    // is never compared, because the download never finishes.
    server.answer("/file/velmara-update.txt",
                  {"version=[1.6] file=[" + server.url("/file/v.deb").toEncoded() + "] sha256=[" +
                   QByteArray(64, 'a') + "]"});
    server.answer("/file/v.deb", {QByteArray(), 200, true});  // a server that stalls
    // A 60 s timeout keeps the stalled download open until it is cancelled, so the cancel path is
    // tested rather than the timeout path.
    w.s().network.timeoutMs = 60000;
    TMainForm f(w.s());
    // Saying yes to the offer is what starts the download.
    w.ui.answerYes();
    child<QToolButton>(&f, "pl6")->click();
    child<QToolButton>(&f, "SpeedButton20")->click();
    QProgressDialog* loading = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loading = f.findChild<QProgressDialog*>(QStringLiteral("dlgUpdateLoad"));
            return loading && loading->isVisible();
        },
        20000));
    ASSERT_TRUE(loading->findChild<QPushButton*>());
    // The progress dialog's only push button is its cancel button.
    loading->findChild<QPushButton*>()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ui.messages().empty(); }, 20000));
    EXPECT_EQ(
        w.ui.messageTexts(),
        QStringList({QStringLiteral("Загрузка обновления прервана. Программа не обновлена.")}));
    // Nothing is opened, so an aborted download never reaches the installer.
    EXPECT_TRUE(w.ui.opened().isEmpty());
    // The dialog may be deleted later rather than at once, so the test waits for it to go.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !f.findChild<QProgressDialog*>(QStringLiteral("dlgUpdateLoad")); }, 5000));
}

}  // namespace
}  // namespace velmara
