// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/password.h"

#include <gtest/gtest.h>

#include "common/text_utils.h"

namespace velmara {
namespace {

// The arguments are password, salt, iteration count and output length in bytes; results are
// compared in hex.
TEST(Pbkdf2, KnownAnswers) {
    // RFC 7914, section 11.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(pbkdf2Sha256("password", "salt", 4096, 32).toHex(),
              QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
}

// The stored form carries a scheme prefix, and neither the plain text nor its XorText scramble may
// appear in it. Two hashes of the same text differ because of the salt, and an empty password is
// stored as an empty string.
TEST(StartPassword, StoredAsSaltedHashNeverAsText) {
    const QString stored = hashStartPassword(QStringLiteral("секрет"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("секрет")));
    EXPECT_FALSE(stored.contains(XorText(QStringLiteral("секрет"))));
    EXPECT_NE(stored, hashStartPassword(QStringLiteral("секрет")));  // fresh salt each time
    EXPECT_TRUE(hashStartPassword(QString()).isEmpty());
}

TEST(StartPassword, AcceptsTheTextOrItsLayoutSwapOnly) {
    // A fixed salt and a low iteration count keep the result reproducible and the test quick.
    const QString stored = hashStartPassword(QStringLiteral("привет"), "0123456789abcdef", 1000);
    struct Case {
        const char* typed;
        bool ok;
    };
    // Both the exact text and the same keys typed on the Latin layout are accepted; a changed
    // case, a trailing space, an empty text and an extra letter are refused.
    const Case cases[] = {{"привет", true},   {"ghbdtn", true}, {"Привет", false},
                          {"привет ", false}, {"", false},      {"ghbdtnx", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(startPasswordMatches(stored, QString::fromUtf8(c.typed)), c.ok) << c.typed;
    }
    const QString latin = hashStartPassword(QStringLiteral("qwerty"), "salt", 1000);
    // The swap works in both directions: a Latin password also accepts its Cyrillic-layout typing.
    EXPECT_TRUE(startPasswordMatches(latin, QStringLiteral("йцукен")));
    // An empty stored value never matches, even an empty typed text, and a prefixed value that is
    // not a valid hash matches nothing.
    EXPECT_FALSE(startPasswordMatches(QString(), QString()));
    EXPECT_FALSE(startPasswordMatches(QStringLiteral("pbkdf2-sha256$x$y"), QStringLiteral("x")));
}

TEST(StartPassword, OlderScrambledValuesStillWork) {
    // A value without the hash prefix is compared as an XorText scramble, still with the layout
    // swap and still refusing a shorter text.
    const QString legacy = XorText(QStringLiteral("пароль"));
    EXPECT_TRUE(startPasswordMatches(legacy, QStringLiteral("пароль")));
    EXPECT_TRUE(startPasswordMatches(legacy, QStringLiteral("gfhjkm")));
    EXPECT_FALSE(startPasswordMatches(legacy, QStringLiteral("парол")));
}

}  // namespace
}  // namespace velmara
