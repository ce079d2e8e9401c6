#include "shell/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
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

bool exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        err = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& folder, const std::string& name) {
    std::unique_ptr<SqliteStore> s(new SqliteStore());
    s->file_ = folder / (name + ".sqlite");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) platform::log_error("save: cannot create the folder " + path_for_log(folder) + ": " + ec.message());
    bool readable = s->open_file() && s->load_rows();
    if (readable && s->healthy()) return s;
    if (s->in_use_) {
        // Locked is not damaged: another running copy holds the file. Leave it
        // as it is; this run keeps nothing rather than write over that copy.
        s->close();
        platform::log_error("save: the store " + path_for_log(s->file_) +
                            " is in use by another copy of the game; progress of this run will not be kept");
        return s;
    }
    // A damaged file may still give up its rows; writing into it would damage
    // it further, so what it gave is carried into a fresh store instead.
    std::map<std::string, platform::StoreValue> salvaged;
    if (readable) salvaged = std::move(s->stored_);
    s->close();
    if (std::filesystem::exists(s->file_, ec)) {
        // Keep the damaged file for the player or a bug report; start afresh.
        std::filesystem::path aside = s->file_;
        aside += ".damaged";
        for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
            aside = s->file_;
            aside += ".damaged-" + std::to_string(n);
        }
        std::filesystem::rename(s->file_, aside, ec);
        if (ec) {
            platform::log_error("save: cannot move the damaged store " + path_for_log(s->file_) + " aside: " + ec.message());
        } else {
            s->moved_aside_ = aside;
            platform::log_error("save: the store " + path_for_log(s->file_) + " could not be read; moved aside to " +
                                path_for_log(aside) + ", starting fresh");
            for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                std::filesystem::path j = s->file_;
                j += suffix;
                if (std::filesystem::exists(j, ec)) {
                    std::filesystem::path ja = aside;
                    ja += suffix;
                    std::filesystem::rename(j, ja, ec);
                }
            }
        }
    }
    s->stored_.clear();
    if (!(s->open_file() && s->load_rows())) {
        s->close();
        platform::log_error("save: cannot create a store at " + path_for_log(s->file_) +
                            "; progress of this run will not be kept");
    }
    if (!salvaged.empty()) {
        platform::log_info("save: " + std::to_string(salvaged.size()) +
                           " values read from the damaged store are kept and go out with the next save");
        for (auto& [k, v] : salvaged) s->pending_.emplace(k, std::move(v));
        s->flush();  // at once: a run that ends before its first save must not lose them
    }
    return s;
}

void SqliteStore::note_busy() {
    int rc = db_ ? sqlite3_errcode(db_) : SQLITE_OK;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) in_use_ = true;
}

bool SqliteStore::healthy() {
    Statement st(db_, "PRAGMA quick_check;");
    std::string verdict = "no answer";
    int step = st.ok() ? sqlite3_step(st.get()) : SQLITE_ERROR;
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
        in_use_ = true;
        return false;
    }
    if (step == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (verdict == "ok") return true;
    std::string first = verdict.substr(0, std::min(verdict.find('\n', verdict.find('\n') + 1), std::size_t{160}));
    for (char& c : first)
        if (c == '\n') c = ' ';
    platform::log_error("save: the store " + path_for_log(file_) + " is damaged (" + first + ")");
    return false;
}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteStore::open_file() {
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        platform::log_error("save: cannot open " + path_for_log(file_) + ": " + sqlite3_errstr(rc));
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    std::string err;
    if (!exec(db_, "PRAGMA synchronous=FULL;", err) ||
        !exec(db_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);", err)) {
        note_busy();
        platform::log_error("save: " + path_for_log(file_) + ": " + err);
        return false;
    }
    return true;
}

bool SqliteStore::load_rows() {
    Statement st(db_, "SELECT key, kind, value FROM kv;");
    if (!st.ok()) {
        note_busy();
        platform::log_error("save: " + path_for_log(file_) + ": " + sqlite3_errmsg(db_));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(st.get(), col);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        std::string key = text(0);
        std::string kind = text(1);
        int type = sqlite3_column_type(st.get(), 2);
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
            v = text(2);
        } else if (kind == "ints" && type == SQLITE_TEXT) {
            std::vector<std::int64_t> ints;
            good = split_ints(text(2), ints);
            v = std::move(ints);
        } else {
            good = false;
        }
        if (!good) {
            platform::log_warn("save: key \"" + key + "\" holds a value of kind \"" + kind +
                               "\" that does not read; it is taken as absent");
            continue;
        }
        stored_[key] = std::move(v);
    }
    if (rc != SQLITE_DONE) {
        note_busy();
        platform::log_error("save: reading " + path_for_log(file_) + ": " + sqlite3_errmsg(db_));
        return false;
    }
    return true;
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

bool SqliteStore::flush() {
    int fail_at = fail_at_;
    fail_at_ = 0;
    if (pending_.empty()) return true;
    if (!db_) {
        if (late_file_refused_) return false;
        // The folder may have become writable since (storage mounted, space freed): try again.
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (!(open_file() && load_rows())) {
            close();
            platform::log_error("save: no store is open; " + std::to_string(pending_.size()) +
                                " values kept for the next save");
            return false;
        }
        if (!stored_.empty()) {
            // Saved progress arrived after the start (storage mounted late): this
            // run began from the defaults, so writing would wipe it.
            close();
            stored_.clear();
            late_file_refused_ = true;
            platform::log_error("save: the store " + path_for_log(file_) +
                                " holds progress this run did not start from; it is left as it is and this "
                                "run is not saved (start the game again to go on from it)");
            return false;
        }
        platform::log_info("save: the store " + path_for_log(file_) + " could be opened at last");
    }
    std::string err;
    if (!exec(db_, "BEGIN IMMEDIATE;", err)) {
        platform::log_error("save: cannot start writing " + path_for_log(file_) + ": " + err + "; kept for the next save");
        return false;
    }
    bool ok = true;
    {
        Statement st(db_, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3);");
        ok = st.ok();
        int row = 0;
        for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
            ++row;
            if (row == fail_at) {
                err = "injected failure";
                ok = false;
                break;
            }
            const auto& [key, v] = *it;
            sqlite3_reset(st.get());
            sqlite3_bind_text(st.get(), 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st.get(), 2, kind_of(v), -1, SQLITE_STATIC);
            switch (v.index()) {
                case 0: sqlite3_bind_int64(st.get(), 3, std::get<bool>(v) ? 1 : 0); break;
                case 1: sqlite3_bind_int64(st.get(), 3, std::get<std::int64_t>(v)); break;
                case 2: sqlite3_bind_double(st.get(), 3, std::get<double>(v)); break;
                case 3: sqlite3_bind_text(st.get(), 3, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT); break;
                default: {
                    std::string s = join_ints(std::get<std::vector<std::int64_t>>(v));
                    sqlite3_bind_text(st.get(), 3, s.c_str(), -1, SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(st.get()) != SQLITE_DONE) {
                err = sqlite3_errmsg(db_);
                ok = false;
            }
        }
        if (!st.ok()) err = sqlite3_errmsg(db_);
    }
    if (ok && !exec(db_, "COMMIT;", err)) ok = false;
    if (!ok) {
        std::string ignored;
        exec(db_, "ROLLBACK;", ignored);
        platform::log_error("save: writing " + path_for_log(file_) + " failed: " + err + "; kept for the next save");
        return false;
    }
    for (auto& [k, v] : pending_) stored_[k] = std::move(v);
    pending_.clear();
    return true;
}

}  // namespace shell
