// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/faulty_vfs.h"

#include <sqlite3.h>

#include "store/checksum_vfs.h"

#include <atomic>
#include <cstring>

namespace velmara::test {

namespace {

// Fault budget: -1 means unlimited, and n lets n more writes, truncates, syncs or deletes through
// before each one fails.
std::atomic<int> gBudget{-1};
// Chooses SQLITE_FULL over SQLITE_IOERR_WRITE, for failed writes only.
std::atomic<bool> gFull{false};
// Counts every call that spends, including the ones refused.
std::atomic<int> gOps{0};
sqlite3_vfs* gBase = nullptr;
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;

// SQLite allocates szOsFile bytes for each file, and install() sizes them so that the checksum
// layer's own file fits just after this struct.
struct FaultyFile {
    sqlite3_file base;   // our methods
    sqlite3_file* real;  // follows in the same allocation
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<FaultyFile*>(f)->real;
}

// A budget of 2 lets two calls through (2, then 1, then 0), and every call after them fails until
// failAfter is called again.
bool spend() {
    ++gOps;
    int b = gBudget.load();
    if (b < 0) return true;
    if (b == 0) return false;
    gBudget = b - 1;
    return true;
}

// The base file is closed only if it has methods, which it lacks when its open failed.
int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
// Reads, sizes, locks and file controls pass straight to the base file and never spend.
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    if (!spend()) return gFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    if (!spend()) return SQLITE_IOERR_TRUNCATE;
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int flags) {
    if (!spend()) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return real(f)->pMethods->xFileSize(real(f), s);
}
int xLock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xLock(real(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
    return real(f)->pMethods->xUnlock(real(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* o) {
    return real(f)->pMethods->xCheckReservedLock(real(f), o);
}
int xFileControl(sqlite3_file* f, int op, void* a) {
    return real(f)->pMethods->xFileControl(real(f), op, a);
}
int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Points real at the bytes just after this struct. Our methods are set only when the base open
// succeeds, so SQLite does not call xClose after a failed open.
int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultyFile*>(f);
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    int rc = gBase->xOpen(gBase, name, ff->real, flags, outFlags);
    f->pMethods = rc == SQLITE_OK ? &gMethods : nullptr;
    return rc;
}
// A delete spends like a write, so a budget can run out on deleting a journal.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (!spend()) return SQLITE_IOERR_DELETE;
    return gBase->xDelete(gBase, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* n, int flags, int* out) {
    return gBase->xAccess(gBase, n, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return gBase->xFullPathname(gBase, n, size, out);
}

}  // namespace

// A second call returns at once. Install copies the checksum layer's VFS, replacing its name, file
// size and four entry points, and registers it without making it the default.
void FaultyVfs::install() {
    if (gBase) return;
    // Over the program's checksum layer, as the program's own files are used.
    gBase = checksumVfs();
    gVfs = *gBase;
    gVfs.zName = kName;
    gVfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + gBase->szOsFile;
    gVfs.xOpen = xOpen;
    gVfs.xDelete = xDelete;
    gVfs.xAccess = xAccess;
    gVfs.xFullPathname = xFullPathname;
    std::memset(&gMethods, 0, sizeof gMethods);
    // Version 1 with the memset leaves the shared-memory and memory-map entries null, and SQLite
    // does not look for them in a version 1 table.
    gMethods.iVersion = 1;
    gMethods.xClose = xClose;
    gMethods.xRead = xRead;
    gMethods.xWrite = xWrite;
    gMethods.xTruncate = xTruncate;
    gMethods.xSync = xSync;
    gMethods.xFileSize = xFileSize;
    gMethods.xLock = xLock;
    gMethods.xUnlock = xUnlock;
    gMethods.xCheckReservedLock = xCheckReservedLock;
    gMethods.xFileControl = xFileControl;
    gMethods.xSectorSize = xSectorSize;
    gMethods.xDeviceCharacteristics = xDeviceCharacteristics;
    sqlite3_vfs_register(&gVfs, 0);
}

// The counter restarts, so operations() counts from this call.
void FaultyVfs::failAfter(int n, Failure how) {
    gFull = how == Failure::DiskFull;
    gBudget = n;
    gOps = 0;
}

int FaultyVfs::operations() {
    return gOps.load();
}

}  // namespace velmara::test
