// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/dates.h"
#include "common/failure_text.h"
#include "common/files.h"
#include "common/formats.h"
#include "common/instance_lock.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "support/temp_folder.h"

namespace velmara {
namespace {

TEST(AddMonth, ClampsDaysAboveTwentyEight) {
    struct Case {
        QDate from, to;
    };
    // Every day above 28 becomes 28 whatever the target month's length. So 31 January goes to 28
    // February, but 29 February 2012 also goes to 28 March and 30 March to 28 April. Days up to 28
    // keep their number, and December rolls into January of the next year.
    const Case cases[] = {
        {QDate(2013, 1, 31), QDate(2013, 2, 28)},  {QDate(2012, 2, 29), QDate(2012, 3, 28)},
        {QDate(2012, 12, 10), QDate(2013, 1, 10)}, {QDate(2013, 3, 15), QDate(2013, 4, 15)},
        {QDate(2013, 3, 30), QDate(2013, 4, 28)},  {QDate(2012, 12, 20), QDate(2013, 1, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMonth(c.from), c.to) << c.from.toString().toStdString();
}

TEST(MonthNames, NamesAndNumbers) {
    EXPECT_EQ(MonthName(1), QStringLiteral("Январь"));
    EXPECT_EQ(MonthName(12), QStringLiteral("Декабрь"));
    QString keep = QStringLiteral("как было");
    // The two-argument form writes the name into its second argument only for months 1 to 12; 13
    // and 0 leave it as it was.
    MonthName(13, keep);
    EXPECT_EQ(keep, QStringLiteral("как было"));
    MonthName(0, keep);
    EXPECT_EQ(keep, QStringLiteral("как было"));
    // Lookup ignores the case of Cyrillic names and knows no English abbreviation; an unknown or
    // empty name gives 0.
    EXPECT_EQ(MonthByName(QStringLiteral("МАРТ")), 3);
    EXPECT_EQ(MonthByName(QStringLiteral("декабрь")), 12);
    EXPECT_EQ(MonthByName(QStringLiteral("Mar")), 0);
    EXPECT_EQ(MonthByName(QString()), 0);
}

TEST(SwapLayout, TurnsTextIntoTheOtherLayout) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The direction depends on the text. With no Cyrillic letter, Latin letters and the bracket
    // keys turn into their Cyrillic keys ("Ntcn{}" to "ТестХЪ"). With any Cyrillic letter present,
    // only those letters change, and Latin letters, digits and spaces stay, as "dfg ыва" shows.
    const Case cases[] = {
        {"ghbdtn", "привет"},
        {"привет", "ghbdtn"},
        {"dfg ыва", "dfg sdf"},
        {"12345", "12345"},
        {"", ""},
        {"Ntcn{}", "ТестХЪ"},
        {"ё~`Ё", "`~`~"},  // Cyrillic present: only Cyrillic letters change
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwappedLayout(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(XorText, IsItsOwnInverse) {
    for (const char* s : {"", "secret", "пароль Ёжик", "\x01\x7f"}) {
        const QString t = QString::fromUtf8(s);
        // Applying it twice restores every input, including the empty text and non-ASCII ones.
        EXPECT_EQ(XorText(XorText(t)), t);
    }
    EXPECT_NE(XorText(QStringLiteral("пароль")), QStringLiteral("пароль"));
    // For the one-letter text "a" the result is the character 'a' XOR 5.
    EXPECT_EQ(XorText(QStringLiteral("a")), QString(QChar('a' ^ 5)));
}

TEST(Koi8Repair, RepairsKoi8TextReadAsWindows1251) {
    // "Привет" in KOI8-R bytes, read as Windows-1251.
    const QByteArray koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
    EXPECT_EQ(Koi8Repair(decodeCp1251(koi8)), QStringLiteral("Привет"));
    // Single letters are repaired on their own, so the mapping works character by character.
    EXPECT_EQ(Koi8Repair(QStringLiteral("А")), QStringLiteral("ю"));
    EXPECT_EQ(Koi8Repair(QStringLiteral("Б")), QStringLiteral("а"));
    // Windows-1251 "а" is byte 0xE0, which KOI8-R reads as "Ю".
    EXPECT_EQ(Koi8Repair(QStringLiteral("а")), QStringLiteral("Ю"));
    // Ј and ё map into each other, while Ё is left as it is.
    EXPECT_EQ(Koi8Repair(QStringLiteral("Ј")), QStringLiteral("ё"));
    EXPECT_EQ(Koi8Repair(QStringLiteral("Ё")), QStringLiteral("Ё"));
    EXPECT_EQ(Koi8Repair(QStringLiteral("ё")), QStringLiteral("Ј"));
    // Latin letters, digits and spaces pass through unchanged.
    EXPECT_EQ(Koi8Repair(QStringLiteral("abc 123")), QStringLiteral("abc 123"));
}

TEST(RemoveSpaces, RemovesBlanksOnly) {
    EXPECT_EQ(RemoveSpaces(QStringLiteral("1 234 567")), QStringLiteral("1234567"));
    // Only the space character is removed; a tab stays.
    EXPECT_EQ(RemoveSpaces(QStringLiteral("1\t2 3")), QStringLiteral("1\t23"));
}

TEST(Formats, RussianUnderTheCLocale) {
    // Under the C locale Formats still uses the comma and day.month.year dates. A US locale
    // switches the separator to a point, and for its date only the presence of the year is
    // checked.
    Formats c(QLocale::c());
    EXPECT_EQ(c.decSep(), QLatin1Char(','));
    EXPECT_EQ(c.formatDate(QDate(2013, 3, 5)), QStringLiteral("05.03.2013"));
    Formats us(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decSep(), QLatin1Char('.'));
    EXPECT_EQ(us.formatDate(QDate(2013, 3, 5)).contains(QLatin1String("2013")), true);
    // formatGeneral drops trailing zeros: 2.5 gives "2,5", and 300 gives "300" with no separator.
    EXPECT_EQ(c.formatGeneral(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(c.formatGeneral(300), QStringLiteral("300"));
    EXPECT_EQ(c.parseDate(QStringLiteral("05.03.2013")), QDate(2013, 3, 5));
}

TEST(Formats, TheGeneralFormShowsSmallAndLargeValuesWhole) {
    const Formats c(QLocale::c());
    struct Case {
        double value;
        const char* text;
    };
    // Neither tiny products of sum and rate nor values up to the order of 1e16 may switch to
    // exponent form or gain grouping spaces; negative values keep their sign in front.
    for (const Case& k : {
             Case{0.0001 * 0.0001, "0,00000001"},  // 0,0001 at the rate 0,0001
             Case{0.0005 * 0.1, "0,00005"},        // 0,0005 at the rate 0,1
             Case{-0.0005 * 0.1, "-0,00005"},
             Case{0.00001, "0,00001"},
             Case{1.5e-12, "0,0000000000015"},
             Case{0.1 + 0.2, "0,3"},  // 15 digits: no binary noise
             Case{0.0, "0"},
             Case{123456.7891, "123456,7891"},
             Case{1e15, "1000000000000000"},
             Case{-2.5e16, "-25000000000000000"},
         }) {
        EXPECT_EQ(c.formatGeneral(k.value), QString::fromUtf8(k.text)) << k.text;
    }
    const Formats us(QLocale(QLocale::English, QLocale::UnitedStates));
    // The separator follows the locale here as well.
    EXPECT_EQ(us.formatGeneral(0.0001 * 0.0001), QStringLiteral("0.00000001"));
}

class FileHelpers : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary folder for its files.
    test::TempFolder dir;
};

TEST_F(FileHelpers, CopyFileStreamCopiesInChunksOf65535) {
    struct Case {
        int size;
        int reads;
    };
    // 65,535 bytes: one full read, then one that returns nothing.
    for (Case c : {Case{65535, 2}, Case{0, 1}, Case{65536, 3}, Case{200000, 5}}) {
        // Each chunk is one read, and a final empty read ends the copy. So 0 bytes take 1 read,
        // and 65536 take 65535 + 1 + the empty one = 3. 200000 take three full chunks (196605
        // bytes), one of 3395 and the empty one = 5.
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (int i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        test::writeFile(dir.file("src"), bytes);
        // The target already exists with other content, and the whole-file comparison shows none
        // of it survives. This matters most for the empty source.
        test::writeFile(dir.file("dst"), "old content that must go");
        CopyStats stats;
        QString error;
        ASSERT_TRUE(CopyFileStream(dir.file("src"), dir.file("dst"), &error, &stats))
            << error.toStdString();
        EXPECT_EQ(stats.reads, c.reads) << c.size;
        EXPECT_EQ(test::readFile(dir.file("dst")), bytes) << c.size;
    }
}

TEST_F(FileHelpers, CopyFileStreamReportsMissingSourceAndTarget) {
    QString error;
    EXPECT_FALSE(CopyFileStream(dir.file("none"), dir.file("dst"), &error));
    // The reason names the missing source path.
    EXPECT_TRUE(error.contains(QLatin1String("none")));
    test::writeFile(dir.file("src"), "x");
    // A target inside folders that do not exist fails; the folders are not created along the way.
    EXPECT_FALSE(CopyFileStream(dir.file("src"), dir.file("no/such/folder/dst"), &error));
}

TEST_F(FileHelpers, FileExistsByFind) {
    test::writeFile(dir.file("a.txt"), "x");
    EXPECT_TRUE(FileExistsByFind(dir.file("a.txt")));
    // A folder counts as existing too; an empty path does not.
    EXPECT_TRUE(FileExistsByFind(dir.path()));
    EXPECT_FALSE(FileExistsByFind(dir.file("b.txt")));
    EXPECT_FALSE(FileExistsByFind(QString()));
}

TEST_F(FileHelpers, TextFilesAreUtf8WithCrLfAndReadWindows1251) {
    const QStringList lines = {QStringLiteral("Продукты"), QStringLiteral("5"), QString()};
    ASSERT_TRUE(writeTextLines(dir.file("memout.lst"), lines));
    // The bytes must match exactly: every line, including the empty last one, ends in CR LF.
    EXPECT_EQ(test::readFile(dir.file("memout.lst")),
              QByteArray(
                  "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBA\xD1\x82\xD1\x8B\r\n5\r\n\r\n"));
    // Reading gives back the same three lines, so the trailing empty line survives a round trip.
    EXPECT_EQ(*readTextLines(dir.file("memout.lst")), lines);
    // A file from an older tool: Windows-1251, CR LF.
    test::writeFile(dir.file("old.lst"), "\xCF\xF0\xEE\xE4\xF3\xEA\xF2\xFB\r\n7\r\n");
    // A final CR LF ends the last line rather than starting an empty one, so this file has two
    // lines.
    EXPECT_EQ(*readTextLines(dir.file("old.lst")), (QStringList{QStringLiteral("Продукты"), "7"}));
    test::writeFile(dir.file("bom.lst"), QByteArray("\xEF\xBB\xBF") + "a\nb");
    // A leading byte order mark is dropped, a bare LF also splits lines, and the last line needs
    // no line end.
    EXPECT_EQ(*readTextLines(dir.file("bom.lst")), (QStringList{"a", "b"}));
    // A missing file gives no value at all rather than an empty list.
    EXPECT_FALSE(readTextLines(dir.file("missing.lst")).has_value());
    EXPECT_TRUE(readTextLines(dir.file("bom.lst"))->size() == 2);
    // A CR without its LF belongs to its line, so the lines come back
    // unchanged after writing them again.
    test::writeFile(dir.file("cr.lst"), "L\r\r");
    const auto withCr = readTextLines(dir.file("cr.lst"));
    ASSERT_TRUE(withCr.has_value());
    ASSERT_TRUE(writeTextLines(dir.file("cr2.lst"), *withCr));
    // Writing adds CR LF after each line, and the added ends must neither merge with nor swallow
    // the CRs kept inside the lines.
    EXPECT_EQ(*readTextLines(dir.file("cr2.lst")), *withCr);
}

TEST_F(FileHelpers, ATextThatBeginsWithAByteOrderMarkCharacterComesBackWhole) {
    // A category name pasted with an invisible U+FEFF in front; the reader
    // drops one mark at the start of a file, so the writer must not let the
    // name's own character be taken for it.
    const QStringList lines = {QString(QChar(0xFEFF)) + QStringLiteral("Еда"), QStringLiteral("1")};
    ASSERT_TRUE(writeTextLines(dir.file("mem.lst"), lines));
    EXPECT_EQ(*readTextLines(dir.file("mem.lst")), lines);
    // Appending twice puts the second batch's mark in the middle of the file, where the reader
    // must keep it. The file then reads back as both batches in order.
    ASSERT_TRUE(appendTextLines(dir.file("log.txt"), lines));
    ASSERT_TRUE(appendTextLines(dir.file("log.txt"), lines));
    EXPECT_EQ(*readTextLines(dir.file("log.txt")), lines + lines);
}

TEST_F(FileHelpers, ProgramPathFollowsVelmaraHome) {
    // The environment variable decides where the program lives. It is removed at the end, and
    // since only EXPECTs precede that, it is removed even when a check fails.
    qputenv("VELMARA_HOME", dir.path().toUtf8());
    EXPECT_EQ(ProgramPath(), dir.path());
    // DataPath is the program folder with "base/" appended.
    EXPECT_EQ(DataPath(ProgramPath()), dir.path() + "base/");
    qunsetenv("VELMARA_HOME");
}

TEST_F(FileHelpers, SecondInstanceIsDetectedAndACrashLeavesNoStaleLock) {
    InstanceLock first;
    ASSERT_TRUE(first.acquire(dir.path()));
    EXPECT_TRUE(IsRunning(dir.path()));
    // A second lock on the same folder fails even within one process, and releasing the first
    // frees the folder again.
    InstanceLock second;
    EXPECT_FALSE(second.acquire(dir.path()));
    first.release();
    EXPECT_FALSE(IsRunning(dir.path()));

    // A process that takes the lock and is killed outright.
    int ready[2];
    // The pipe lets the parent wait until the child really holds the lock before it checks.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        InstanceLock l;
        char ok = l.acquire(dir.path()) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // The child keeps the lock until it is killed. _exit keeps a woken child from ever falling
        // through into the rest of the test.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(IsRunning(dir.path()));
    // SIGKILL runs no destructor or release, so the lock must end with the process itself for
    // IsRunning to turn false.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(IsRunning(dir.path()));
    // The lock file lies in the given folder, not in its base/ data folder.
    EXPECT_TRUE(InstanceLock::lockFilePath(dir.path()).startsWith(dir.path()));
    EXPECT_FALSE(InstanceLock::lockFilePath(dir.path()).contains(QLatin1String("/base/")));
    InstanceLock third;
    // A new holder gets the lock once the killed one is gone.
    EXPECT_TRUE(third.acquire(dir.path()));
}

// The program's text files are regular files: a pipe in the place of one is
// refused at once (it would make a read wait for ever), a device or a
// folder is never renamed over, and a link to a regular file is written
// through. Reasons come in Russian.
TEST_F(FileHelpers, TextFilesRefuseWhatIsNoRegularFile) {
    const QString pipe = dir.file("mem.lst");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QString why;
    // The reason begins with the Russian words for "this is not a regular file".
    EXPECT_FALSE(readTextLines(pipe, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("это не обычный файл"))) << why.toStdString();
    EXPECT_FALSE(appendTextLines(pipe, {QStringLiteral("x")}, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("это не обычный файл"))) << why.toStdString();
    EXPECT_FALSE(writeTextLines(pipe, {QStringLiteral("x")}, &why));
    EXPECT_TRUE(isNonRegularFile(pipe));
    QString copyError;
    // The copy helper also refuses a pipe as its source.
    EXPECT_FALSE(CopyFileStream(pipe, dir.file("copy"), &copyError));
    EXPECT_TRUE(copyError.contains(QStringLiteral("не обычный файл")));
    QDir().mkpath(dir.file("folder.lst"));
    // A folder in the target's place is refused and is left standing as a folder.
    EXPECT_FALSE(writeTextLines(dir.file("folder.lst"), {QStringLiteral("x")}, &why));
    EXPECT_TRUE(QFileInfo(dir.file("folder.lst")).isDir());

    test::writeFile(dir.file("real.txt"), "старое\r\n");
    ASSERT_TRUE(QFile::link(dir.file("real.txt"), dir.file("link.txt")));
    // Writing through a symbolic link replaces the target's content and keeps the link a link; no
    // regular file takes its place.
    ASSERT_TRUE(writeTextLines(dir.file("link.txt"), {QStringLiteral("новое")}, &why));
    EXPECT_TRUE(QFileInfo(dir.file("link.txt")).isSymLink());
    EXPECT_EQ(test::readFile(dir.file("real.txt")), QByteArray("новое\r\n"));
    EXPECT_EQ(readTextLines(dir.file("link.txt")), QStringList{QStringLiteral("новое")});

    EXPECT_FALSE(readTextLines(dir.file("missing.txt"), &why));
    // A missing file gives exactly the same text as osErrorText(ENOENT).
    EXPECT_EQ(why, QStringLiteral("файл или папка не найдены"));
}

TEST(FailureText, SystemReasonsInRussian) {
    EXPECT_EQ(osErrorText(ENOSPC), QStringLiteral("на диске нет места"));
    EXPECT_EQ(osErrorText(EACCES), QStringLiteral("нет прав доступа"));
    EXPECT_EQ(osErrorText(EROFS), QStringLiteral("диск доступен только для чтения"));
    EXPECT_EQ(osErrorText(ENOENT), QStringLiteral("файл или папка не найдены"));
    // An unknown code falls back to a text that carries its number.
    EXPECT_EQ(osErrorText(12345), QStringLiteral("системная ошибка 12345"));
    EXPECT_EQ(fileErrorText(QFileDevice::PermissionsError, 0), QStringLiteral("нет прав доступа"));
    // The system code decides the text when one is given, so a write error with ENOSPC reads as a
    // full disk. A permission error with code 0 still gets its own text.
    EXPECT_EQ(fileErrorText(QFileDevice::WriteError, ENOSPC), QStringLiteral("на диске нет места"));
}

}  // namespace
}  // namespace velmara
