#pragma once
// A text form of the store's rows, so the fuzzer can reach the row parsing
// without first having to mutate a valid database file:
//   one row per line, fields split by tabs: key, kind, value
//   value: "n" null, "i<int>" integer, "r<real>" real, "t<text>" text, "b<bytes>" blob
// Inputs starting with the SQLite header are used as the store file itself.
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline bool is_sqlite_file(std::string_view data) { return data.substr(0, 16) == std::string_view("SQLite format 3\0", 16); }

// Writes the rows of `text` into a new file at `path` with the store's table.
inline void write_rows_file(const std::string& path, std::string_view text) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value); BEGIN;", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3);", -1, &st, nullptr);
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        std::size_t t1 = line.find('\t');
        if (t1 == std::string_view::npos) continue;
        std::size_t t2 = line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos) continue;
        std::string key(line.substr(0, t1)), kind(line.substr(t1 + 1, t2 - t1 - 1));
        std::string value(line.substr(t2 + 1));
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind.c_str(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
        char tag = value.empty() ? 'n' : value[0];
        std::string rest = value.empty() ? "" : value.substr(1);
        switch (tag) {
            case 'i': sqlite3_bind_int64(st, 3, std::strtoll(rest.c_str(), nullptr, 10)); break;
            case 'r': sqlite3_bind_double(st, 3, std::strtod(rest.c_str(), nullptr)); break;
            case 't': sqlite3_bind_text(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT); break;
            case 'b': sqlite3_bind_blob(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(st, 3);
        }
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace fuzz
