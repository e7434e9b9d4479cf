// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite file layer through which the program opens its table files: it
// keeps a checksum of every page of a table file and verifies it whenever
// the page is read.
//
// SQLite can leave a few bytes at the end of every page unused (the
// "reserved bytes" of the file header, set with SQLITE_FCNTL_RESERVE_BYTES
// before the first page is written). A file whose header reserves exactly
// kPageChecksumBytes carries, in those bytes of each page, a 64-bit XXH3
// hash of the rest of the page seeded with the page's number: a flipped bit,
// a torn or misplaced page, or a page of another file gives a mismatch. The
// layer writes the checksum whenever SQLite writes a page of such a file and
// verifies it whenever SQLite reads one (through read() or a memory map), so
// damage is never handed on as data: the read fails with SQLITE_IOERR_DATA,
// and lastChecksumFailure() tells which file and page, on that thread.
//
// Files without the reserved bytes (table files of the program's first
// format, journals, temporary files) pass through unchanged, so the same
// layer reads both forms. It sits over SQLite's default file layer; tests
// put their fault-injecting layers over it.
#pragma once

#include <QString>

#include <sqlite3.h>

#include <cstdint>

namespace velmara {

inline constexpr int kPageChecksumBytes = 8;

// Registers the layer with SQLite once (not as its default) and returns it.
sqlite3_vfs* checksumVfs();
// Its name, for sqlite3_open_v2.
const char* checksumVfsName();

// The checksum of one page of `pageSize` bytes whose number (from 1) is
// `pageNumber`, over everything but its last kPageChecksumBytes.
uint64_t pageChecksum(const unsigned char* page, int pageSize, uint32_t pageNumber);

// The last page of a table file this thread found damaged: the file's path
// and the page's number (0 when none was found since clearChecksumFailure()).
struct ChecksumFailure {
    QString path;
    uint32_t page = 0;
};
ChecksumFailure lastChecksumFailure();
void clearChecksumFailure();

}  // namespace velmara
