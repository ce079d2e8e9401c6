// Damaged stores keep the player's progress, and stores that are not damaged
// are never taken for damaged ones.
//
// A file that is truly damaged (found by the store fuzzer and by a hostile
// review: a broken index under an intact table, an index that disagrees with
// its table, a 0-byte file, a `kv` table of another shape) is moved aside and
// what it gave goes into a fresh store, which the next start finds. A store
// that cannot be opened for another reason (no permission, no file
// descriptor left, an I/O error) is left exactly as it is: the run keeps
// nothing, and once the cause is gone the progress is all there.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <fstream>
#include <functional>
#include <sstream>

#include "io_kill_switch.h"
#include "robust_rig.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

constexpr uid_t kNobody = 65534;

const fs::path kPlayed = fs::path(ESCAPE_TEST_DIR) / "fixtures" / "stores" / "damaged-index-played.sqlite";

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void sql(const fs::path& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

std::string quick_check(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out = "no answer";
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The store as the game writes it: 130 coins, level 16 open, day 5.
void write_played(const fs::path& dir) {
    auto s = shell::SqliteStore::open(dir, "room1");
    s->set("coinPoint", std::int64_t{130});
    s->set("giftDay", std::int64_t{5});
    s->set("levelopen_16", true);
    ASSERT_TRUE(s->flush());
}

// Changes one key inside the key's index, not in the table: the index then
// disagrees with its table while every page stays well formed.
void break_index(const fs::path& dir) {
    fs::path file = dir / "room1.sqlite";
    std::string data = bytes_of(file);
    int root = 0, page_size = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kv';", -1, &st,
                           nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "PRAGMA page_size;", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) page_size = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_GT(root, 0);
    std::size_t page = static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(page_size);
    // The last key in order stays the last: "levelopen_16" becomes "levelopen_17".
    std::size_t at = data.find("levelopen_16", page);
    ASSERT_TRUE(at != std::string::npos && at < page + static_cast<std::size_t>(page_size));
    data[at + 11] = '7';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    bool has_progress;  // the damaged file still gives the played progress
};

const Damage kDamage[] = {
    {"a broken index under an intact table (fuzz find)", [](const fs::path& d) { fs::copy_file(kPlayed, d / "room1.sqlite"); },
     true},
    {"an index that disagrees with its table, which a quick check passes",
     [](const fs::path& d) {
         // Stores made by earlier versions keep their keys in an index beside the table.
         sql(d / "room1.sqlite", "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);");
         write_played(d);
         break_index(d);
         EXPECT_EQ(quick_check(d / "room1.sqlite"), "ok");
     },
     true},
    {"a kv table without its primary key",
     [](const fs::path& d) {
         sql(d / "room1.sqlite",
             "CREATE TABLE kv (key TEXT, kind TEXT, value);"
             "INSERT INTO kv VALUES ('coinPoint','int',130), ('giftDay','int',5), ('levelopen_16','bool',1);");
     },
     true},
    {"kv a view, so that every save fails",
     [](const fs::path& d) {
         sql(d / "room1.sqlite",
             "CREATE TABLE t (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
             "INSERT INTO t VALUES ('coinPoint','int',130), ('giftDay','int',5), ('levelopen_16','bool',1);"
             "CREATE VIEW kv AS SELECT * FROM t;");
     },
     true},
    {"a 0-byte file", [](const fs::path& d) { std::ofstream(d / "room1.sqlite"); }, false},
};

TEST(DamagedStore, IsLoggedItsProgressKeptAndTheNextSavesReadBack) {
    for (const auto& damage : kDamage) {
        SCOPED_TRACE(damage.name);
        TempDir tmp("damaged-store");
        damage.make(tmp.path());
        LogCatcher log;
        {
            auto store = shell::SqliteStore::open(tmp.path(), "room1");
            EXPECT_TRUE(log.has("is damaged"));
            EXPECT_TRUE(store->saves_kept());
            shell::Progress p;
            p.read(*store);
            if (damage.has_progress) {
                EXPECT_FALSE(store->moved_aside().empty());
                EXPECT_TRUE(fs::exists(store->moved_aside()));  // kept for a bug report
                EXPECT_EQ(p.coinPoint, 130);
                EXPECT_TRUE(p.levelopen[16]);
            }
            // The player plays on: opens level 17.
            p.levelopen[17] = true;
            p.write_balance(*store);
            p.write_progress(*store);
            EXPECT_TRUE(store->flush());
        }
        log.clear();
        auto again = shell::SqliteStore::open(tmp.path(), "room1");
        EXPECT_TRUE(log.faults().empty()) << log.faults().front();
        shell::Progress q;
        q.read(*again);
        EXPECT_EQ(q.coinPoint, damage.has_progress ? 130 : shell::kStartCoins);
        EXPECT_EQ(q.levelopen[16], damage.has_progress);
        EXPECT_TRUE(q.levelopen[17]);
    }
}

TEST(DamagedStore, ThatStillReadsKeepsTheProgressEvenIfTheAppEndsAtOnce) {
    TempDir tmp("damaged-store");
    fs::copy_file(kPlayed, tmp.path() / "room1.sqlite");
    { auto store = shell::SqliteStore::open(tmp.path(), "room1"); }  // the app ends before saving anything itself
    LogCatcher log;
    auto again = shell::SqliteStore::open(tmp.path(), "room1");
    EXPECT_TRUE(again->moved_aside().empty());
    EXPECT_TRUE(log.faults().empty());
    shell::Progress q;
    q.read(*again);
    EXPECT_EQ(q.coinPoint, 130);
    EXPECT_TRUE(q.levelopen[16]);
    EXPECT_TRUE(q.hintarr.paid(4, 18));
}

// What an earlier start cut short leaves: the damaged file moved aside and a
// store that holds nothing yet (or none at all).
TEST(DamagedStore, AnEmptyStoreBesideAFileMovedAsideTakesItsProgress) {
    for (bool fresh_file : {false, true}) {
        TempDir tmp("damaged-store");
        fs::copy_file(kPlayed, tmp.path() / "room1.sqlite.damaged");
        std::ofstream(tmp.path() / "room1.sqlite.damaged-2");  // moved aside later, and giving nothing
        if (fresh_file) sql(tmp.path() / "room1.sqlite", "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);");
        LogCatcher log;
        {
            auto store = shell::SqliteStore::open(tmp.path(), "room1");
            EXPECT_TRUE(log.has("carried over")) << fresh_file;
            shell::Progress p;
            p.read(*store);
            EXPECT_EQ(p.coinPoint, 130) << fresh_file;
        }
        auto again = shell::SqliteStore::open(tmp.path(), "room1");
        shell::Progress q;
        q.read(*again);
        EXPECT_EQ(q.coinPoint, 130) << fresh_file;
        EXPECT_TRUE(q.hintarr.paid(4, 18)) << fresh_file;
    }
}

// --- not damaged: left alone ---

bool set_file_limit(int resource, rlim_t n) {
    rlimit r{};
    getrlimit(resource, &r);
    r.rlim_cur = n;
    return setrlimit(resource, &r) == 0;
}

struct Refusal {
    const char* name;
    std::function<bool(const fs::path& file)> make;
    std::function<bool(const fs::path& file)> lift;
};

std::vector<int> g_spent_fds;

const Refusal kRefusals[] = {
    {"no permission on the file", [](const fs::path& f) { return chmod(f.c_str(), 0) == 0; },
     [](const fs::path& f) { return chmod(f.c_str(), 0644) == 0; }},
    {"no file descriptor left",
     [](const fs::path&) {
         if (!set_file_limit(RLIMIT_NOFILE, 64)) return false;
         for (int fd; (fd = dup(0)) >= 0;) g_spent_fds.push_back(fd);
         return true;
     },
     [](const fs::path&) {
         for (int fd : g_spent_fds) close(fd);
         g_spent_fds.clear();
         return true;
     }},
    {"an I/O error on reading", [](const fs::path&) { fail_io_reads(true); return true; },
     [](const fs::path&) { fail_io_reads(false); return true; }},
};

// In a child: opens the store while the refusal holds; returns what went wrong.
std::string open_while_refused(const fs::path& dir, const Refusal& r) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return "cannot drop to an unprivileged user";
    install_io_kill_switch();
    fs::path file = dir / "room1.sqlite";
    std::string before = bytes_of(file);
    LogCatcher log;
    {
        if (!r.make(file)) return "cannot make the refusal";
        auto store = shell::SqliteStore::open(dir, "room1");
        if (!store->moved_aside().empty()) return "the store was moved aside";
        if (log.has("is damaged")) return "the store was called damaged";
        if (!log.has("left as it is")) return "the refusal was not logged";
        if (store->saves_kept()) return "the store claims to keep saves";
        store->set("coinPoint", std::int64_t{10});  // a new player's balance
        if (store->flush()) return "a new player's balance was written over the store";
        if (!r.lift(file)) return "cannot lift the refusal";
        store->set("coinPoint", std::int64_t{10});
        if (store->flush()) return "once the refusal was lifted, the new player's balance was written over the store";
    }
    if (bytes_of(file) != before) return "the file changed";
    auto disk = shell::SqliteStore::open(dir, "room1");
    shell::Progress p;
    p.read(*disk);
    if (p.coinPoint != 130 || !p.levelopen[16]) return "the progress is not there once the refusal is lifted";
    return "";
}

TEST(UnopenableStore, IsLeftAsItIsAndItsProgressIsThereOnceTheCauseIsGone) {
    for (const auto& r : kRefusals) {
        TempDir tmp("unopenable-store");
        fs::path saves = tmp.path() / "saves";
        fs::create_directories(saves);
        write_played(saves);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(tmp.path().c_str(), kNobody, kNobody), 0);
            for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
                ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
        }
        EXPECT_EQ(in_child([&] { return open_while_refused(saves, r); }), "") << r.name;
    }
}

}  // namespace
}  // namespace robust

namespace robust {
namespace {

// Something other than a file where the store or its moved-aside copy should
// be (a user's mistake, a sync tool): opening a FIFO for reading waits for a
// writer for ever. Each is left as it is and logged once, the app reaches
// its main page, and the real store beside it loses nothing.
struct NotAFile {
    const char* name;
    std::function<bool(const fs::path&)> make;
};

bool make_socket(const fs::path& p) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (p.string().size() >= sizeof a.sun_path) return false;
    std::strcpy(a.sun_path, p.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);  // the socket's file stays
    return ok;
}

const NotAFile kNotAFiles[] = {
    {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; }},
    {"a socket", make_socket},
    {"a device", [](const fs::path& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
};

// In a child, which a blocked start would leave hanging: the app on `saves`
// where `place` is not a file. Returns what went wrong.
std::string start_beside(const fs::path& data, const fs::path& saves, const fs::path& place, const NotAFile& n,
                         bool progress_carried) {
    alarm(20);  // a start that blocks ends the child, and so fails the test
    if (!n.make(place)) return "cannot make " + std::string(n.name);
    LogCatcher log;
    app::ShellHostOptions options;
    options.data_dir = data;
    app::HeadlessHost host(options);
    if (auto e = run(host, "app \"" + saves.string() + "\""); !e.empty()) return e;
    if (auto e = run(host, "wait 6000"); !e.empty()) return e;
    auto main = host.shell().main();
    if (main->screen() != "mainpage") return "not on the main page but on " + main->screen();
    int told = 0;
    for (const auto& l : log.lines())
        if (l.find(place.filename().string()) != std::string::npos && l.find("not a file") != std::string::npos) ++told;
    if (told != 1) return "told " + std::to_string(told) + " times that " + place.filename().string() + " is not a file";
    if (progress_carried) {
        if (main->progress().coinPoint != 130 || !main->progress().levelopen[16]) return "the moved-aside progress is not shown";
    } else if (auto notice = host.player().resolve("savenotice"); !notice || !notice->visible) {
        return "no notice that progress is not kept";
    }
    if (auto e = run(host, "level 3"); !e.empty()) return "the game did not go on: " + e;
    host.shell().stop();
    std::error_code ec;
    if (fs::symlink_status(place, ec).type() == fs::file_type::regular || ec) return "it was not left as it was";
    if (progress_carried) {
        auto disk = shell::SqliteStore::open(saves, "room1");
        if (disk->get("coinPoint") != platform::StoreValue(std::int64_t{130})) return "the next start lost the progress";
    }
    return "";
}

TEST(NotAFile, WhereTheStoreOrItsMovedAsideCopyShouldBeIsLeftAndTheStartGoesOn) {
    if (built_levels().empty()) GTEST_SKIP() << "no level movie is built";
    TempDir tmp("not-a-file");
    fs::path data = make_data_dir(tmp.path());
    for (bool aside : {false, true}) {
        for (const auto& n : kNotAFiles) {
            fs::path saves = tmp.path() / "saves";
            std::error_code ec;
            fs::remove_all(saves, ec);
            fs::create_directories(saves);
            // The played progress, as a start cut short while moving it aside left it.
            write_played(saves);
            fs::rename(saves / "room1.sqlite", saves / "room1.sqlite.damaged");
            fs::path place = saves / (aside ? "room1.sqlite.damaged-2" : "room1.sqlite");
            std::string kept = bytes_of(saves / "room1.sqlite.damaged");
            EXPECT_EQ(in_child([&] { return start_beside(data, saves, place, n, aside); }), "")
                << n.name << (aside ? " as the newest moved-aside copy" : " as the store");
            EXPECT_EQ(bytes_of(saves / "room1.sqlite.damaged"), kept) << n.name;
        }
    }
}

}  // namespace
}  // namespace robust
