#pragma once
// One copy of the game at a time keeps progress in a save folder: the first
// holds an exclusive lock on the folder itself for its whole run, one lock
// for every store in it, so two copies started at the same moment cannot
// each take one of the stores.
//
// The folder, not a lock file beside the stores: a file there could be
// deleted or replaced while a copy runs (a user tidying 0-byte files, a sync
// tool) and the next copy would lock a file of its own, or it could be a
// link that makes a file elsewhere. A folder that holds the stores cannot be
// deleted, and nothing is made for the lock. It could still be moved aside
// and another put in its place, so each save asks whether the path still
// names the folder that is locked.
#include <sys/types.h>

#include <filesystem>
#include <memory>

namespace shell {

class SaveFolderLock {
public:
    enum class State { held, elsewhere, unavailable };

    // Makes the folder if it is missing and takes its lock (logged when it cannot).
    static std::shared_ptr<SaveFolderLock> take(const std::filesystem::path& folder);
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    State state() const { return state_; }
    // Tries again to take a lock that was unavailable (the folder made or
    // mounted since); a lock held or held elsewhere stays as it is.
    State retry();
    // Held, and the folder's path still names the folder that is locked.
    bool still_held() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    explicit SaveFolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {}
    State lock();

    std::filesystem::path folder_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    State state_ = State::unavailable;
};

}  // namespace shell
