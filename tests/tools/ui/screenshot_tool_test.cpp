// SPDX-License-Identifier: GPL-3.0-or-later
// velmara-screenshot, run as the built tool: it answers --help and refuses
// what it does not know, making no folder.
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace velmara {
namespace {

TEST(ScreenshotTool, AnswersHelpAndRefusesWhatItDoesNotKnowMakingNothing) {
    struct Case {
        QStringList args;
        int status;
        const char* says;  // in the output for status 0, else in the errors
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "OUTPUT_FOLDER"},
        {{QStringLiteral("--bogus"), QStringLiteral("shots")}, 2, "Unknown option 'bogus'"},
        {{}, 2, "no OUTPUT_FOLDER"},
        {{QStringLiteral("shots"), QStringLiteral("wide")}, 2, "WIDTH \"wide\""},
        {{QStringLiteral("shots"), QStringLiteral("0")}, 2, "WIDTH \"0\""},
        {{QStringLiteral("shots"), QStringLiteral("1312"), QStringLiteral("x")}, 2, "\"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        test::TempFolder dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VELMARA_SCREENSHOT_TOOL), c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.status);
        const QString text =
            QString::fromUtf8(c.status == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "made something";
    }
}

}  // namespace
}  // namespace velmara
