#pragma once
// The durable key-value store behind saved progress: one SQLite file, one
// table of (key, kind, value). Each flush writes everything set since the
// last one in a single transaction, so a crash at any moment leaves either
// the old or the new state on disk.
//
// Damage never stops the game: a file that cannot be opened as a store, or
// that fails SQLite's quick check, is moved aside (kept, renamed
// "<file>.damaged", "<file>.damaged-2", ...) and a fresh store starts, with a
// log line; the rows a damaged file still gave are kept for the fresh one. A
// row of an unknown kind or with a value that does not parse reads as absent,
// with a log line.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/key_value_store.h"

struct sqlite3;

namespace shell {

class SqliteStore : public platform::KeyValueStore {
public:
    // Opens or creates the store "name" in `folder` (created if missing).
    // Never null: a store that cannot be opened at all runs in memory; each
    // flush tries to open it again and fails (logged) until it can, then
    // writes everything set so far, unless the file then holds saved progress
    // (which this run never read): that is left alone.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& folder, const std::string& name);
    ~SqliteStore() override;

    std::optional<platform::StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, platform::StoreValue value) override { pending_[key] = std::move(value); }
    bool flush() override;
    std::vector<std::string> keys() const override;

    // What the last successful flushes wrote (pending values not included).
    std::optional<platform::StoreValue> flushed(const std::string& key) const;
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was moved, if it was.
    const std::filesystem::path& moved_aside() const { return moved_aside_; }
    // Tests: the n-th row written by the next flush fails (1 = the first).
    void fail_row_of_next_flush(int n) { fail_at_ = n; }

private:
    SqliteStore() = default;
    bool open_file();
    bool load_rows();
    bool healthy();  // SQLite's quick check of the open file
    void close();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::filesystem::path moved_aside_;
    bool in_use_ = false;  // another copy of the game holds the file locked
    void note_busy();
    std::map<std::string, platform::StoreValue> stored_;
    std::map<std::string, platform::StoreValue> pending_;
    int fail_at_ = 0;
    bool late_file_refused_ = false;  // the file appeared after the start already holding progress
};

}  // namespace shell
