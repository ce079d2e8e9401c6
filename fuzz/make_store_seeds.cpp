// make_store_seeds OUT_DIR: writes real stores with the game's own saving
// code (a new player and one well into the game), each as the database file
// and as the rows text the store fuzzer also reads.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace {

// Writes one line per row of kv: key, kind and tagged value, separated by tabs. The database is
// opened read-only, so dumping cannot alter the seed.
void dump_rows(const std::filesystem::path& db_file, const std::filesystem::path& out) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // typeof is asked for as its own column because the value itself is fetched as text, which
    // would lose its SQL type.
    sqlite3_prepare_v2(db, "SELECT key, kind, value, typeof(value) FROM kv;", -1, &st, nullptr);
    std::ofstream o(out, std::ios::binary);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto col = [&](int i) {
            // A NULL column comes back as a null pointer, which std::string must not be built
            // from.
            auto t = sqlite3_column_text(st, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        std::string type = col(3);
        // The tag keeps the type: integer 12 becomes i12, text 12 becomes t12, and NULL is a bare
        // n.
        char tag = type == "integer" ? 'i' : type == "real" ? 'r' : type == "text" ? 't' : type == "blob" ? 'b' : 'n';
        o << col(0) << '\t' << col(1) << '\t' << tag << (tag == 'n' ? "" : col(2)) << '\n';
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void write_seed(const std::filesystem::path& out, const std::string& name, const shell::Progress& p) {
    auto dir = out / ("store-" + name);
    // Rows left by an earlier run would otherwise end up in the seed.
    std::filesystem::remove_all(dir);
    {
        // The inner block destroys the store before its file is copied and dumped below.
        auto store = shell::SqliteStore::open(dir, "room1");
        p.write_balance(*store);
        p.write_progress(*store);
        store->set("lastFbShare", std::int64_t{12});
        if (!store->flush()) std::fprintf(stderr, "make_store_seeds: cannot write %s\n", dir.c_str());
    }
    std::filesystem::copy_file(dir / "room1.sqlite", out / (name + ".sqlite"),
                               std::filesystem::copy_options::overwrite_existing);
    dump_rows(dir / "room1.sqlite", out / (name + ".rows"));
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_store_seeds OUT_DIR\n");
        return 2;
    }
    // Silences the platform log only; write_seed reports a failed flush straight to stderr.
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    write_seed(out, "new-player", shell::Progress{});
    shell::Progress p;
    p.coinPoint = 130;
    p.mycoinvar = 7;
    p.rating_check = true;
    p.giftDay = 27;
    p.hintarr.set_paid(1, 3);
    p.hintarr.set_paid(4, 18);
    p.hintarr.set_paid(30, 1);
    // The same numbers are marked in all three arrays, leaving 4 to 15 at their defaults, so the
    // seed holds a gap.
    for (int n : {1, 2, 3, 16, 17}) {
        p.levelCompletedPoints[static_cast<std::size_t>(n)] = true;
        p.Walkthrough[static_cast<std::size_t>(n)] = true;
        p.levelopen[static_cast<std::size_t>(n)] = true;
    }
    p.isTwitterAvaiable = true;
    write_seed(out, "played", p);
    return 0;
}
