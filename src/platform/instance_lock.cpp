// instance_lock.cpp -- an flock on a file in the save folder.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
int lockFd = -1;
}

bool TakeInstanceLock(const std::string& lockPath, bool& busy, std::string& error) {
    busy = false;
    if (lockFd >= 0) return true;
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock needs no write access: a lock file left in a read-only folder still keeps copies apart.
    const int createErrno = errno;
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create the lock file " + lockPath + ": " + std::strerror(createErrno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        error = busy ? "another copy of the game is already running (" + lockPath + " is locked)"
                     : "cannot lock " + lockPath + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    lockFd = fd;
    return true;
}

void DropInstanceLock() {
    if (lockFd < 0) return;
    close(lockFd);  // closing releases the lock
    lockFd = -1;
}
