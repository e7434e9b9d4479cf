// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/checksum_vfs.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace velmara {

namespace {

constexpr const char* kName = "velmara-checksum";
// The database header: the page size (big-endian, 1 meaning 65536) and the
// count of reserved bytes at the end of each page.
constexpr int kHeaderSize = 100;
constexpr int kPageSizeAt = 16;
constexpr int kReservedAt = 20;

sqlite3_vfs* gBase = nullptr;
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;
std::once_flag gOnce;

thread_local ChecksumFailure tFailure;

struct CheckedFile {
    sqlite3_file base;   // its methods are ours
    sqlite3_file* real;  // the default layer's file, in the same allocation
    const char* path;    // as SQLite named it; lives as long as the file is open
    bool mainDb;         // a database file, not a journal or a temporary file
    bool checksummed;    // its header reserves the checksum bytes
    int pageSize;
};

CheckedFile* self(sqlite3_file* f) {
    return reinterpret_cast<CheckedFile*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
    return self(f)->real;
}

// Takes the page size and the reserved bytes from a database header that is
// being read or written.
void noteHeader(CheckedFile* f, const unsigned char* h) {
    const int size = h[kPageSizeAt] << 8 | h[kPageSizeAt + 1];
    f->pageSize = size == 1 ? 65536 : size;
    f->checksummed = h[kReservedAt] == kPageChecksumBytes;
}

// Whether a read or write of `amount` bytes at `offset` is one whole page of
// a checksummed file; its number then goes to `page`.
bool isWholePage(const CheckedFile* f, sqlite3_int64 offset, int amount, uint32_t* page) {
    if (!f->mainDb || !f->checksummed || f->pageSize < 512 || amount != f->pageSize) return false;
    if (offset % amount != 0) return false;
    *page = static_cast<uint32_t>(offset / amount + 1);
    return true;
}

uint64_t storedChecksum(const unsigned char* page, int pageSize) {
    uint64_t v = 0;
    for (int i = 0; i < kPageChecksumBytes; ++i)
        v |= uint64_t{page[pageSize - kPageChecksumBytes + i]} << (8 * i);
    return v;
}

// Checks a page that was just read; notes a mismatch for the store's message.
bool pageIsSound(CheckedFile* f, const void* data, sqlite3_int64 offset, int amount) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (f->mainDb && offset == 0 && amount >= kHeaderSize) noteHeader(f, p);
    uint32_t page = 0;
    if (!isWholePage(f, offset, amount, &page)) return true;
    if (storedChecksum(p, amount) == pageChecksum(p, amount, page)) return true;
    tFailure.path = QString::fromUtf8(f->path ? f->path : "");
    tFailure.page = page;
    return false;
}

int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    const int rc = real(f)->pMethods->xRead(real(f), p, n, o);
    // A short read past the end gives zeros that SQLite takes as no page.
    if (rc != SQLITE_OK) return rc;
    return pageIsSound(self(f), p, o, n) ? SQLITE_OK : SQLITE_IOERR_DATA;
}

int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    CheckedFile* cf = self(f);
    const auto* bytes = static_cast<const unsigned char*>(p);
    if (cf->mainDb && o == 0 && n >= kHeaderSize) noteHeader(cf, bytes);
    uint32_t page = 0;
    if (!isWholePage(cf, o, n, &page)) return real(f)->pMethods->xWrite(real(f), p, n, o);
    // The caller's buffer is SQLite's copy of the page; the checksum goes
    // into a copy of our own.
    thread_local std::vector<unsigned char> buffer;
    buffer.assign(bytes, bytes + n);
    const uint64_t sum = pageChecksum(buffer.data(), n, page);
    for (int i = 0; i < kPageChecksumBytes; ++i)
        buffer[n - kPageChecksumBytes + i] = static_cast<unsigned char>(sum >> (8 * i));
    return real(f)->pMethods->xWrite(real(f), buffer.data(), n, o);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int flags) {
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
int xShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
    return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, pp);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

// A page read through the memory map is checked like one read by xRead. A
// damaged one is handed back unmapped, so that SQLite reads it with xRead,
// which reports it.
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
    *pp = nullptr;
    if (real(f)->pMethods->iVersion < 3) return SQLITE_OK;  // no memory map
    const int rc = real(f)->pMethods->xFetch(real(f), o, n, pp);
    if (rc != SQLITE_OK || *pp == nullptr) return rc;
    if (!pageIsSound(self(f), *pp, o, n)) {
        real(f)->pMethods->xUnfetch(real(f), o, *pp);
        *pp = nullptr;
    }
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    if (real(f)->pMethods->iVersion < 3) return SQLITE_OK;
    return real(f)->pMethods->xUnfetch(real(f), o, p);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* cf = self(f);
    cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
    cf->path = name;
    cf->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    cf->checksummed = false;
    cf->pageSize = 0;
    const int rc = gBase->xOpen(gBase, name, cf->real, flags, outFlags);
    f->pMethods = rc == SQLITE_OK ? &gMethods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return gBase->xDelete(gBase, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* n, int flags, int* out) {
    return gBase->xAccess(gBase, n, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return gBase->xFullPathname(gBase, n, size, out);
}

void install() {
    gBase = sqlite3_vfs_find(nullptr);
    gVfs = *gBase;
    gVfs.zName = kName;
    gVfs.szOsFile = static_cast<int>(sizeof(CheckedFile)) + gBase->szOsFile;
    gVfs.xOpen = xOpen;
    gVfs.xDelete = xDelete;
    gVfs.xAccess = xAccess;
    gVfs.xFullPathname = xFullPathname;
    std::memset(&gMethods, 0, sizeof gMethods);
    gMethods.iVersion = 3;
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
    gMethods.xShmMap = xShmMap;
    gMethods.xShmLock = xShmLock;
    gMethods.xShmBarrier = xShmBarrier;
    gMethods.xShmUnmap = xShmUnmap;
    gMethods.xFetch = xFetch;
    gMethods.xUnfetch = xUnfetch;
    sqlite3_vfs_register(&gVfs, 0);
}

}  // namespace

uint64_t pageChecksum(const unsigned char* page, int pageSize, uint32_t pageNumber) {
    return XXH3_64bits_withSeed(page, static_cast<size_t>(pageSize - kPageChecksumBytes),
                                pageNumber);
}

sqlite3_vfs* checksumVfs() {
    std::call_once(gOnce, install);
    return &gVfs;
}

const char* checksumVfsName() {
    return checksumVfs()->zName;
}

ChecksumFailure lastChecksumFailure() {
    return tFailure;
}

void clearChecksumFailure() {
    tFailure = ChecksumFailure{};
}

}  // namespace velmara
