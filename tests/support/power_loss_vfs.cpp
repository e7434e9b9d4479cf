// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/power_loss_vfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "store/checksum_vfs.h"
#include "support/temp_folder.h"

namespace velmara::test {

namespace {

// The checksum VFS that every call is passed on to; set once by install(), which is why a second
// install does nothing.
sqlite3_vfs* gBase = nullptr;
// The VFS and the per-file method table handed to SQLite; both live for the whole program, since
// SQLite keeps pointers to them.
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;

// What the current watch has seen. `points` counts sync points from 0, and `taken` keeps the
// picture from being taken a second time.
struct Watch {
    bool active = false;
    QString folder;   // ending in '/'
    QString picture;  // where the picture goes
    int cutAt = -1;
    int points = 0;
    bool taken = false;
    std::map<QString, QByteArray> synced;  // by file name: the content as of its last sync
    std::set<QString> names;               // the names as of the folder's last sync
};
std::recursive_mutex gMutex;
Watch gWatch;

// Sits at the start of the block SQLite allocates for each file, with the checksum layer's own
// file directly behind it; `real` points at that one.
struct LossFile {
    sqlite3_file base;
    sqlite3_file* real;
    // Holds at most 511 bytes of the name; a longer one is cut, and watchedName then judges the
    // cut path.
    char path[512];
    bool dirSyncPending;  // a new journal: SQLite syncs its folder after its first sync
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<LossFile*>(f)->real;
}

QStringList namesOnDisk() {
    return QDir(gWatch.folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The file name of `path` when it lies in the watched folder; empty otherwise.
QString watchedName(const char* path) {
    // Compares the cleaned folder of the path with the cleaned watched folder, both ending in '/',
    // so a file in a subfolder does not count as watched.
    if (!gWatch.active || !path) return QString();
    const QFileInfo info(QString::fromUtf8(path));
    if (QDir::cleanPath(info.absolutePath()) + QLatin1Char('/') !=
        QDir::cleanPath(gWatch.folder) + QLatin1Char('/')) {
        return QString();
    }
    return info.fileName();
}

// The files SQLite writes: the tables and their journals. Others (the text
// files) the program syncs itself, and they are taken as they stand.
bool isSqliteFile(const QString& name) {
    // A name such as "x.adb-journal" counts through "-journal"; "-mj" catches super-journal names.
    return (name.endsWith(QLatin1String(".adb")) && name != QLatin1String("nac.adb")) ||
           name.contains(QLatin1String("-journal")) || name.contains(QLatin1String("-mj"));
}

void takePicture() {
    gWatch.taken = true;
    QDir().mkpath(gWatch.picture);
    // Every name known at the last folder sync or on disk now is considered: SQLite files only if
    // their name was synced, with their last synced content or empty when never synced; other
    // files only if they still exist now.
    std::set<QString> all(gWatch.names.begin(), gWatch.names.end());
    for (const QString& n : namesOnDisk())
        all.insert(n);
    for (const QString& n : all) {
        const QString target = gWatch.picture + n;
        if (isSqliteFile(n)) {
            if (!gWatch.names.count(n)) continue;  // its name never reached the disk
            auto it = gWatch.synced.find(n);
            writeFile(target, it == gWatch.synced.end() ? QByteArray() : it->second);
        } else if (QFileInfo::exists(gWatch.folder + n)) {
            writeFile(target, readFile(gWatch.folder + n));
        }
    }
}

void syncPoint() {
    // The picture is taken before the sync at point cutAt happens, so it shows the disk as if the
    // power went just then; points go on counting afterwards.
    if (!gWatch.taken && gWatch.points == gWatch.cutAt) takePicture();
    ++gWatch.points;
}

void folderSynced() {
    // A folder sync is itself a point; only after a possible picture is the set of names renewed
    // from disk.
    syncPoint();
    gWatch.names.clear();
    for (const QString& n : namesOnDisk())
        gWatch.names.insert(n);
}

int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    // The inner file is closed only when it has methods, that is when its open got that far.
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
// Reads, writes and truncations pass straight on; written bytes only count for the picture once a
// sync records them.
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int flags) {
    std::lock_guard lock(gMutex);
    auto* lf = reinterpret_cast<LossFile*>(f);
    const QString name = watchedName(lf->path);
    // Files outside the watched folder sync without being counted as points.
    if (name.isEmpty()) return real(f)->pMethods->xSync(real(f), flags);
    syncPoint();
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    // A failed sync records nothing, so the picture keeps the content of the last good one.
    if (rc != SQLITE_OK) return rc;
    gWatch.synced[name] = readFile(gWatch.folder + name);
    // The first good sync of a new journal is followed by a second point, for the folder sync that
    // makes its name last.
    if (lf->dirSyncPending) {
        lf->dirSyncPending = false;
        folderSynced();
    }
    return rc;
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

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    std::lock_guard lock(gMutex);
    auto* lf = reinterpret_cast<LossFile*>(f);
    // The inner file lies directly behind the LossFile in the same block, as install() sized it.
    lf->real = reinterpret_cast<sqlite3_file*>(lf + 1);
    lf->path[0] = 0;
    if (name) std::strncpy(lf->path, name, sizeof lf->path - 1);
    lf->path[sizeof lf->path - 1] = 0;
    // Checked before the open, since an open with SQLITE_OPEN_CREATE makes the file; only a
    // journal created here waits for a folder sync.
    const bool existed = name && QFileInfo::exists(QString::fromUtf8(name));
    const bool journal = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
    lf->dirSyncPending = journal && (flags & SQLITE_OPEN_CREATE) && !existed;
    const int rc = gBase->xOpen(gBase, name, lf->real, flags, outFlags);
    // On failure pMethods stays null, which tells SQLite not to call xClose on this file.
    f->pMethods = rc == SQLITE_OK ? &gMethods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    std::lock_guard lock(gMutex);
    const int rc = gBase->xDelete(gBase, name, syncDir);
    // A deletion that is not synced, or one outside the folder, leaves the recorded names as they
    // were.
    if (rc == SQLITE_OK && syncDir && !watchedName(name).isEmpty()) folderSynced();
    return rc;
}
int xAccess(sqlite3_vfs*, const char* n, int flags, int* out) {
    return gBase->xAccess(gBase, n, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return gBase->xFullPathname(gBase, n, size, out);
}

}  // namespace

void PowerLossVfs::install() {
    if (gBase) return;
    gBase = checksumVfs();
    // Starting from a copy of the checksum VFS keeps all its other entries; only opening, deleting
    // and the two path calls are replaced.
    gVfs = *gBase;
    gVfs.zName = kName;
    // Room for the LossFile and, right behind it, the checksum layer's own file.
    gVfs.szOsFile = static_cast<int>(sizeof(LossFile)) + gBase->szOsFile;
    gVfs.xOpen = xOpen;
    gVfs.xDelete = xDelete;
    gVfs.xAccess = xAccess;
    gVfs.xFullPathname = xFullPathname;
    std::memset(&gMethods, 0, sizeof gMethods);
    // Version 1: the table offers no shared-memory or memory-mapping methods.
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
    // Registered with 0, so it is not made the default and is used only where named.
    sqlite3_vfs_register(&gVfs, 0);
}

void PowerLossVfs::begin(const QString& dataFolder, const QString& pictureFolder, int cutAt) {
    std::lock_guard lock(gMutex);
    // Resetting to a fresh Watch drops the counts and records of any earlier watch.
    gWatch = Watch{};
    gWatch.active = true;
    gWatch.folder = dataFolder;
    gWatch.picture = pictureFolder;
    gWatch.cutAt = cutAt;
    for (const QString& n : namesOnDisk()) {
        gWatch.names.insert(n);
        // Each file present now counts as synced with its current bytes, and its name as synced
        // with the folder.
        gWatch.synced[n] = readFile(dataFolder + n);
    }
}

int PowerLossVfs::end() {
    std::lock_guard lock(gMutex);
    // When the cut was never met, the picture of the end is taken under the next point's number
    // and `taken` is cleared again, so cut() says false; with a negative cutAt no picture is
    // taken.
    if (!gWatch.taken && gWatch.cutAt >= 0) {
        // Everything synced: the picture of the end.
        gWatch.cutAt = gWatch.points;
        takePicture();
        gWatch.taken = false;
    }
    // From here no path counts as watched, so syncs pass on uncounted; the records stay until the
    // next begin().
    gWatch.active = false;
    return gWatch.points;
}

bool PowerLossVfs::cut() {
    std::lock_guard lock(gMutex);
    return gWatch.taken;
}

}  // namespace velmara::test
