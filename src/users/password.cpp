// SPDX-License-Identifier: GPL-3.0-or-later
#include "users/password.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include "common/text_utils.h"

namespace velmara {

namespace {
// This iteration count applies only to newly hashed passwords. Each stored hash carries its own
// count, and the check reads that count back.
constexpr int kIterations = 120000;
// This is the first of the four '$'-separated parts of the stored form. Its presence is what tells
// a hashed value from the XorText form.
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

// Constant-time comparison, so the time taken tells nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Different lengths end the comparison at once. For equal lengths, every byte difference is
    // ORed into diff, so the loop always runs over the whole array.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength) {
    // The HMAC key is prepared for SHA-256's 64-byte block. A password longer than 64 bytes is
    // first hashed down to 32 bytes, then any key is zero-padded to 64.
    constexpr int kBlock = 64;
    QByteArray key = password;
    if (key.size() > kBlock) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key.resize(kBlock, '\0');
    QByteArray ipad(kBlock, '\0'), opad(kBlock, '\0');
    for (int i = 0; i < kBlock; ++i) {
        ipad[i] = static_cast<char>(key[i] ^ 0x36);
        opad[i] = static_cast<char>(key[i] ^ 0x5c);
    }
    // Both hash objects are reset and reused by every hmac call instead of being built anew for
    // each of the many iterations.
    QCryptographicHash inner(QCryptographicHash::Sha256), outer(QCryptographicHash::Sha256);
    auto hmac = [&](const QByteArray& msg) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(msg);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.result());
        return outer.result();
    };
    QByteArray out;
    // Each pass adds one 32-byte block. For keyLength 32, one block with counter 1 is enough; for
    // 40, two blocks are made and the result is cut to 40 bytes.
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        // The block index goes big-endian into the four bytes appended to the salt; block 1 gives
        // the bytes 00 00 00 01.
        QByteArray counter(4, '\0');
        counter[0] = static_cast<char>(block >> 24);
        counter[1] = static_cast<char>(block >> 16);
        counter[2] = static_cast<char>(block >> 8);
        counter[3] = static_cast<char>(block);
        QByteArray u = hmac(salt + counter);
        QByteArray t = u;
        // U1 is the HMAC of salt plus counter, and each later U is the HMAC of the previous one,
        // XORed into t. With iterations 1 the loop body never runs and t equals U1.
        for (int i = 1; i < iterations; ++i) {
            u = hmac(u);
            for (int k = 0; k < t.size(); ++k)
                t[k] = static_cast<char>(t[k] ^ u[k]);
        }
        out += t;
    }
    return out.left(keyLength);
}

QString hashStartPassword(const QString& password, const QByteArray& salt, int iterations) {
    // An empty password yields an empty stored value, which startPasswordMatches treats as
    // accepting nothing.
    if (password.isEmpty()) return QString();
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, 32);
    // With the default count this gives "pbkdf2-sha256$120000$<salt>$<hash>". Base64 never
    // contains '$', so splitting on '$' later yields exactly four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QString hashStartPassword(const QString& password) {
    QByteArray salt(16, '\0');
    // Four random 32-bit words fill the 16-byte salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), 4);
    return hashStartPassword(password, salt, kIterations);
}

bool startPasswordMatches(const QString& stored, const QString& typed) {
    // An empty stored value means no password is set, so no typed text is accepted, not even an
    // empty one.
    if (stored.isEmpty()) return false;
    const QString swapped = SwappedLayout(typed);
    // Without the prefix, the stored value is unscrambled with XorText and compared as plain text
    // against both the typed and the layout-swapped text.
    if (!stored.startsWith(kPrefix + QLatin1Char('$'))) {
        const QString plain = XorText(stored);
        return typed == plain || swapped == plain;
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a number or lies outside 1 to 10,000,000 rejects the stored value. This
    // also bounds how long one check can take.
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    if (sameBytes(pbkdf2Sha256(typed.toUtf8(), salt, iterations, 32), hash)) return true;
    // The swapped text is derived and compared only when it differs from the typed text, which
    // avoids repeating the slow derivation on identical input.
    return swapped != typed &&
           sameBytes(pbkdf2Sha256(swapped.toUtf8(), salt, iterations, 32), hash);
}

}  // namespace velmara
