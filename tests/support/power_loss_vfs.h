// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut, simulated: an SQLite VFS for tests, over the program's
// checksum layer, that keeps for every file of one data folder only what
// was synced, and for the folder only the names it had at its last
// directory sync.
//
// Every sync is a point where the power may go: the k-th sync point of an
// operation (a file's fsync, the fsync of the folder that SQLite makes after
// the first sync of a new journal, and a deletion synced with its folder)
// takes a picture of the folder as the disk would hold it if the power went
// just before that sync: files with their content as of their last sync,
// names as of the folder's last sync (a journal deleted without it comes
// back; one created since it is not there). Files the program writes
// without SQLite (the text files) are taken as they stand then; the program
// syncs each of those itself.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmara::test {

class PowerLossVfs {
  public:
    static constexpr const char* kName = "velmara-power-loss";
    static void install();
    static QByteArray name() { return QByteArray(kName); }

    // Starts watching `dataFolder` (ending in '/'), whose files all count as
    // synced now. At sync point number `cutAt` (from 0) the picture goes to
    // `pictureFolder`; a negative `cutAt` only counts. The picture is meant
    // to take the data folder's place before it is looked at: journals name
    // their super-journal by its full path.
    static void begin(const QString& dataFolder, const QString& pictureFolder, int cutAt);
    // Stops watching; returns the number of sync points met. When the cut
    // was never reached, the picture is taken now (all synced).
    static int end();
    // Whether the picture was taken at the cut.
    static bool cut();
};

}  // namespace velmara::test
