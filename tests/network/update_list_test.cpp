// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/update_list.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace velmara {
namespace {

// The lower-case hex SHA-256 of the bytes "installer", 64 characters long; the list texts and the
// checksum test both use it as the valid sum.
const QString kSum =
    QString::fromLatin1(QCryptographicHash::hash("installer", QCryptographicHash::Sha256).toHex());

TEST(UpdateListTest, TheVerdictFollowsTheMarkers) {
    // Both marker strings begin with a space, so appending them to a version marker keeps the
    // markers apart.
    const QString file = QStringLiteral(" file=[https://example.org/get/velmara-1.6.deb]");
    const QString sum = QStringLiteral(" sha256=[") + kSum + QLatin1Char(']');
    struct Case {
        QString text;
        UpdateVerdict want;
    } cases[] = {
        {QStringLiteral("version=[1.5]") + file + sum, UpdateVerdict::NoNewVersion},
        {QStringLiteral("Новое! version=[1.6]") + file + sum + QStringLiteral(" конец"),
         UpdateVerdict::Offer},
        {QStringLiteral("version=[1.4]") + file + sum, UpdateVerdict::Offer},
        {file + sum, UpdateVerdict::NoNewVersion},
        {QStringLiteral("version=[1.6") + file + sum, UpdateVerdict::Offer},  // "]" of file
        {QStringLiteral("version=[1.6]") + sum, UpdateVerdict::NoInstaller},
        {QStringLiteral("version=[1.6] file=[]") + sum, UpdateVerdict::NoInstaller},
        {QStringLiteral("version=[1.6] file=[http://example.org/v.deb]") + sum,
         UpdateVerdict::Insecure},
        {QStringLiteral("version=[1.6]") + file, UpdateVerdict::NoChecksum},
        {QStringLiteral("version=[1.6]") + file + QStringLiteral(" sha256=[abc]"),
         UpdateVerdict::NoChecksum},
        // the first occurrence of a marker counts
        {QStringLiteral("version=[1.5] version=[1.6]") + file + sum, UpdateVerdict::NoNewVersion},
    };
    // Each failing case reports its own list text.
    for (const Case& c : cases)
        EXPECT_EQ(judgeUpdateList(parseUpdateList(c.text)), c.want) << c.text.toStdString();
    // With no "]" after "1.6", the version runs on to the next "]", the one that closes the file
    // marker; the case above still gets Offer, and 1.4 against 1.5 does too, so any version other
    // than 1.5 is offered.
    EXPECT_EQ(*parseUpdateList(QStringLiteral("version=[1.6") + file).version,
              QStringLiteral("1.6 file=[https://example.org/get/velmara-1.6.deb"));
}

// dayNumber counts days from 1899-12-30, which is day 0. An automatic check is due once 30 or more
// days have passed, so 29 days is not due. A stored 0 means the list was never checked.
TEST(UpdateListTest, TheAutomaticCheckWaitsThirtyDays) {
    const QDate today(2013, 3, 15);
    EXPECT_EQ(dayNumber(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(dayNumber(QDate(2013, 3, 15)), 41348);
    EXPECT_FALSE(updateDue(dayNumber(today.addDays(-29)), today));
    EXPECT_TRUE(updateDue(dayNumber(today.addDays(-30)), today));
    EXPECT_TRUE(updateDue(0, today));  // never checked
    EXPECT_FALSE(updateDue(dayNumber(today), today));
}

// The name comes from the last path segment after percent-decoding, with the query dropped.
// Spaces, non-Latin letters and a leading dot are removed, and a decoded "%2F" splits the segment.
// When no plain name is left, the name "vlf.exe" is used.
TEST(UpdateListTest, TheInstallerIsNamedByItsAddressWithPlainCharactersOnly) {
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"https://h/file/velmara-1.6.deb?x=1", "velmara-1.6.deb"},
        {"https://h/file/vlf%20new.exe", "vlfnew.exe"},
        {"https://h/file/%D0%BE%D0%B1%D0%BD.deb", "deb"},
        {"https://h/a%2F..%2Fbase%2Fsets.adb", "sets.adb"},
        {"https://h/velmara.ini", "velmara.ini"},
        {"https://h/", "vlf.exe"},
        {"https://h", "vlf.exe"},
        {"https://h/a/..", "vlf.exe"},
        {"https://h/.bashrc", "bashrc"},
        {"https://h/%D0%BE%D0%B1%D0%BD", "vlf.exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installerFileName(QUrl(QString::fromLatin1(c.address))),
                  QString::fromLatin1(c.name))
            << c.address;
    }
}

// Hex case is ignored. Changed data, a 62-character prefix of the 64-character sum and an empty
// sum are all rejected.
TEST(UpdateListTest, TheChecksumMustMatchExactly) {
    EXPECT_TRUE(checksumMatches("installer", kSum));
    EXPECT_TRUE(checksumMatches("installer", kSum.toUpper()));
    EXPECT_FALSE(checksumMatches("installer!", kSum));
    EXPECT_FALSE(checksumMatches("installer", kSum.left(62)));
    EXPECT_FALSE(checksumMatches("installer", QString()));
}

}  // namespace
}  // namespace velmara
