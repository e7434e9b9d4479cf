// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-level damage to table files, for tests that show what the program
// does with it.
#pragma once

#include <QString>

namespace velmara::test {

// Flips one bit (0..7) of the byte at `offset`.
void flipBit(const QString& path, qint64 offset, int bit);

// Writes every page's checksum anew, as if whatever changed the file's bytes
// had written them through the program's checksum layer: damage that the
// checksums would catch then reaches the checks behind them.
void resealPages(const QString& path);

}  // namespace velmara::test
