// SPDX-License-Identifier: GPL-3.0-or-later
// The two 8-bit Cyrillic code pages the program meets in old files and mail:
// Windows-1251 and KOI8-R. Text files are written as UTF-8; these tables let
// the program read files written by older tools in Windows-1251.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace velmara {

QString decodeCp1251(const QByteArray& bytes);
// The Windows-1251 byte of `c`, or -1 when the code page has no such character.
int cp1251ByteOf(QChar c);
// The character that `byte` stands for in KOI8-R.
QChar koi8rCharOf(unsigned char byte);

bool isValidUtf8(const QByteArray& bytes);

// UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is
// dropped), otherwise Windows-1251.
QString decodeText(const QByteArray& bytes);

}  // namespace velmara
