// atomic_file.cpp -- write beside, sync, rename over.
#include "platform/atomic_file.h"

#include "platform/web_storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Fills a temporary file in the target's own folder, so the rename stays within one folder and
// swaps the files in a single step. WriteAll feeds it for WriteFileAtomically: write() may take
// fewer bytes than asked, so 4096 taken of 10000 leaves 5904 for the next turn, and a call
// interrupted by a signal is repeated. A size of 0 succeeds and makes an empty file.
bool WriteAll(int fd, const unsigned char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size, std::string& error) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code fsError;
    std::filesystem::create_directories(folder, fsError);
    const std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(bytes), size) && fsync(fd) == 0;
    int savedErrno = errno;
    // close() stands before ok so that the descriptor is released even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + temporary + ": " + std::strerror(savedErrno);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // Makes the rename itself last through a crash. Its result is ignored because the new file
        // is already in place.
        fsync(dirFd);
        close(dirFd);
    }
    PersistSavedFiles();
    return true;
}
