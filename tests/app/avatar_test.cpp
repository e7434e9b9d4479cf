// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/avatar.h"

#include <QFile>

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace velmara {
namespace {

// A mixed-case name is copied as avatar.png into the program folder. The full path is returned,
// while the option keeps only the bare file name.
TEST(Avatar, CopiesPicturesUnderALowerCaseNameAndRefusesOtherFiles) {
    test::TestWorld w;
    test::TempFolder elsewhere;
    test::writeFile(elsewhere.file("Me.PNG"), "png bytes");
    EXPECT_EQ(SetAvatar(w.s(), elsewhere.file("Me.PNG")), w.programPath() + "avatar.png");
    EXPECT_EQ(test::readFile(w.programPath() + "avatar.png"), QByteArray("png bytes"));
    EXPECT_EQ(w.s().options.avatarFN, QStringLiteral("avatar.png"));
    EXPECT_TRUE(w.ui.messages().empty());

    test::writeFile(elsewhere.file("scan.tif"), "tif");
    // An unsupported extension returns an empty path and shows one information message. The stored
    // option and the program folder stay as they were.
    EXPECT_TRUE(SetAvatar(w.s(), elsewhere.file("scan.tif")).isEmpty());
    EXPECT_EQ(w.ui.messageTexts(),
              QStringList{QStringLiteral("Такой тип файлов не поддерживается!")});
    EXPECT_EQ(w.ui.messages()[0].caption, QStringLiteral("Информация"));
    EXPECT_EQ(w.s().options.avatarFN, QStringLiteral("avatar.png"));
    EXPECT_FALSE(QFile::exists(w.programPath() + "avatar.tif"));
}

}  // namespace
}  // namespace velmara
