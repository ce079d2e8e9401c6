/*
 * Holds an exclusive flock on a directory through its own open descriptor, which stays open until
 * the object is destroyed. The take call makes the folder and tries once; retry tries again only
 * from the unavailable state. Later, still_held compares the device and inode at the path with
 * those recorded when the lock was taken.
 */
#include "shell/save_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

std::shared_ptr<SaveFolderLock> SaveFolderLock::take(const std::filesystem::path& folder) {
    std::shared_ptr<SaveFolderLock> l(new SaveFolderLock(folder));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) platform::log_error("save: cannot create the folder " + path_for_log(folder) + ": " + ec.message());
    l->lock();
    return l;
}

SaveFolderLock::~SaveFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

SaveFolderLock::State SaveFolderLock::retry() {
    if (state_ == State::unavailable) lock();
    return state_;
}

SaveFolderLock::State SaveFolderLock::lock() {
    // O_DIRECTORY: whatever else stands at the path is not opened, let alone waited on.
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        platform::log_error("save: cannot open the folder " + path_for_log(folder_) + ": " + std::strerror(errno));
        return state_ = State::unavailable;
    }
    int rc;
    // LOCK_NB gives an immediate answer when another holder exists; only a signal's interruption
    // repeats the call.
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    struct stat st {};
    // Without the folder's identity still_held could not work, so a failed fstat gives up the lock
    // too.
    if (rc == 0 && fstat(fd, &st) != 0) rc = -1;
    if (rc != 0) {
        // Copied first, as close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return state_ = State::elsewhere;
        platform::log_error("save: cannot lock the folder " + path_for_log(folder_) + ": " + std::strerror(err));
        return state_ = State::unavailable;
    }
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return state_ = State::held;
}

bool SaveFolderLock::still_held() const {
    struct stat st {};
    return state_ == State::held && ::stat(folder_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

}  // namespace shell
