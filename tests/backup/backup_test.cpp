#include "backup/backup.h"

#include <QDir>

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace velmara {
namespace {

class BackupTest : public ::testing::Test {
  protected:
    test::TestWorld w{QDate(2012, 3, 5)};
    QString folder() const { return backupFolder(w.programPath(), QDate(2012, 3, 5)); }
};

TEST_F(BackupTest, FolderOfTheDay) {
    EXPECT_EQ(folder(), w.programPath() + "RCopy/2012-03-05");
}

TEST_F(BackupTest, AutomaticCopiesFollowTheInterval) {
    Options& o = w.s().options;
    o.cbRCopy = true;
    o.seRCopy = 3;
    o.lastRCopyDate = QDate(2012, 3, 3);  // two days ago
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_TRUE(w.ui.messages().empty());

    o.lastRCopyDate = QDate(2012, 3, 2);  // three days ago
    EXPECT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
    EXPECT_EQ(o.lastRCopyDate, QDate(2012, 3, 5));
    EXPECT_EQ(test::snapshotFolder(folder()), test::snapshotFolder(w.dataPath()));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_EQ(
        w.ui.messages()[0].text,
        QStringLiteral("Создана резервная копия базы.\r\nКопия находится в папке: ") + folder());
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));

    o.cbRCopy = false;
    o.lastRCopyDate = QDate(2000, 1, 1);
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, false));
}

TEST_F(BackupTest, ASecondCopyOnTheSameDayReplacesTheFirstAndTheButtonIgnoresTheOption) {
    w.s().options.cbRCopy = false;
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    test::writeFile(w.dataPath() + "nac.adb", "1|1\r\n");
    ASSERT_TRUE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    EXPECT_EQ(test::readFile(folder() + "/nac.adb"), QByteArray("1|1\r\n"));
    EXPECT_EQ(test::snapshotFolder(folder()), test::snapshotFolder(w.dataPath()));
}

TEST_F(BackupTest, NothingAfterALoadErrorAndAFailedCopyIsReported) {
    w.db->setDBLoadError();
    EXPECT_FALSE(
        RunRCopy(w.s().db, w.s().ui, w.s().options, w.s().today(), w.s().programPath, true));
    EXPECT_TRUE(w.ui.messages().empty());

    test::TestWorld other(QDate(2012, 3, 5));
    // A file where the copy folder should be: nothing can be copied into it.
    QDir().mkpath(other.programPath() + "RCopy");
    test::writeFile(other.programPath() + "RCopy/2012-03-05", "in the way");
    EXPECT_FALSE(RunRCopy(other.s().db, other.s().ui, other.s().options, other.s().today(),
                          other.s().programPath, true));
    ASSERT_EQ(other.ui.messages().size(), 1u);
    EXPECT_EQ(other.ui.messages()[0].text,
              QStringLiteral("Не удалось создать резервную копию базы!"));
    EXPECT_EQ(other.ui.messages()[0].caption, QStringLiteral("Ошибка"));
}

}  // namespace
}  // namespace velmara
