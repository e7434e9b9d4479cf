// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/update_check.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "https_server.h"
#include "settings/options.h"
#include "support/russian_text.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// Path of the update list on the local server.
const QByteArray kList = "/file/velmara-update.txt";
const QByteArray kFile = "/file/velmara-1.6.deb";
// Body served as the installer. Its SHA-256 is what the lists advertise.
const QByteArray kInstaller = "the new version's installer";
const QString kLoaded = QStringLiteral(
    "Обновление загружено.\r\nСейчас программа будет закрыта и произведено обновление.");

// Returns the SHA-256 of b as lowercase hex.
QString sha(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

class UpdateCheckTest : public ::testing::Test {
  protected:
    UpdateCheckTest() {
        settings.updateListAddress = server.url(kList);
        settings.trustedCertificates = server.certificates();
        settings.timeoutMs = 5000;
        settings.downloadFolder = downloads.path();
        // Every test gets the installer at kFile unless it replaces that answer.
        server.answer(kFile, {kInstaller});
    }
    void SetUp() override { ASSERT_EQ(server.error(), "") << "the local HTTPS server"; }

    // Builds a list with CRLF lines. For example, list("1.6", s) gives "Velmara", then
    // version=[1.6], file=[the kFile URL] and sha256=[s], each on its own line.
    QByteArray list(const QString& version, const QString& sum) {
        return (QStringLiteral("Velmara\r\nversion=[") + version + QStringLiteral("]\r\nfile=[") +
                server.url(kFile).toString() + QStringLiteral("]\r\nsha256=[") + sum +
                QStringLiteral("]\r\n"))
            .toUtf8();
    }
    // Runs the check (by the button unless `quiet`) to its end.
    UpdateCheck::Outcome run(bool quiet = false) {
        // Each run uses a new UpdateCheck. Both spies are attached before StartUpdate, so no
        // signal is missed.
        UpdateCheck check(w.ui, options, w.clock, w.programPath(), settings);
        QSignalSpy done(&check, &UpdateCheck::finished);
        QSignalSpy close(&check, &UpdateCheck::closeRequested);
        check.StartUpdate(quiet);
        // The count check covers a finished signal sent before wait() started. If no signal came
        // at all, the outcome falls back to NoNewVersion.
        EXPECT_TRUE(done.wait(20000) || done.count() == 1);
        closed = close.count() == 1;
        return done.isEmpty() ? UpdateCheck::Outcome::NoNewVersion
                              : done.first().first().value<UpdateCheck::Outcome>();
    }
    QString installed() const {
        // Downloads are saved in the download folder as "velmara-update-" plus the file name from
        // the list.
        return downloads.path() + QStringLiteral("velmara-update-velmara-1.6.deb");
    }

    test::HttpsServer server;
    test::TempFolder downloads;
    test::TestWorld w;
    Options options;
    NetworkSettings settings;
    bool closed = false;
};

TEST_F(UpdateCheckTest, TheProgramsOwnVersionIsNothingNew) {
    server.answer(kList, {list(QStringLiteral("1.5"), sha(kInstaller))});
    EXPECT_EQ(run(), UpdateCheck::Outcome::NoNewVersion);
    EXPECT_TRUE(w.ui.questionsAsked().empty());
    // The day is recorded even when nothing is new.
    EXPECT_EQ(options.lastUpdateDate, dayNumber(w.clock.today()));
}

TEST_F(UpdateCheckTest, ANewerOrOlderVersionIsOfferedAndDecliningKeepsTheDay) {
    // Both a newer and an older version are offered, so any version other than 1.5 counts as new.
    // Saying no still records the day and leaves no file.
    for (const char* v : {"1.6", "1.4"}) {
        SCOPED_TRACE(v);
        server.answer(kList, {list(QString::fromLatin1(v), sha(kInstaller))});
        w.ui.clearRecords();
        w.ui.answerNo();
        options.lastUpdateDate = 0;
        EXPECT_EQ(run(), UpdateCheck::Outcome::Offered);
        ASSERT_EQ(w.ui.questionsAsked().size(), 1u);
        EXPECT_EQ(w.ui.questionsAsked()[0].text,
                  QStringLiteral("Вышла новая версия программы.\r\n"
                                 "Хотите обновиться до последней версии?"));
        EXPECT_EQ(w.ui.questionsAsked()[0].caption, QStringLiteral("Обновление"));
        EXPECT_EQ(options.lastUpdateDate, dayNumber(w.clock.today()));
        EXPECT_FALSE(closed);
        EXPECT_FALSE(QFile::exists(installed()));
    }
}

TEST_F(UpdateCheckTest, TheCheckedInstallerIsSavedUnderItsNameAndOpened) {
    // An upper-case checksum still matches, so the comparison ignores case.
    server.answer(kList, {list(QStringLiteral("1.6"), sha(kInstaller).toUpper())});
    w.ui.answerYes();
    EXPECT_EQ(run(), UpdateCheck::Outcome::Offered);
    EXPECT_EQ(test::readFile(installed()), kInstaller);
    EXPECT_EQ(w.ui.opened(), QStringList({installed()}));
    EXPECT_EQ(w.ui.messageTexts(), QStringList({kLoaded}));
    // After a checked download is opened, the check asks the program to close.
    EXPECT_TRUE(closed);
}

TEST_F(UpdateCheckTest, AnInstallerThatCannotBeCheckedIsNeverOpened) {
    struct Case {
        const char* name;
        QByteArray list;
        QString message;  // the start of the one message
        UpdateCheck::Outcome outcome;
        bool asked;
    } cases[] = {
        {"checksum mismatch", list(QStringLiteral("1.6"), sha("something else")),
         QStringLiteral("Загруженный файл обновления не совпадает"), UpdateCheck::Outcome::Offered,
         true},
        {"no checksum", "version=[1.6] file=[" + server.url(kFile).toEncoded() + "]",
         QStringLiteral("Вышла новая версия программы, но в списке обновлений нет контрольной"),
         UpdateCheck::Outcome::Refused, false},
        {"plain http",
         "version=[1.6] file=[http://127.0.0.1/v.deb] sha256=[" + sha(kInstaller).toLatin1() + "]",
         QStringLiteral("Вышла новая версия программы, но файл обновления предлагается не"),
         UpdateCheck::Outcome::Refused, false},
        {"no file marker", "version=[1.6] sha256=[" + sha(kInstaller).toLatin1() + "]",
         QStringLiteral("Вышла новая версия программы, но в списке обновлений не указан адрес"),
         UpdateCheck::Outcome::Refused, false},
        {"installer missing on the server",
         "version=[1.6] file=[" + server.url("/file/gone.deb").toEncoded() + "] sha256=[" +
             sha(kInstaller).toLatin1() + "]",
         QStringLiteral("Не удалось загрузить обновление"), UpdateCheck::Outcome::Offered, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ui.clearRecords();
        server.answer(kList, {c.list});
        // Yes is queued only for the cases that ask, so no stray answer is left for later rounds.
        if (c.asked) w.ui.answerYes();
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(w.ui.questionsAsked().size(), c.asked ? 1u : 0u);
        ASSERT_EQ(w.ui.messages().size(), 1u);
        EXPECT_TRUE(w.ui.messages()[0].text.startsWith(c.message))
            << w.ui.messages()[0].text.toStdString();
        EXPECT_TRUE(w.ui.opened().isEmpty());
        EXPECT_FALSE(QFile::exists(installed()));
        EXPECT_FALSE(closed);
    }
}

TEST_F(UpdateCheckTest, AnUnusableListIsNothingNewAndTheAutomaticCheckStaysSilent) {
    for (const QByteArray& body :
         {QByteArray("no markers at all"), QByteArray("file=[https://127.0.0.1/x.deb]")}) {
        server.answer(kList, {body});
        EXPECT_EQ(run(), UpdateCheck::Outcome::NoNewVersion);
    }
    server.answer(kList, {"version=[1.6] file=[https://127.0.0.1/x.deb]"});  // no checksum
    w.ui.clearRecords();
    // A quiet check reports a refusal and an unreachable server by outcome only, without a
    // message, and still records the day.
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Refused);
    EXPECT_TRUE(w.ui.messages().empty());
    settings.updateListAddress = test::HttpsServer::closedUrl(kList);
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Unreachable);
    EXPECT_TRUE(w.ui.messages().empty());
    EXPECT_EQ(options.lastUpdateDate, dayNumber(w.clock.today()));
}

TEST_F(UpdateCheckTest, TheAutomaticCheckRunsAfterThirtyDays) {
    server.answer(kList, {list(QStringLiteral("1.5"), sha(kInstaller))});
    UpdateCheck check(w.ui, options, w.clock, w.programPath(), settings);
    QSignalSpy done(&check, &UpdateCheck::finished);
    const int today = dayNumber(w.clock.today());
    // 29 days ago is too early: CheckUpdate returns false, starts nothing and leaves the date as
    // it was. At 30 days, the check starts and sets the date to today.
    options.lastUpdateDate = today - 29;
    EXPECT_FALSE(check.CheckUpdate());
    EXPECT_FALSE(check.running());
    EXPECT_EQ(options.lastUpdateDate, today - 29);
    options.lastUpdateDate = today - 30;
    EXPECT_TRUE(check.CheckUpdate());
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(options.lastUpdateDate, today);
    // Version 1.5 is not new, so only the list was fetched.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, kList);
}

TEST_F(UpdateCheckTest, AnInstallerNamedLikeAFileOfTheProgramTouchesNothingOfIt) {
    // The program's folder with its data, settings and rates files, and an
    // earlier download of the same name.
    test::writeFile(w.programPath() + "velmara.ini", "[MainForm]\r\n");
    test::writeFile(w.programPath() + "lastval.txt", "74,0000\r\n80,0000\r\n95,0000\r\n");
    test::writeFile(w.programPath() + "velmara", "the program itself");
    test::writeFile(downloads.path() + "velmara-update-velmara.ini", "an earlier download");
    const auto program = test::snapshotFolder(w.programPath());
    // The names copy the program's files, including a nested path and a percent-encoded "..%2F"
    // path. Each download must land under the "velmara-update-" prefix in the download folder, and
    // the program folder must stay byte for byte as before.
    for (const char* name :
         {"velmara.ini", "lastval.txt", "velmara", "base/sets.adb", "..%2Fbase%2Fcounts.adb"}) {
        SCOPED_TRACE(name);
        const QByteArray path = "/file/" + QByteArray(name);
        server.answer(path, {kInstaller});
        server.answer(kList, {"version=[1.6] file=[" + server.url(path).toEncoded() + "] sha256=[" +
                              sha(kInstaller).toLatin1() + "]"});
        w.ui.clearRecords();
        w.ui.answerYes();
        EXPECT_EQ(run(), UpdateCheck::Outcome::Offered);
        ASSERT_EQ(w.ui.opened().size(), 1u);
        const QString opened = w.ui.opened()[0];
        EXPECT_TRUE(opened.startsWith(downloads.path() + "velmara-update-"))
            << opened.toStdString();
        EXPECT_EQ(test::readFile(opened), kInstaller);
        EXPECT_EQ(test::snapshotFolder(w.programPath()), program);
    }
    EXPECT_EQ(test::readFile(downloads.path() + "velmara-update-velmara.ini"),
              "an earlier download");
    // The earlier download is kept, and the new one gets the "-2-" form of the name instead.
    EXPECT_EQ(test::readFile(downloads.path() + "velmara-update-2-velmara.ini"), kInstaller);
    // Only whole, checked downloads stay: no partial files are left.
    for (const QString& f : QDir(downloads.path()).entryList(QDir::Files))
        EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();
}

TEST_F(UpdateCheckTest, ADownloadFolderInsideTheProgramsDataIsRefused) {
    // A download folder equal to the data folder is refused with a message, and the data folder is
    // left unchanged.
    settings.downloadFolder = w.dataPath();
    server.answer(kList, {list(QStringLiteral("1.6"), sha(kInstaller))});
    const auto data = test::snapshotFolder(w.dataPath());
    w.ui.answerYes();
    EXPECT_EQ(run(), UpdateCheck::Outcome::Offered);
    EXPECT_TRUE(w.ui.opened().isEmpty());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("папкой программы или ее данных")));
    EXPECT_EQ(test::snapshotFolder(w.dataPath()), data);
}

TEST_F(UpdateCheckTest, AnInstallerOverTheLimitIsGivenUpAndLeavesNoFile) {
    // A 64 KB limit against 100 MB streamed: the download is given up, the message states the
    // limit, and the download folder is left empty.
    settings.installerLimit = 64 * 1024;
    server.answer(kFile, {QByteArray(), 200, false, 0, qint64(100) << 20});  // 100 MB streamed
    server.answer(kList, {list(QStringLiteral("1.6"), sha(kInstaller))});
    w.ui.answerYes();
    EXPECT_EQ(run(), UpdateCheck::Outcome::Offered);
    EXPECT_TRUE(w.ui.opened().isEmpty());
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(w.ui.messages()[0].text.contains(QStringLiteral("больше допустимых 64 КБ")))
        << w.ui.messages()[0].text.toStdString();
    EXPECT_TRUE(test::saysNoEnglish(w.ui.messages()[0].text));
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(UpdateCheckTest, UpdateFromAFileOpensItWhereItLiesAndCopiesNothing) {
    test::TempFolder elsewhere;
    // The picked file shares its name with a file in the program folder. It is opened where it
    // lies, and nothing in the program folder changes.
    const QString picked = elsewhere.file(QStringLiteral("velmara.ini"));
    test::writeFile(picked, kInstaller);
    test::writeFile(w.programPath() + "velmara.ini", "[MainForm]\r\n");
    const auto program = test::snapshotFolder(w.programPath());
    w.ui.answerOpenFile(picked);
    EXPECT_TRUE(UpdateCheck::updateFromFile(w.ui, w.programPath()));
    EXPECT_EQ(w.ui.opened(), QStringList({picked}));
    EXPECT_EQ(test::snapshotFolder(w.programPath()), program);
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList({QStringLiteral("Сейчас программа будет закрыта и произведено "
                                          "обновление.")}));

    w.ui.clearRecords();
    // Both a cancelled pick and a missing file return false and open nothing.
    w.ui.answerOpenFile(std::nullopt);
    EXPECT_FALSE(UpdateCheck::updateFromFile(w.ui, w.programPath()));
    w.ui.answerOpenFile(elsewhere.file(QStringLiteral("missing.exe")));
    EXPECT_FALSE(UpdateCheck::updateFromFile(w.ui, w.programPath()));
    EXPECT_TRUE(w.ui.opened().isEmpty());
    EXPECT_EQ(w.ui.messages().size(), 1u);
}

}  // namespace
}  // namespace velmara
