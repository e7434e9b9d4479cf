// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/account_memory.h"

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

// A category may be named like an account code; only name lines are names.
TEST(AccountMemory, ANameIsNeverFoundInAnAccountLine) {
    test::TempFolder dir;
    const QString path = dir.file("memout.lst");
    ASSERT_TRUE(writeTextLines(path, {"Еда", "3", "3", "7"}));
    AccountMemory memory(path);
    EXPECT_EQ(memory.accountFor("3"), 7);
    EXPECT_EQ(memory.accountFor("Еда"), 3);
    EXPECT_EQ(memory.accountFor("7"), std::nullopt);

    memory.remember("3", 9);
    EXPECT_EQ(memory.lines(), (QStringList{"Еда", "3", "3", "9"}));
    memory.remember("Еда", 3);
    EXPECT_EQ(memory.lines(), (QStringList{"3", "9", "Еда", "3"}));
    memory.save();
    AccountMemory again(path);
    EXPECT_EQ(again.accountFor("3"), 9);
    EXPECT_EQ(again.accountFor("еда"), 3);
}

// A hand-edited file may name a category twice; what is remembered last is
// what the name gives afterwards.
TEST(AccountMemory, RememberingANameNamedTwiceReplacesBothPairs) {
    test::TempFolder dir;
    const QString path = dir.file("memout.lst");
    ASSERT_TRUE(writeTextLines(path, {"Еда", "3", "Кафе", "4", "еда", "5"}));
    AccountMemory memory(path);
    memory.remember("Еда", 7);
    EXPECT_EQ(memory.accountFor("Еда"), 7);
    EXPECT_EQ(memory.lines(), (QStringList{"Кафе", "4", "Еда", "7"}));
}

TEST(AccountMemory, ALoneLastNameDoesNotShiftTheNextPair) {
    test::TempFolder dir;
    const QString path = dir.file("mem.lst");
    ASSERT_TRUE(writeTextLines(path, {"Зарплата", "5", "Премия"}));
    AccountMemory memory(path);
    EXPECT_EQ(memory.accountFor("Премия"), std::nullopt);
    memory.remember("Подарок", 2);
    EXPECT_EQ(memory.accountFor("Подарок"), 2);
    EXPECT_EQ(memory.lines(), (QStringList{"Зарплата", "5", "Подарок", "2"}));
}

}  // namespace
}  // namespace velmara
