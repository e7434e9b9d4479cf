// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder holds the family's money and the mail password: the
// program keeps it, its files and the backup copies readable by their owner
// only, for a new folder as for one an earlier version made readable to all.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/session.h"
#include "app/ui/main_form.h"
#include "app/ui/start.h"
#include "backup/backup.h"
#include "common/clock.h"
#include "common/tips_request.h"
#include "store/database.h"
#include "store/sample_data.h"
#include "support/scripted_interaction.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

// Starts the program as main() does and closes it once it is up.
void runOnce(const QString& home) {
    FixedClock clock(QDate(2013, 3, 15));
    test::ScriptedInteraction ui;
    TMainForm* form = nullptr;
    // The tips come last in the start: then the program is up.
    ui.onShown<TipsRequest>([&] { QTimer::singleShot(0, form, &QWidget::close); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(20000);
    EXPECT_EQ(runProgram(home, clock, ui, [&](Session&, TMainForm& f) { form = &f; }), 0);
}

void expectOwnerOnly(const QString& folder) {
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_EQ(modeOf(folder + u'/' + name) & 077, 0u) << name.toStdString();
    }
}

TEST(DataFolderPermissions, ANewFolderAndOneOpenToAllAreTheOwnersAlone) {
    const mode_t oldMask = ::umask(022);
    {
        test::TempFolder home;
        runOnce(home.path());
        expectOwnerOnly(home.path() + "base");
    }
    {
        // A folder an earlier version left readable to every user.
        test::TempFolder home;
        ASSERT_TRUE(createDataFolder(home.path() + "base/"));
        ::chmod(QFile::encodeName(home.path() + "base").constData(), 0755);
        for (const QString& name : QDir(home.path() + "base").entryList(QDir::Files))
            ::chmod(QFile::encodeName(home.path() + "base/" + name).constData(), 0644);
        runOnce(home.path());
        expectOwnerOnly(home.path() + "base");
    }
    ::umask(oldMask);
}

TEST(DataFolderPermissions, BackupCopiesAreTheOwnersAlone) {
    const mode_t oldMask = ::umask(022);
    test::TempFolder home;
    ASSERT_TRUE(createDataFolder(home.path() + "base/"));
    Database db(home.path() + "base/");
    ASSERT_TRUE(db.loadAll());
    ASSERT_TRUE(makeBackupCopy(db, db.dataPath(), home.path() + "RCopy/2013-03-15"));
    EXPECT_EQ(modeOf(home.path() + "RCopy"), 0700u);
    ::umask(oldMask);
}

}  // namespace
}  // namespace velmara
