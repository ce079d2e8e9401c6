#pragma once
// The durable key-value store behind saved progress: one SQLite file, one
// table of (key, kind, value). Each flush writes every value set since the
// last one that differs from the file, in a single synced transaction, so a
// crash at any moment leaves either the old or the new state on disk. A new
// store has no file until its first save, which makes the file, its table
// and its rows in that one transaction.
//
// One copy of the game at a time: the first copy holds the save folder's
// lock (save_folder_lock.h) for its whole run. A second copy reads what was
// saved so far and writes nothing (each save would put its own memory over
// the first copy's progress). Each save also makes sure that no one else
// wrote the file since this copy read it (another copy, once the folder's
// lock was lost, or another program): if someone did, it is not written
// over, and this copy saves no more.
//
// Damage never stops the game. Only a file that is truly damaged (not a
// database, failing SQLite's integrity check, or a `kv` table of another
// shape) is moved aside (kept, renamed "<file>.damaged", "<file>.damaged-2",
// ...): the rows it still gave go into a fresh store at once. A 0-byte file
// is logged as damage and started afresh in place. A store that holds nothing beside a file moved aside carries that
// file's rows over, so a start cut short while moving aside (a kill, a full
// disk) loses nothing. A file that cannot be opened for any other reason (no
// permission, no file descriptor left, an I/O error, locked) is left as it
// is: the run goes on without saving and each flush tries again; so is
// anything not a regular file (a FIFO, a socket, a device, a folder), which
// is never opened. A row of an
// unknown kind or with a value that does not parse reads as absent, with a
// log line; so does one over the size cap below.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/key_value_store.h"
#include "shell/save_folder_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace shell {

class SqliteStore : public platform::KeyValueStore {
public:
    // Opens or creates the store "name" in `folder` (created if missing).
    // Never null: a store that cannot be opened for writing runs in memory,
    // starting from what could be read; each flush tries to open it again and
    // fails (logged) until it can, then writes everything set so far, unless
    // the file then holds other progress than this run started from: that is
    // left alone. `lock` is the folder's lock, one for all the stores of a
    // run; without one the store takes a lock of its own.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& folder, const std::string& name,
                                             std::shared_ptr<SaveFolderLock> lock = nullptr);
    ~SqliteStore() override;

    std::optional<platform::StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, platform::StoreValue value) override;
    bool flush() override;
    std::vector<std::string> keys() const override;
    bool saves_kept() const override;
    bool held_by_another_copy() const override { return in_use_; }

    // What the last successful flushes wrote (pending values not included).
    std::optional<platform::StoreValue> flushed(const std::string& key) const;
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was moved, if it was.
    const std::filesystem::path& moved_aside() const { return moved_aside_; }
    // Tests: the n-th row written by the next flush fails (1 = the first).
    void fail_row_of_next_flush(int n) { fail_at_ = n; }
    // Tests: called just before each file step the store takes outside the
    // database (moving a damaged file aside), so a kill can land there too.
    static void set_file_step_hook(void (*hook)());

    // What a start reads, far beyond any real progress (about a hundred
    // values, none over a few kilobytes): a key or value over kMaxValueBytes
    // reads as absent; past kMaxRows rows or kMaxReadBytes bytes the rest of
    // the file is not read. Either is logged, and the rest is kept.
    static constexpr int kMaxValueBytes = 1 << 20;
    static constexpr int kMaxRows = 10'000;
    static constexpr std::int64_t kMaxReadBytes = 16 << 20;

    using Rows = std::map<std::string, platform::StoreValue>;
    enum class Verdict { ok, damaged, unavailable };

private:
    SqliteStore() = default;
    bool a_file_or_none();
    Verdict open_file(Rows& rows, bool made_now);
    bool make_file();
    void unmake_file();
    void read_without_writing();
    void start();
    bool move_aside();
    void carry_over_from_aside();
    void close();
    void write_failed(const std::string& line);

    sqlite3* db_ = nullptr;
    // Prepared at the first save, kept while the file is open.
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* version_ = nullptr;
    // SQLite's count of commits by others, as this copy last read or wrote the file.
    std::int64_t data_version_ = 0;
    std::shared_ptr<SaveFolderLock> lock_;
    std::filesystem::path file_;
    std::filesystem::path moved_aside_;
    bool in_use_ = false;  // another copy of the game holds the store
    bool in_use_logged_ = false;
    bool not_a_file_logged_ = false;  // a FIFO, a folder... stands where the store should be
    Rows stored_;
    Rows pending_;
    int fail_at_ = 0;
    bool last_flush_ok_ = true;
    bool late_file_refused_ = false;  // the file came to hold progress this run did not start from, or its folder went
    bool damaged_in_place_ = false;   // damaged and could not be moved aside: never written into
    bool make_at_first_save_ = false; // no file yet: the first save makes it
    std::string write_failure_;       // the failure last logged, until a save goes through
};

}  // namespace shell
