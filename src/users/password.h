// SPDX-License-Identifier: GPL-3.0-or-later
// The start password: kept as a salted, slow hash, never as the text.
//
// The stored form is "pbkdf2-sha256$<iterations>$<salt>$<hash>" with salt
// and hash in base64. A typed text is accepted when it, or the same keys
// typed in the other keyboard layout, gives the stored hash. A stored value
// without that prefix is a password scrambled by XorText (the older way of
// keeping it) and is compared the older way.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmara {

// PBKDF2 with HMAC-SHA-256.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength);

// The stored form of a new password; an empty password gives an empty text.
QString hashStartPassword(const QString& password);
QString hashStartPassword(const QString& password, const QByteArray& salt, int iterations);

// True when `typed` (or its keyboard-layout swap) is the password `stored`.
// An empty stored value accepts nothing.
bool startPasswordMatches(const QString& stored, const QString& typed);

}  // namespace velmara
