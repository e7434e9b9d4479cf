// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per data folder.
//
// The lock is an advisory flock() on the file "velmara.lock" in the program's
// folder (beside base/, not inside it). The kernel drops the lock when the
// process ends in any way, so a crashed program never leaves a stale lock
// behind; the file itself may stay and means nothing on its own.
#pragma once

#include <QString>

namespace velmara {

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for the program folder `programPath`. False when another
    // process holds it (`error` stays empty), or when the lock file cannot be
    // created or locked (`error` says why, in Russian).
    bool acquire(const QString& programPath, QString* error = nullptr);
    void release();
    bool held() const { return fd_ >= 0; }

    static QString lockFilePath(const QString& programPath);

  private:
    int fd_ = -1;
};

// True when another process holds the lock of `programPath`: the program is
// already running on that data folder.
bool IsRunning(const QString& programPath);

}  // namespace velmara
