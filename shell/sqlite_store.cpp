#include "shell/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

namespace {

using platform::StoreValue;

const char* kind_of(const StoreValue& v) {
    switch (v.index()) {
        case 0: return "bool";
        case 1: return "int";
        case 2: return "real";
        case 3: return "text";
        default: return "ints";
    }
}

std::string join_ints(const std::vector<std::int64_t>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

bool split_ints(const std::string& s, std::vector<std::int64_t>& out) {
    out.clear();
    if (s.empty()) return true;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        std::int64_t v = 0;
        auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) return false;
        out.push_back(v);
        p = r.ptr;
        if (p < end) {
            if (*p != ',') return false;
            ++p;
            if (p == end) return false;
        }
    }
    return true;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    bool ok() const { return rc_ == SQLITE_OK && st_; }
    sqlite3_stmt* get() { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool exec(sqlite3* db, const char* sql, std::string& err, int* code = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (code) *code = rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
    if (rc != SQLITE_OK) {
        err = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// SQLite's count of what other connections committed to the file since this
// one opened it; prepared once, like the saves' statements.
bool data_version(sqlite3* db, sqlite3_stmt*& st, std::int64_t& out, std::string& err) {
    if (!st && sqlite3_prepare_v3(db, "PRAGMA data_version;", -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        st = nullptr;
        return false;
    }
    bool ok = sqlite3_step(st) == SQLITE_ROW;
    if (ok) out = sqlite3_column_int64(st, 0);
    else err = sqlite3_errmsg(db);
    sqlite3_reset(st);
    return ok;
}

// Runs a statement without results, prepared once and kept in `st` for the
// next saves; false with SQLite's message in `err`.
bool run_kept(sqlite3* db, sqlite3_stmt*& st, const char* sql, std::string& err) {
    if (!st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        st = nullptr;
        return false;
    }
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) err = sqlite3_errmsg(db);
    sqlite3_reset(st);
    return ok;
}

using Verdict = SqliteStore::Verdict;

// Only what says the file itself is broken counts as damage; a refusal of
// the system (permission, descriptors, I/O, a lock) says nothing of the file.
Verdict verdict_of(int code) {
    switch (code & 0xff) {
        case SQLITE_OK: return Verdict::ok;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_MISMATCH: return Verdict::damaged;
        default: return Verdict::unavailable;
    }
}

void (*g_file_step)() = nullptr;

void file_step() {
    if (g_file_step) g_file_step();
}

std::string text_of(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// A key as the log shows it: a hostile one may be a megabyte long.
std::string key_for_log(const std::string& key) {
    return key.size() <= 40 ? key : key.substr(0, 40) + "...";
}

// Every row of `kv`, up to the caps; rows that do not read are logged and left out.
Verdict read_rows(sqlite3* db, const std::filesystem::path& file, SqliteStore::Rows& rows, std::string& why) {
    Statement st(db, "SELECT key, kind, value FROM kv;");
    if (!st.ok()) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    int rc;
    int read = 0;
    std::int64_t bytes = 0;
    int too_large = 0;
    std::string first_too_large;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if (read == SqliteStore::kMaxRows || bytes > SqliteStore::kMaxReadBytes) {
            platform::log_warn("save: " + path_for_log(file) + " holds more than " +
                               (read == SqliteStore::kMaxRows ? std::to_string(SqliteStore::kMaxRows) + " values"
                                                              : std::to_string(SqliteStore::kMaxReadBytes) + " bytes") +
                               "; the rest are not read");
            rc = SQLITE_DONE;
            break;
        }
        ++read;
        // The type before any size: asking a number its size turns it into text.
        int type = sqlite3_column_type(st.get(), 2);
        int key_bytes = std::max(sqlite3_column_bytes(st.get(), 0), sqlite3_column_bytes(st.get(), 1));
        int value_bytes = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_column_bytes(st.get(), 2) : 0;
        bytes += key_bytes + value_bytes;
        if (key_bytes > SqliteStore::kMaxValueBytes || value_bytes > SqliteStore::kMaxValueBytes) {
            if (too_large++ == 0) first_too_large = key_for_log(text_of(st.get(), 0));
            continue;
        }
        std::string key = text_of(st.get(), 0);
        std::string kind = text_of(st.get(), 1);
        if (type == SQLITE_NULL) continue;  // a stored null reads as absent
        bool good = true;
        StoreValue v;
        if (kind == "bool" && type == SQLITE_INTEGER) {
            auto i = sqlite3_column_int64(st.get(), 2);
            good = i == 0 || i == 1;
            v = i == 1;
        } else if (kind == "int" && type == SQLITE_INTEGER) {
            v = static_cast<std::int64_t>(sqlite3_column_int64(st.get(), 2));
        } else if (kind == "real" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            v = sqlite3_column_double(st.get(), 2);
        } else if (kind == "text" && type == SQLITE_TEXT) {
            v = text_of(st.get(), 2);
        } else if (kind == "ints" && type == SQLITE_TEXT) {
            std::vector<std::int64_t> ints;
            good = split_ints(text_of(st.get(), 2), ints);
            v = std::move(ints);
        } else {
            good = false;
        }
        if (!good) {
            platform::log_warn("save: " + path_for_log(file) + ": key \"" + key + "\" holds a value of kind \"" + kind +
                               "\" that does not read; it is taken as absent");
            continue;
        }
        rows[key] = std::move(v);
    }
    if (too_large)
        platform::log_warn("save: " + path_for_log(file) + ": " + std::to_string(too_large) + " value" +
                           (too_large == 1 ? "" : "s") + " (the first: key \"" + first_too_large + "\") over " +
                           std::to_string(SqliteStore::kMaxValueBytes) + " bytes; taken as absent");
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    return Verdict::ok;
}

Verdict create_table(sqlite3* db, std::string& why) {
    int code = SQLITE_OK;
    // Without a rowid: one tree keyed by `key` instead of a table and an index beside it.
    if (exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;", why,
             &code))
        return Verdict::ok;
    return verdict_of(code);
}

// The table must be the one the store writes: a table keyed by `key`, so
// that a save replaces a value instead of adding a second row for it.
Verdict check_schema(sqlite3* db, std::string& why) {
    Statement master(db, "SELECT type FROM sqlite_master WHERE name = 'kv';");
    if (!master.ok()) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    int rc = sqlite3_step(master.get());
    if (rc == SQLITE_DONE) return create_table(db, why);
    if (rc != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    if (text_of(master.get(), 0) != "table") {
        why = "kv is a " + text_of(master.get(), 0) + ", not a table";
        return Verdict::damaged;
    }
    Statement cols(db, "SELECT name, pk FROM pragma_table_info('kv');");
    if (!cols.ok()) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    std::map<std::string, int> pk;
    while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW) pk[text_of(cols.get(), 0)] = sqlite3_column_int(cols.get(), 1);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return verdict_of(sqlite3_extended_errcode(db));
    }
    if (pk.size() != 3 || !pk.count("key") || !pk.count("kind") || !pk.count("value")) {
        why = "kv does not have the columns key, kind and value";
        return Verdict::damaged;
    }
    if (pk["key"] != 1 || pk["kind"] != 0 || pk["value"] != 0) {
        why = "kv is not keyed by its key alone";
        return Verdict::damaged;
    }
    return Verdict::ok;
}

// The full check: a quick check misses an index that disagrees with its table.
Verdict check_integrity(sqlite3* db, std::string& why) {
    Statement st(db, "PRAGMA integrity_check;");
    int step = st.ok() ? sqlite3_step(st.get()) : SQLITE_ERROR;
    if (step != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        Verdict v = verdict_of(sqlite3_extended_errcode(db));
        return v == Verdict::ok ? Verdict::unavailable : v;
    }
    std::string verdict = text_of(st.get(), 0);
    if (verdict == "ok") return Verdict::ok;
    why = verdict.substr(0, std::min(verdict.find('\n', verdict.find('\n') + 1), std::size_t{160}));
    for (char& c : why)
        if (c == '\n') c = ' ';
    return Verdict::damaged;
}

// Every commit synced in full. That is SQLite's own default when it was
// built so, and setting it anyway costs each open a read of the schema
// under a lock of its own.
bool sync_in_full(sqlite3* db, std::string& why, int* code = nullptr) {
    static const bool by_default = sqlite3_compileoption_used("DEFAULT_SYNCHRONOUS=2") != 0;
    return by_default || exec(db, "PRAGMA synchronous=FULL;", why, code);
}

sqlite3* open_db(const std::filesystem::path& file, int flags, int& code) {
    sqlite3* db = nullptr;
    // Only the game's own thread uses a store: its connection needs no locking of its own.
    code = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        code = db ? sqlite3_extended_errcode(db) : code;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// No file, or an empty one: SQLite takes either for a new database, with
// nothing in it to check.
bool holds_nothing_yet(const std::filesystem::path& file, std::error_code& ec) {
    auto size = std::filesystem::file_size(file, ec);
    return ec == std::errc::no_such_file_or_directory || (!ec && size == 0);
}

// What stands at `p` when it is there and not a regular file ("a FIFO", ...),
// else "". Asked of the path, never by opening it: opening a FIFO for
// reading waits for a writer, for ever.
std::string other_than_a_file(const std::filesystem::path& p) {
    std::error_code ec;
    auto st = std::filesystem::status(p, ec);
    switch (st.type()) {
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::regular: return "";
        case std::filesystem::file_type::directory: return "a folder";
        case std::filesystem::file_type::fifo: return "a FIFO";
        case std::filesystem::file_type::socket: return "a socket";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character: return "a device";
        default: return ec ? "" : "not a regular file";
    }
}

std::filesystem::path with_suffix(const std::filesystem::path& p, const std::string& suffix) {
    std::filesystem::path q = p;
    q += suffix;
    return q;
}

// The files moved aside so far, oldest first: "<file>.damaged", then "-2", "-3", ...
std::vector<std::filesystem::path> asides(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (int n = 1;; ++n) {
        auto p = with_suffix(file, n == 1 ? ".damaged" : ".damaged-" + std::to_string(n));
        if (!std::filesystem::exists(p, ec)) return out;
        out.push_back(p);
    }
}

}  // namespace

void SqliteStore::set_file_step_hook(void (*hook)()) { g_file_step = hook; }

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& folder, const std::string& name,
                                               std::shared_ptr<SaveFolderLock> lock) {
    // Nothing reads SQLite's memory figures: keeping them costs a lock and a
    // count on every allocation. Only possible before SQLite first starts;
    // refused (and harmless) after.
    static const bool no_memory_figures = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)no_memory_figures;
    std::unique_ptr<SqliteStore> s(new SqliteStore());
    s->file_ = folder / (name + ".sqlite");
    s->lock_ = lock ? std::move(lock) : SaveFolderLock::take(folder);
    switch (s->lock_->state()) {
        case SaveFolderLock::State::held: s->start(); break;
        case SaveFolderLock::State::elsewhere:
            s->in_use_ = true;
            s->read_without_writing();
            platform::log_error("save: the store " + path_for_log(s->file_) +
                                " is in use by another copy of the game; this copy shows the progress saved so far "
                                "and keeps nothing of its own");
            break;
        case SaveFolderLock::State::unavailable:
            s->read_without_writing();
            platform::log_error("save: the store " + path_for_log(s->file_) +
                                " cannot be written for now; it is left as it is and progress of this run is not "
                                "kept until it can be");
            break;
    }
    return s;
}

// Without the lock nothing may write, not even SQLite rolling back a journal:
// what the file holds is read as it stands, when it reads.
void SqliteStore::read_without_writing() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec) || !a_file_or_none()) return;
    int code = SQLITE_OK;
    sqlite3* db = open_db(file_, SQLITE_OPEN_READONLY, code);
    std::string why;
    Rows rows;
    if (db && read_rows(db, file_, rows, why) == Verdict::ok) stored_ = std::move(rows);
    else platform::log_warn("save: cannot read " + path_for_log(file_) + ": " + (db ? why : sqlite3_errstr(code)));
    sqlite3_close(db);
}

// Anything else where the store should be is left as it is, and logged once:
// the run goes on as for a store that cannot be opened.
bool SqliteStore::a_file_or_none() {
    std::string what = other_than_a_file(file_);
    if (what.empty()) return true;
    if (!not_a_file_logged_)
        platform::log_error("save: " + path_for_log(file_) + " is " + what +
                            ", not a file; it is left as it is and progress of this run is not kept");
    not_a_file_logged_ = true;
    return false;
}

SqliteStore::Verdict SqliteStore::open_file(Rows& rows, bool made_now) {
    if (!a_file_or_none()) return Verdict::unavailable;
    int code = SQLITE_OK;
    db_ = open_db(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, code);
    std::string why;
    Verdict v = Verdict::ok;
    if (!db_) {
        why = sqlite3_errstr(code);
        v = verdict_of(code);
    }
    if (v == Verdict::ok && !sync_in_full(db_, why, &code)) v = verdict_of(code);
    // The checks and the rows in one read transaction: the file is locked and
    // let go once for all of them, not once per statement, and they all see
    // the same state.
    bool reading = false;
    if (v == Verdict::ok && !made_now) {
        if (exec(db_, "BEGIN;", why, &code)) reading = true;
        else v = verdict_of(code);
    }
    // A file made by this open holds no table yet, and no rows once it has one.
    if (v == Verdict::ok) v = made_now ? create_table(db_, why) : check_schema(db_, why);
    // Rows first, so that a damaged file still gives what it holds.
    if (!made_now && (v == Verdict::ok || v == Verdict::damaged)) {
        std::string unread;
        Verdict r = read_rows(db_, file_, rows, unread);
        if (v == Verdict::ok && r != Verdict::ok) {
            v = r;
            why = unread;
        }
    }
    if (v == Verdict::ok && !made_now) v = check_integrity(db_, why);
    if (v == Verdict::ok && !data_version(db_, version_, data_version_, why)) v = Verdict::unavailable;
    if (reading) {
        // Commits the table check_schema made in a file that had none.
        std::string end_why;
        if (v != Verdict::ok) exec(db_, "ROLLBACK;", end_why);
        else if (!exec(db_, "COMMIT;", end_why, &code)) {
            v = verdict_of(code);
            why = end_why;
        }
    }
    if (v == Verdict::damaged) platform::log_error("save: the store " + path_for_log(file_) + " is damaged (" + why + ")");
    else if (v == Verdict::unavailable) platform::log_error("save: cannot open " + path_for_log(file_) + ": " + why);
    return v;
}

void SqliteStore::start() {
    std::error_code ec;
    bool nothing_yet = holds_nothing_yet(file_, ec);
    if (ec == std::errc::no_such_file_or_directory && ::access(file_.parent_path().c_str(), W_OK) == 0) {
        // A new player: the file is made by the first save, its table and
        // rows in one transaction. Until then there is nothing to lose, and a
        // second copy reads no file as it would an empty store.
        make_at_first_save_ = true;
        carry_over_from_aside();
        return;
    }
    // SQLite takes an empty file for a new store, but the game never leaves
    // one: something cut it short or emptied it. There is nothing to move
    // aside; what an earlier damaged store gave is looked for below.
    if (nothing_yet && !ec)
        platform::log_error("save: the store " + path_for_log(file_) + " is damaged (an empty file); starting fresh");
    Rows rows;
    Verdict v = open_file(rows, nothing_yet);
    if (v == Verdict::ok) {
        stored_ = std::move(rows);
        if (stored_.empty()) carry_over_from_aside();
        return;
    }
    close();
    if (v == Verdict::unavailable) {
        // Not damage: the file is kept as it is and each flush tries again.
        read_without_writing();
        if (!not_a_file_logged_)
            platform::log_error("save: the store " + path_for_log(file_) +
                            " is left as it is; progress of this run is not kept until it can be written");
        return;
    }
    // A damaged file may still give up its rows; writing into it would damage
    // it further, so what it gave is carried into a fresh store instead,
    // made by the save that carries them.
    if (!move_aside()) {
        damaged_in_place_ = true;
        stored_ = std::move(rows);
        return;
    }
    make_at_first_save_ = true;
    if (!rows.empty()) {
        platform::log_info("save: " + std::to_string(rows.size()) +
                           " values read from the damaged store are kept and go out with the next save");
        for (auto& [k, v] : rows) pending_.emplace(k, std::move(v));
        flush();  // at once: a run that ends before its first save must not lose them
    }
}

bool SqliteStore::make_file() {
    int code = SQLITE_OK;
    std::string why;
    db_ = open_db(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, code);
    if (!db_) why = sqlite3_errstr(code);
    else if (!sync_in_full(db_, why)) close();
    if (db_) return true;
    write_failed("save: cannot create the store " + path_for_log(file_) + ": " + why + "; " +
                 std::to_string(pending_.size()) + " values kept for the next save");
    return false;
}

// The first save failed: the file it made holds nothing, and an empty file
// would read as damage at the next start. The lock keeps other copies out.
void SqliteStore::unmake_file() {
    close();
    std::error_code ec;
    if (std::filesystem::file_size(file_, ec) != 0 || ec) return;
    file_step();
    std::filesystem::remove(file_, ec);
}

bool SqliteStore::move_aside() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return true;
    auto taken = asides(file_);
    std::filesystem::path aside =
        with_suffix(file_, taken.empty() ? ".damaged" : ".damaged-" + std::to_string(taken.size() + 1));
    // The journal first: left behind, it would be played into the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        auto j = with_suffix(file_, suffix);
        if (!std::filesystem::exists(j, ec)) continue;
        file_step();
        std::filesystem::rename(j, with_suffix(aside, suffix), ec);
        if (ec) {
            platform::log_error("save: cannot move " + path_for_log(j) + " aside: " + ec.message() +
                                "; the damaged store is left in place and progress of this run is not kept");
            return false;
        }
    }
    file_step();
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        platform::log_error("save: cannot move the damaged store " + path_for_log(file_) + " aside: " + ec.message() +
                            "; progress of this run is not kept");
        return false;
    }
    moved_aside_ = aside;
    platform::log_error("save: the store " + path_for_log(file_) + " could not be read; moved aside to " +
                        path_for_log(aside) + ", starting fresh");
    return true;
}

// An empty store beside a file moved aside: the start that moved it was cut
// short (killed, or the disk full) before the rows it gave were saved.
void SqliteStore::carry_over_from_aside() {
    auto taken = asides(file_);
    Rows rows;
    std::filesystem::path newest;
    // The newest that gives anything: a file moved aside later may hold nothing.
    for (auto it = taken.rbegin(); it != taken.rend() && rows.empty(); ++it) {
        int code = SQLITE_OK;
        newest = *it;
        if (std::string what = other_than_a_file(newest); !what.empty()) {
            platform::log_warn("save: " + path_for_log(newest) + " is " + what + ", not a file; it is left as it is");
            continue;
        }
        sqlite3* db = open_db(newest, SQLITE_OPEN_READONLY, code);
        std::string why;
        if (db) read_rows(db, newest, rows, why);
        sqlite3_close(db);
    }
    if (rows.empty()) return;
    platform::log_warn("save: the store " + path_for_log(file_) + " holds nothing; " + std::to_string(rows.size()) +
                       " values are carried over from the damaged store " + path_for_log(newest));
    for (auto& [k, v] : rows) pending_.emplace(k, std::move(v));
    flush();
}

bool SqliteStore::saves_kept() const {
    return (db_ || make_at_first_save_) && !in_use_ && !late_file_refused_ && !damaged_in_place_ && last_flush_ok_;
}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() {
    for (sqlite3_stmt** st : {&insert_, &begin_, &commit_, &rollback_, &version_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::optional<StoreValue> SqliteStore::get(const std::string& key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    return std::nullopt;
}

std::optional<StoreValue> SqliteStore::flushed(const std::string& key) const {
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> SqliteStore::keys() const {
    std::map<std::string, bool> all;
    for (const auto& [k, v] : stored_) all[k] = true;
    for (const auto& [k, v] : pending_) all[k] = true;
    std::vector<std::string> out;
    for (const auto& [k, v] : all) out.push_back(k);
    return out;
}

void SqliteStore::set(const std::string& key, StoreValue value) {
    // The shell saves whole groups of keys, most of them as the file has
    // them: while saves go through, those are dropped here instead of
    // queued for the flush to drop. A store that is not saving queues
    // everything, so its flushes keep reporting that nothing is kept.
    if (saves_kept()) {
        auto on_disk = stored_.find(key);
        if (on_disk != stored_.end() && on_disk->second == value) {
            pending_.erase(key);  // set back to what the file holds
            return;
        }
    }
    pending_[key] = std::move(value);
}

bool SqliteStore::flush() {
    int fail_at = fail_at_;
    fail_at_ = 0;
    if (pending_.empty()) return true;
    last_flush_ok_ = false;
    if (in_use_) {
        if (!in_use_logged_)
            platform::log_error("save: not written: another copy of the game holds " + path_for_log(file_));
        in_use_logged_ = true;
        return false;
    }
    if (late_file_refused_ || damaged_in_place_) return false;
    // The first save of a new store makes its file, table and rows together.
    bool making = false;
    bool retried = false;
    if (!db_ && make_at_first_save_) {
        std::error_code ec;
        making = holds_nothing_yet(file_, ec);
        // A file that came meanwhile (storage mounted late) is opened and checked as at a start.
        if (!making) make_at_first_save_ = false;
        else if (!make_file()) return false;
    } else if (!db_) {
        // The folder may have become writable since (storage mounted, space freed): try again.
        retried = true;
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (lock_->state() != SaveFolderLock::State::held) {
            auto l = lock_->retry();
            if (l == SaveFolderLock::State::elsewhere) {
                in_use_ = in_use_logged_ = true;
                platform::log_error("save: another copy of the game now holds " + path_for_log(file_) +
                                    "; this run is not saved");
            }
            if (l != SaveFolderLock::State::held) return false;
        }
    }
    if (!db_) {
        Rows now;
        std::error_code ec;
        if (open_file(now, holds_nothing_yet(file_, ec)) != Verdict::ok) {
            close();
            // What stands there instead of the store was told once.
            if (other_than_a_file(file_).empty())
                platform::log_error("save: no store is open; " + std::to_string(pending_.size()) +
                                    " values kept for the next save");
            return false;
        }
        if (now != stored_) {
            // Other progress arrived after the start (storage mounted late, or
            // another copy saved meanwhile): writing would wipe it.
            close();
            late_file_refused_ = true;
            platform::log_error("save: the store " + path_for_log(file_) +
                                " holds progress this run did not start from; it is left as it is and this "
                                "run is not saved (start the game again to go on from it)");
            return false;
        }
        if (retried) platform::log_info("save: the store " + path_for_log(file_) + " could be opened at last");
    }
    // Only what differs from the file goes out: the shell saves whole groups
    // of keys at a time, most of them unchanged.
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto on_disk = stored_.find(it->first);
        if (on_disk != stored_.end() && on_disk->second == it->second) it = pending_.erase(it);
        else ++it;
    }
    if (pending_.empty()) {
        last_flush_ok_ = true;
        return true;
    }
    if (!lock_->still_held()) {
        // Moved aside or replaced while the game ran: another copy may lock what stands there now.
        close();
        late_file_refused_ = true;
        platform::log_error("save: the folder " + path_for_log(lock_->folder()) +
                            " was moved or replaced while the game ran; this run is not saved");
        return false;
    }
    std::string err;
    if (!run_kept(db_, begin_, "BEGIN IMMEDIATE;", err)) {
        write_failed("save: cannot start writing " + path_for_log(file_) + ": " + err + "; kept for the next save");
        if (making) unmake_file();
        return false;
    }
    // Nothing another writer committed since this copy read the file is
    // written over: its values and this copy's memory of them differ.
    std::int64_t version = 0;
    bool ok = data_version(db_, version_, version, err);
    if (ok && !making && version != data_version_) {
        std::string ignored;
        run_kept(db_, rollback_, "ROLLBACK;", ignored);
        close();
        in_use_ = in_use_logged_ = true;
        platform::log_error("save: another copy of the game or another program wrote " + path_for_log(file_) +
                            " since this copy read it; it is left as it is and this run is not saved");
        return false;
    }
    data_version_ = version;
    if (making && create_table(db_, err) != Verdict::ok) ok = false;
    if (ok && !insert_ && sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3);", -1,
                                       SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(insert_);
        insert_ = nullptr;
    }
    if (ok && !insert_) {
        err = sqlite3_errmsg(db_);
        ok = false;
    }
    int row = 0;
    if (ok) sqlite3_reset(insert_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        ++row;
        if (row == fail_at) {
            err = "injected failure";
            ok = false;
            break;
        }
        const auto& [key, v] = *it;
        sqlite3_stmt* st = insert_;
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kind_of(v), -1, SQLITE_STATIC);
        std::string ints;
        switch (v.index()) {
            case 0: sqlite3_bind_int64(st, 3, std::get<bool>(v) ? 1 : 0); break;
            case 1: sqlite3_bind_int64(st, 3, std::get<std::int64_t>(v)); break;
            case 2: sqlite3_bind_double(st, 3, std::get<double>(v)); break;
            case 3: sqlite3_bind_text(st, 3, std::get<std::string>(v).c_str(), -1, SQLITE_STATIC); break;
            default:
                ints = join_ints(std::get<std::vector<std::int64_t>>(v));
                sqlite3_bind_text(st, 3, ints.c_str(), -1, SQLITE_STATIC);
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            err = sqlite3_errmsg(db_);
            ok = false;
        }
        sqlite3_reset(st);
    }
    // Unbound before the texts it points at go.
    if (insert_) sqlite3_clear_bindings(insert_);
    if (ok && !run_kept(db_, commit_, "COMMIT;", err)) ok = false;
    if (!ok) {
        std::string ignored;
        run_kept(db_, rollback_, "ROLLBACK;", ignored);
        write_failed("save: writing " + path_for_log(file_) + " failed: " + err + "; kept for the next save");
        if (making) unmake_file();
        return false;
    }
    make_at_first_save_ = false;
    // New keys move over whole (no copy of the key); the rest replace their values.
    stored_.merge(pending_);
    for (auto& [k, v] : pending_) stored_[k] = std::move(v);
    pending_.clear();
    last_flush_ok_ = true;
    if (!write_failure_.empty()) platform::log_info("save: writing " + path_for_log(file_) + " works again");
    write_failure_.clear();
    return true;
}

// Saves fail the same way many times in a row (a full disk): the log gets
// each cause once, until a save goes through again.
void SqliteStore::write_failed(const std::string& line) {
    if (line != write_failure_) platform::log_error(line);
    write_failure_ = line;
}

}  // namespace shell
