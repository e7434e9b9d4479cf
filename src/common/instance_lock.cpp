// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/instance_lock.h"
#include "common/failure_text.h"

#include "common/files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmara {

QString InstanceLock::lockFilePath(const QString& programPath) {
    return withTrailingSlash(programPath) + QStringLiteral("velmara.lock");
}

InstanceLock::~InstanceLock() {
    release();
}

bool InstanceLock::acquire(const QString& programPath, QString* error) {
    // Drops any lock this object already holds, so a second acquire() does not leak the earlier
    // descriptor.
    release();
    const QByteArray path = QFile::encodeName(lockFilePath(programPath));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = osErrorText(errno);
        return false;
    }
    // LOCK_NB makes the call fail at once with EWOULDBLOCK instead of waiting for the holder to
    // let go.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another process: no error, the program already runs.
        if (errno != EWOULDBLOCK && error) *error = osErrorText(errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        // -1 makes held() false and a repeated release(), such as the destructor's, does nothing.
        fd_ = -1;
    }
}

bool IsRunning(const QString& programPath) {
    const QByteArray path = QFile::encodeName(InstanceLock::lockFilePath(programPath));
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Opened without O_CREAT, so a missing lock file counts as not running.
    if (fd < 0) return false;
    // A shared lock is refused with EWOULDBLOCK only while someone holds the exclusive one; when
    // it is granted, close() below drops it again.
    bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}

}  // namespace velmara
