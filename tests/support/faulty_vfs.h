// SPDX-License-Identifier: GPL-3.0-or-later
// An SQLite VFS for tests that passes everything to the program's checksum
// layer (store/checksum_vfs.h) until a
// chosen number of writes or syncs has happened, and then fails every write
// and sync with an I/O error (as a full disk or a pulled cable would). Files
// stay as far as they were written.
#pragma once

#include <QByteArray>

namespace velmara::test {

class FaultyVfs {
  public:
    static constexpr const char* kName = "velmara-faulty";
    // Registers the VFS once (not as the default).
    static void install();
    // How a write fails: an I/O error, or a full disk.
    enum class Failure { Io, DiskFull };
    // Fail from the (n+1)-th write or sync on; a negative n never fails.
    static void failAfter(int n, Failure how = Failure::Io);
    static void heal() { failAfter(-1); }
    static int operations();
    static QByteArray name() { return QByteArray(kName); }
};

}  // namespace velmara::test
