// Saved progress: the SQLite store, reading with type and range checks,
// each save's keys, damage and failed writes; the settings file.
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "shell/saved_progress.h"
#include "shell/settings.h"
#include "shell_rig.h"

namespace shell_test {
namespace {

using platform::StoreValue;
using shell::Progress;
using shell::SqliteStore;

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
        dir = mkdtemp(t.data());
        old = platform::set_log_sink([this](platform::LogLevel, const std::string& m) { log.push_back(m); });
    }
    void TearDown() override {
        platform::set_log_sink(old);
        std::filesystem::remove_all(dir);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Writes a row behind the store's back, as damage or an old version might.
    void raw(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "room1.sqlite").c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_close(db);
    }
    std::filesystem::path dir;
    std::vector<std::string> log;
    platform::LogSink old;
};

using StoreTest = TempDir;

TEST_F(StoreTest, EveryKindOfValueComesBackAfterReopening) {
    {
        auto s = SqliteStore::open(dir, "room1");
        s->set("b", true);
        s->set("i", std::int64_t{-42});
        s->set("d", 2.5);
        s->set("t", std::string("[\"\",[\"\",null,1]]"));
        s->set("v", std::vector<std::int64_t>{3, 1, 4});
        s->set("e", std::vector<std::int64_t>{});
        ASSERT_TRUE(s->flush());
    }
    auto s = SqliteStore::open(dir, "room1");
    EXPECT_EQ(s->get("b"), StoreValue(true));
    EXPECT_EQ(s->get("i"), StoreValue(std::int64_t{-42}));
    EXPECT_EQ(s->get("d"), StoreValue(2.5));
    EXPECT_EQ(s->get("t"), StoreValue(std::string("[\"\",[\"\",null,1]]")));
    EXPECT_EQ(s->get("v"), StoreValue(std::vector<std::int64_t>{3, 1, 4}));
    EXPECT_EQ(s->get("e"), StoreValue(std::vector<std::int64_t>{}));
    EXPECT_FALSE(s->get("missing"));
    EXPECT_TRUE(s->moved_aside().empty());
}

TEST_F(StoreTest, NullAndUnreadableRowsReadAsAbsentAndTheRestSurvives) {
    {
        auto s = SqliteStore::open(dir, "room1");
        s->set("levelopen_1", true);
        ASSERT_TRUE(s->flush());
    }
    raw("INSERT INTO kv VALUES ('coinPoint','int',NULL);"
        "INSERT INTO kv VALUES ('x','int','not a number');"
        "INSERT INTO kv VALUES ('y','bool',7);"
        "INSERT INTO kv VALUES ('z','ints','1,,2');"
        "INSERT INTO kv VALUES ('w','mystery',1);"
        "INSERT INTO kv VALUES ('giftDay','int',5);");
    auto s = SqliteStore::open(dir, "room1");
    for (const char* k : {"coinPoint", "x", "y", "z", "w"}) EXPECT_FALSE(s->get(k)) << k;
    EXPECT_EQ(s->get("giftDay"), StoreValue(std::int64_t{5}));
    EXPECT_TRUE(logged("key \"x\""));
    EXPECT_FALSE(logged("key \"coinPoint\""));  // a stored null is simply no value
}

TEST_F(StoreTest, AFileThatIsNoStoreIsMovedAsideAndAFreshOneStarts) {
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "room1.sqlite") << "this is not a database, just some bytes........................"; }
    auto s = SqliteStore::open(dir, "room1");
    ASSERT_FALSE(s->moved_aside().empty());
    EXPECT_TRUE(std::filesystem::exists(s->moved_aside()));  // kept, not deleted
    EXPECT_TRUE(logged("moved aside"));
    s->set("coinPoint", std::int64_t{10});
    EXPECT_TRUE(s->flush());
    // A second damaged file does not overwrite the first one kept.
    s.reset();
    { std::ofstream(dir / "room1.sqlite") << "garbage again, also not a database at all......................."; }
    auto s2 = SqliteStore::open(dir, "room1");
    EXPECT_NE(s2->moved_aside(), dir / "room1.sqlite.damaged");
    EXPECT_TRUE(std::filesystem::exists(dir / "room1.sqlite.damaged"));
}

TEST_F(StoreTest, TheTraceShowsTheHomeFolderAsATildeNotTheAccountName) {
    const char* had = std::getenv("HOME");
    std::string old_home = had ? had : "";
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(shell::path_for_log(dir / "saves" / "room1.sqlite"), "~/saves/room1.sqlite");
    EXPECT_EQ(shell::path_for_log(dir), "~");
    EXPECT_EQ(shell::path_for_log("/opt/escape/data"), "/opt/escape/data");
    auto saves = dir / "saves";
    std::filesystem::create_directories(saves);
    { std::ofstream(saves / "room1.sqlite") << "this is not a database, just some bytes........................"; }
    auto s = SqliteStore::open(saves, "room1");
    ASSERT_FALSE(s->moved_aside().empty());
    EXPECT_TRUE(logged("~/saves/room1.sqlite"));
    for (const auto& l : log) EXPECT_EQ(l.find(dir.string()), std::string::npos) << l;
    if (had) setenv("HOME", old_home.c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(StoreTest, ASecondCopyReadsTheSavedProgressAndWritesNothing) {
    auto first = SqliteStore::open(dir, "room1");
    first->set("coinPoint", std::int64_t{70});
    ASSERT_TRUE(first->flush());
    EXPECT_FALSE(first->held_by_another_copy());
    auto second = SqliteStore::open(dir, "room1");
    EXPECT_TRUE(second->held_by_another_copy());
    EXPECT_FALSE(second->saves_kept());
    EXPECT_TRUE(logged("in use by another copy"));
    EXPECT_EQ(second->get("coinPoint"), StoreValue(std::int64_t{70}));
    // Each copy saves every key of its own memory: the second must not put its
    // stale balance over what the first copy saves meanwhile.
    first->set("coinPoint", std::int64_t{20});
    ASSERT_TRUE(first->flush());
    second->set("coinPoint", std::int64_t{70});
    EXPECT_FALSE(second->flush());
    EXPECT_TRUE(first->saves_kept());
    second.reset();
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "room1.sqlite.damaged"));
    // The lock goes with the copy that held it.
    auto next = SqliteStore::open(dir, "room1");
    EXPECT_FALSE(next->held_by_another_copy());
    EXPECT_EQ(next->get("coinPoint"), StoreValue(std::int64_t{20}));
}

TEST_F(StoreTest, AStoreLockedByAnotherProgramIsLeftAloneNotMovedAside) {
    {
        auto first = SqliteStore::open(dir, "room1");
        first->set("coinPoint", std::int64_t{70});
        ASSERT_TRUE(first->flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "room1.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    auto s = SqliteStore::open(dir, "room1");
    EXPECT_TRUE(s->moved_aside().empty());
    EXPECT_FALSE(s->saves_kept());
    EXPECT_TRUE(logged("left as it is"));
    s->set("coinPoint", std::int64_t{10});
    EXPECT_FALSE(s->flush());
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "room1.sqlite.damaged"));
    auto disk = SqliteStore::open(dir, "room1");
    EXPECT_EQ(disk->get("coinPoint"), StoreValue(std::int64_t{70}));
}

TEST_F(StoreTest, ProgressThatAppearsAfterTheStartIsNotWrittenOver) {
    // At the start the save folder cannot be made (storage not there yet)...
    auto blocker = dir / "media";
    { std::ofstream(blocker) << "not a folder"; }
    auto saves = blocker / "saves";
    auto s = SqliteStore::open(saves, "room1");
    EXPECT_FALSE(s->get("coinPoint"));  // so the run starts from the defaults
    // ...then it arrives, holding the player's earlier progress.
    std::filesystem::remove(blocker);
    {
        auto earlier = SqliteStore::open(saves, "room1");
        earlier->set("coinPoint", std::int64_t{500});
        earlier->set("levelopen_16", true);
        ASSERT_TRUE(earlier->flush());
    }
    s->set("coinPoint", std::int64_t{10});
    s->set("levelopen_16", false);
    EXPECT_FALSE(s->flush());
    EXPECT_FALSE(s->flush());  // also not at a later save
    EXPECT_TRUE(logged("did not start from"));
    auto disk = SqliteStore::open(saves, "room1");
    EXPECT_EQ(disk->get("coinPoint"), StoreValue(std::int64_t{500}));
    EXPECT_EQ(disk->get("levelopen_16"), StoreValue(true));
}

// A new player's store is made by its first save, file, table and rows in
// one transaction. Before that there is no file, which a second copy and the
// next start read as no progress; a first save that fails leaves no file
// either (an empty one would read as damage), and the next save makes it.
TEST_F(StoreTest, ANewStoreIsMadeByItsFirstSave) {
    const auto file = dir / "room1.sqlite";
    for (int failing_first_saves : {0, 1, 2}) {
        std::filesystem::remove(file);
        log.clear();
        auto s = SqliteStore::open(dir, "room1");
        EXPECT_TRUE(s->saves_kept());
        EXPECT_FALSE(std::filesystem::exists(file));
        {
            auto second = SqliteStore::open(dir, "room1");
            EXPECT_TRUE(second->held_by_another_copy());
            EXPECT_TRUE(second->keys().empty());
        }
        s->set("coinPoint", std::int64_t{70});
        s->set("levelopen_16", true);
        for (int n = 0; n < failing_first_saves; ++n) {
            s->fail_row_of_next_flush(2);
            EXPECT_FALSE(s->flush()) << failing_first_saves;
            EXPECT_FALSE(std::filesystem::exists(file)) << failing_first_saves;
            EXPECT_FALSE(s->saves_kept()) << failing_first_saves;
        }
        ASSERT_TRUE(s->flush()) << failing_first_saves;
        EXPECT_TRUE(s->saves_kept());
        EXPECT_EQ(logged("works again"), failing_first_saves > 0);
        s->set("coinPoint", std::int64_t{20});
        ASSERT_TRUE(s->flush());
        s.reset();
        auto again = SqliteStore::open(dir, "room1");
        EXPECT_EQ(again->get("coinPoint"), StoreValue(std::int64_t{20})) << failing_first_saves;
        EXPECT_EQ(again->get("levelopen_16"), StoreValue(true)) << failing_first_saves;
        EXPECT_FALSE(logged("damaged")) << failing_first_saves;
        EXPECT_FALSE(logged("opened at last")) << failing_first_saves;
    }
}

// A database without the store's table (emptied by hand, say) is no damage:
// the open makes the table, and it stays made for the saves.
TEST_F(StoreTest, ADatabaseWithoutTheTableGetsItAtTheOpen) {
    raw("CREATE TABLE other (x);");
    {
        auto s = SqliteStore::open(dir, "room1");
        EXPECT_TRUE(s->moved_aside().empty());
        EXPECT_TRUE(s->saves_kept());
        s->set("coinPoint", std::int64_t{5});
        ASSERT_TRUE(s->flush());
    }
    auto again = SqliteStore::open(dir, "room1");
    EXPECT_EQ(again->get("coinPoint"), StoreValue(std::int64_t{5}));
    EXPECT_FALSE(logged("damaged"));
    EXPECT_FALSE(logged("cannot"));
}

// A hostile store must not cost seconds and gigabytes at every start: what
// is over a cap is left out with a log line, and the player's progress
// beside it is read.
TEST_F(StoreTest, OversizedValuesAndStoresAreCutWithALogLineAndTheRestIsRead) {
    auto repeat = [](const std::string& s, std::size_t n) {
        std::string out;
        out.reserve(s.size() * n);
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(sqlite3*)> plant;
        const char* logged;
    };
    auto insert = [](sqlite3* db, const std::string& key, const std::string& kind, const std::string& text) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?1, ?2, ?3);", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    };
    const Case cases[] = {
        {"a hint table of three million entries",
         [&](sqlite3* db) { insert(db, "hintarr", "text", "[\"\",[\"\"" + repeat(",1", 3'000'000) + "]]"); },
         "over 1048576 bytes"},
        {"a hint table under the size cap with too many entries",
         [&](sqlite3* db) { insert(db, "hintarr", "text", "[\"\",[\"\"" + repeat(",1", 100'000) + "]]"); },
         "more than 31000 entries"},
        {"the same as lines",
         [&](sqlite3* db) { insert(db, "hintarr", "text", "- ''\n- - ''\n" + repeat("  - 1\n", 40'000)); },
         "more than 31000 entries"},
        {"a key of two megabytes",
         [&](sqlite3* db) { insert(db, std::string(2 << 20, 'k'), "int", "1"); },
         "over 1048576 bytes"},
        {"twenty thousand more values",
         [&](sqlite3* db) {
             for (int i = 0; i < 20'000; ++i) insert(db, "~extra-" + std::to_string(i), "text", "x");
         },
         "holds more than 10000 values"},
        {"twenty values of a megabyte each",
         [&](sqlite3* db) {
             for (int i = 0; i < 20; ++i) insert(db, "~large-" + std::to_string(i), "text", std::string((1 << 20) - 64, 'v'));
         },
         "holds more than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "room1.sqlite");
        log.clear();
        {
            auto s = SqliteStore::open(dir, "room1");
            s->set("coinPoint", std::int64_t{70});
            s->set("levelopen_16", true);
            s->set("hintarr", std::string("[\"\",[\"\",1]]"));
            ASSERT_TRUE(s->flush());
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "room1.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        c.plant(db);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto s = SqliteStore::open(dir, "room1");
        Progress p;
        p.read(*s);
        EXPECT_TRUE(logged(c.logged)) << c.what;
        EXPECT_TRUE(s->moved_aside().empty()) << c.what;
        EXPECT_EQ(p.coinPoint, 70) << c.what;
        EXPECT_TRUE(p.levelopen[16]) << c.what;
        for (const auto& l : log) EXPECT_LT(l.size(), 400u) << c.what;
        // Saves still go through, and what was left out stays in the file as it was.
        s->set("coinPoint", std::int64_t{20});
        EXPECT_TRUE(s->flush()) << c.what;
    }
}

// Progress that arrives behind a new store's back before its first save
// (storage mounted late) is checked as at a start and not written over.
TEST_F(StoreTest, ProgressThatAppearsBeforeANewStoresFirstSaveIsNotWrittenOver) {
    auto s = SqliteStore::open(dir, "room1");
    raw("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO kv VALUES ('coinPoint','int',500);");
    s->set("coinPoint", std::int64_t{10});
    EXPECT_FALSE(s->flush());
    EXPECT_TRUE(logged("did not start from"));
    s.reset();
    auto disk = SqliteStore::open(dir, "room1");
    EXPECT_EQ(disk->get("coinPoint"), StoreValue(std::int64_t{500}));
}

TEST_F(StoreTest, AWriteFailingInsideAFlushLeavesTheOldStateAndIsRetried) {
    auto s = SqliteStore::open(dir, "room1");
    s->set("coinPoint", std::int64_t{50});
    s->set("levelopen_16", false);
    ASSERT_TRUE(s->flush());
    s->set("coinPoint", std::int64_t{0});
    s->set("levelopen_16", true);
    s->fail_row_of_next_flush(2);  // the first row went in before the failure
    EXPECT_FALSE(s->flush());
    s->fail_row_of_next_flush(2);
    EXPECT_FALSE(s->flush());  // the same failure again is not logged again
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("kept for the next save") != std::string::npos; }),
              1);
    {
        auto other = SqliteStore::open(dir, "room1");
        EXPECT_EQ(other->get("coinPoint"), StoreValue(std::int64_t{50}));
        EXPECT_EQ(other->get("levelopen_16"), StoreValue(false));
    }
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(logged("works again"));
    auto other = SqliteStore::open(dir, "room1");
    EXPECT_EQ(other->get("coinPoint"), StoreValue(std::int64_t{0}));
    EXPECT_EQ(other->get("levelopen_16"), StoreValue(true));
}

// Saves write only what differs from the file: nothing at all when nothing
// changed, and a value set back to its saved one after a failed save is
// still what the file holds.
TEST_F(StoreTest, ASaveWritesWhatChangedAndNothingWhenNothingDid) {
    auto bytes = [this] {
        std::ifstream in(dir / "room1.sqlite", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto s = SqliteStore::open(dir, "room1");
    s->set("coinPoint", std::int64_t{50});
    s->set("levelopen_16", false);
    ASSERT_TRUE(s->flush());
    const std::string before = bytes();
    s->set("coinPoint", std::int64_t{50});
    s->set("levelopen_16", false);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(bytes(), before);  // no transaction at all
    s->set("coinPoint", std::int64_t{40});  // changed, then set back before the save
    EXPECT_EQ(s->get("coinPoint"), StoreValue(std::int64_t{40}));
    s->set("coinPoint", std::int64_t{50});
    EXPECT_EQ(s->get("coinPoint"), StoreValue(std::int64_t{50}));
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(bytes(), before);
    s->set("coinPoint", std::int64_t{40});
    s->fail_row_of_next_flush(1);
    EXPECT_FALSE(s->flush());
    s->set("coinPoint", std::int64_t{50});
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(s->saves_kept());
    s->set("coinPoint", std::int64_t{30});
    s->set("levelopen_16", false);
    ASSERT_TRUE(s->flush());
    auto other = SqliteStore::open(dir, "room1");
    EXPECT_EQ(other->get("coinPoint"), StoreValue(std::int64_t{30}));
    EXPECT_EQ(other->get("levelopen_16"), StoreValue(false));
}

// --- two copies, failed saves, the balance cap, on the running app ---

TEST(TwoCopies, OnlyTheFirstSavesAndTheSecondSaysSoOnScreen) {
    Rig a;
    a.seed("coinPoint", std::int64_t{200});
    a.start();
    Rig b;  // a second window on the same store
    b.store.reset();
    b.dir = a.dir;
    b.store = SqliteStore::open(b.dir, "room1");
    b.start();
    EXPECT_EQ(b.coins(), 200);  // it shows the progress saved so far
    EXPECT_TRUE(b.logged("in use by another copy"));
    b.to_main_page();
    EXPECT_TRUE(b.find("savenotice")->visible);  // from the first screen on
    b.tap("play_btnm");
    b.wait(10);
    ASSERT_TRUE(b.find("savenotice")->visible);
    EXPECT_EQ(b.text("savenotice.text") + " " + b.text("savenotice.text2"), "The game is open twice: this copy does not save");
    a.to_level_select();
    EXPECT_FALSE(a.find("savenotice")->visible);
    // Each buys a level; before, the second copy's save put its own balance
    // and levels over the first's purchase.
    a.enter(17);
    b.enter(16);
    EXPECT_EQ(b.main->screen(), "level");  // not sold: it would not be kept
    b.enter(3);
    EXPECT_EQ(b.main->screen(), "game");  // the second copy still plays
    b.stop();
    b.store.reset();
    a.stop();
    a.store.reset();
    auto disk = SqliteStore::open(a.dir, "room1");
    EXPECT_EQ(disk->get("coinPoint"), StoreValue(std::int64_t{150}));
    EXPECT_EQ(disk->get("levelopen_17"), StoreValue(true));
    EXPECT_EQ(disk->get("levelopen_16"), StoreValue(false));
}

// A copy that does not save sells nothing and pays nothing: what it sold
// would be gone at the next start, and the coins it took with it.
TEST(TwoCopies, TheCopyThatDoesNotSaveSellsAndPaysNothing) {
    Rig a;
    a.seed("coinPoint", std::int64_t{200});
    a.start();
    Rig b;
    b.svc.fill = true;
    b.svc.day = 5;  // today's spin not taken
    b.store.reset();
    b.dir = a.dir;
    b.store = SqliteStore::open(b.dir, "room1");
    b.start();
    b.to_level_select();
    b.enter(16);
    EXPECT_EQ(b.main->screen(), "level");
    b.tap("earn_bt");
    b.tap("purchasepanel.mc1");
    EXPECT_FALSE(b.find("spinPanel")->visible);
    b.tap("purchasepanel.close_bt");
    b.tap("rewardmc.reward_btn");
    b.tap("reward_coin.reward_yes");
    b.wait(10);
    ASSERT_TRUE(b.find("savenotice"));
    EXPECT_TRUE(b.find("savenotice")->visible);
    b.enter(1);  // an open level still plays
    ASSERT_TRUE(b.main->level_main());
    b.tap("walkBtn");
    if (b.find("walkpanel")->visible) b.tap("walkpanel.opt.btnok");
    b.level_goto("p1");
    b.tap("optionbt.hint_mc");
    if (b.find("hintbox")->visible) b.tap("hintbox.opt.btnok");
    EXPECT_EQ(b.coins(), 200);
    EXPECT_FALSE(b.main->progress().levelopen[16]);
    EXPECT_FALSE(b.main->progress().Walkthrough[1]);
    EXPECT_FALSE(b.main->progress().hintarr.paid(1, 1));
    EXPECT_EQ(b.main->progress().giftDay, 1);
    for (const char* what : {"level 16", "the daily spin", "the rewarded video", "the walkthrough video", "a hint"})
        EXPECT_TRUE(b.logged(std::string("shop: ") + what + " refused: this copy of the game does not save")) << what;
}

TEST(FailedSaves, TellThePlayerOnceUntilASaveGoesThroughAgain) {
    Rig r;
    r.svc.fill = true;
    r.start();
    r.to_level_select();
    EXPECT_FALSE(r.find("savenotice")->visible);
    // Each video earns coins, so each save has the new balance to write.
    auto close_offers = [&r](int fail_row) {
        r.tap("rewardmc.reward_btn");
        r.store->fail_row_of_next_flush(fail_row);
        r.tap("reward_coin.reward_yes");
        r.wait(10);
    };
    auto told = [&r] { return std::count_if(r.log.begin(), r.log.end(), [](const std::string& l) {
                           return l.find("not being kept; the player is told") != std::string::npos;
                       }); };
    close_offers(1);
    ASSERT_TRUE(r.find("savenotice")->visible);
    EXPECT_EQ(r.text("savenotice.text") + " " + r.text("savenotice.text2"), "Progress cannot be saved right now: it is not kept");
    close_offers(1);
    close_offers(1);
    EXPECT_EQ(told(), 1);
    // The notice is a line along the bottom: it takes no taps and covers no control.
    EXPECT_FALSE(r.find("savenotice")->mouse_enabled);
    auto notice = r.find("savenotice")->stage_bounds();
    for (const char* control : {"earn_bt", "rewardmc.reward_btn", "nextlevel", "comm1.commonlevel1.S1",
                                "comm1.commonlevel1.S2", "totmc", "levelBg.title"})
        EXPECT_FALSE(notice.intersects(r.find(control)->stage_bounds())) << control;
    EXPECT_FALSE(notice.intersects(platform::banner_area(800)));
    r.tap("nextlevel");  // still reachable
    close_offers(0);
    EXPECT_FALSE(r.find("savenotice")->visible);
    EXPECT_TRUE(r.logged("being kept again"));
}

TEST(BalanceCap, EarningStopsAtTheCapAndAStoredBalanceOverItIsKept) {
    Rig r;
    r.svc.day = 5;
    r.seed("coinPoint", shell::kMaxCoins - 5);
    r.start();
    r.to_level_select();
    r.tap("earn_bt");
    r.tap("purchasepanel.mc1");
    r.tap("spinPanel.spinbt");
    r.wait(1000);
    EXPECT_EQ(r.coins(), shell::kMaxCoins);
    EXPECT_EQ(r.saved_int("coinPoint"), shell::kMaxCoins);
    // A balance saved over the cap by an earlier version reads as the cap,
    // not as a new player's ten coins.
    platform::MemoryStore m;
    m.set("coinPoint", shell::kMaxCoins + 5);
    m.flush();
    Progress p;
    p.read(m);
    EXPECT_EQ(p.coinPoint, shell::kMaxCoins);
}

// --- reading progress ---

TEST(ProgressRead, AFreshStoreGivesTheDefaults) {
    platform::MemoryStore m;
    Progress p;
    p.read(m);
    EXPECT_EQ(p.coinPoint, 10);
    EXPECT_EQ(p.giftDay, 1);
    EXPECT_FALSE(p.rating_check);
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(p.levelopen[n], n <= 15 || n == 21) << n;
        EXPECT_FALSE(p.Walkthrough[n]);
        EXPECT_FALSE(p.levelCompletedPoints[n]);
        for (int f = 1; f < 5; ++f) EXPECT_FALSE(p.hintarr.paid(n, f));
    }
}

TEST(ProgressRead, BadKeysKeepTheirDefaultsAndGoodOnesAreRead) {
    struct Case {
        const char* key;
        StoreValue value;
    };
    const Case bad[] = {
        {"coinPoint", std::string("lots")},    {"coinPoint", std::int64_t{-5}},
        {"coinPoint", true},                    {"giftDay", std::int64_t{0}},
        {"giftDay", std::int64_t{32}},          {"giftDay", 3.0},
        {"rating_check", std::int64_t{1}},      {"levelopen_16", std::string("yes")},
        {"Walkthrough_3", std::int64_t{1}},     {"hintarr", std::int64_t{7}},
        {"hintarr", std::string("{not: a list}")}, {"levelopen_2", std::vector<std::int64_t>{1}},
    };
    for (const auto& c : bad) {
        platform::MemoryStore m;
        m.set(c.key, c.value);
        m.set("levelCompletedPoints_4", true);  // a good neighbour is still read
        m.flush();
        std::vector<std::string> lines;
        auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& s) { lines.push_back(s); });
        Progress p;
        p.read(m);
        platform::set_log_sink(old);
        Progress d;
        EXPECT_EQ(p.coinPoint, d.coinPoint) << c.key;
        EXPECT_EQ(p.giftDay, d.giftDay) << c.key;
        EXPECT_EQ(p.rating_check, d.rating_check) << c.key;
        EXPECT_EQ(p.levelopen, d.levelopen) << c.key;
        EXPECT_EQ(p.Walkthrough, d.Walkthrough) << c.key;
        EXPECT_EQ(p.hintarr, d.hintarr) << c.key;
        EXPECT_TRUE(p.levelCompletedPoints[4]) << c.key;
        ASSERT_EQ(lines.size(), 1u) << c.key;
        EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
    }
}

TEST(ProgressRead, StoredZeroAndFalseReplaceTheDefaults) {
    platform::MemoryStore m;
    m.set("coinPoint", std::int64_t{0});
    m.set("levelopen_1", false);
    m.set("levelopen_21", false);
    m.flush();
    Progress p;
    p.read(m);
    EXPECT_EQ(p.coinPoint, 0);
    EXPECT_FALSE(p.levelopen[1]);
    EXPECT_FALSE(p.levelopen[21]);
}

TEST(ProgressRead, AShortOrOddHintTableKeepsWhatReads) {
    platform::MemoryStore m;
    // Only levels 1 and 2, and an entry that is not 1.
    m.set("hintarr", std::string(R"(["", ["", 1, null, 1], ["", "x", 1]])"));
    m.flush();
    std::vector<std::string> lines;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& s) { lines.push_back(s); });
    Progress p;
    p.read(m);
    platform::set_log_sink(old);
    EXPECT_TRUE(p.hintarr.paid(1, 1));
    EXPECT_FALSE(p.hintarr.paid(1, 2));
    EXPECT_TRUE(p.hintarr.paid(1, 3));
    EXPECT_FALSE(p.hintarr.paid(2, 1));
    EXPECT_TRUE(p.hintarr.paid(2, 2));
    EXPECT_FALSE(p.hintarr.paid(30, 1));  // no crash past the short end
    EXPECT_FALSE(lines.empty());
}

TEST(ProgressRead, HintTableWithGapsSurvivesARoundTrip) {
    shell::HintTable t;
    t.set_paid(8, 3);
    t.set_paid(30, 1);
    shell::HintTable back;
    std::string problem;
    ASSERT_TRUE(back.decode(t.encode(), problem));
    EXPECT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(back, t);
    EXPECT_FALSE(back.paid(8, 1));
    EXPECT_FALSE(back.paid(8, 2));
}

TEST(ProgressSaves, EachSaveWritesExactlyItsKeys) {
    platform::MemoryStore m;
    Progress p;
    p.write_balance(m);
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"coinPoint", "mycoinvar", "rating_check"}));
    platform::MemoryStore m2;
    p.write_progress(m2);
    auto keys = m2.keys();
    EXPECT_EQ(keys.size(), 2u + 90u + 4u);  // hintarr, giftDay, three flags per level, four tile flags
    for (const char* k : {"hintarr", "giftDay", "Walkthrough_30", "levelCompletedPoints_1", "levelopen_17",
                          "isFacebookAvaiable", "isFacebookAvaiable1", "isTwitterAvaiable", "commanShare"})
        EXPECT_TRUE(std::count(keys.begin(), keys.end(), k)) << k;
    EXPECT_FALSE(std::count(keys.begin(), keys.end(), "coinPoint"));
}

// A save that sets only what changed since the last one must leave the store
// as a save of every key would, through failed saves and values set back to
// what the file holds (which the SQLite store drops instead of writing).
class ChangedKeys : public TempDir {
protected:
    template <typename Store, typename Fail, typename Flushed>
    void run(Store& every, Store& changed, Fail fail_next, Flushed flushed) {
        const std::vector<std::pair<const char*, std::function<void(Progress&)>>> steps = {
            {"nothing changed", [](Progress&) {}},
            {"coins earned", [](Progress& p) { p.earn(40); }},
            {"a level bought", [](Progress& p) { p.coinPoint -= 50; p.levelopen[17] = true; }},
            {"a hint paid", [](Progress& p) { p.hintarr.set_paid(3, 2); }},
            {"a level completed, not saved", [](Progress& p) { p.levelCompletedPoints[3] = p.Walkthrough[3] = true; }},
            {"set back, not saved", [](Progress& p) { p.levelopen[17] = false; p.giftDay = 9; }},
            {"saves work again", [](Progress& p) { p.lastFbShare = StoreValue(std::int64_t{4}); p.commanShare = true; }},
            {"set back to the file's value", [](Progress& p) { p.giftDay = 1; p.rating_check = true; }},
        };
        Progress p;
        std::optional<Progress> written;
        for (const auto& [what, step] : steps) {
            step(p);
            bool fail = std::string(what).find("not saved") != std::string::npos;
            p.write_balance(every);
            p.write_progress(every);
            p.write_balance(changed, written ? &*written : nullptr);
            p.write_progress(changed, written ? &*written : nullptr);
            written = p;
            fail_next(every, fail);
            fail_next(changed, fail);
            EXPECT_EQ(every.flush(), !fail) << what;
            EXPECT_EQ(changed.flush(), !fail) << what;
            EXPECT_EQ(every.keys(), changed.keys()) << what;
            for (const auto& k : every.keys()) {
                EXPECT_EQ(every.get(k), changed.get(k)) << what << ": " << k;
                EXPECT_EQ(flushed(every, k), flushed(changed, k)) << what << ": " << k;
            }
        }
    }
};

TEST_F(ChangedKeys, InMemory) {
    platform::MemoryStore every, changed;
    run(
        every, changed, [](platform::MemoryStore& s, bool fail) { s.fail_flushes = fail; },
        [](const platform::MemoryStore& s, const std::string& k) {
            auto it = s.flushed().find(k);
            return it == s.flushed().end() ? std::optional<StoreValue>() : it->second;
        });
}

TEST_F(ChangedKeys, InTheSqliteStore) {
    auto every = SqliteStore::open(dir / "every", "room1");
    auto changed = SqliteStore::open(dir / "changed", "room1");
    run(
        *every, *changed,
        [](SqliteStore& s, bool fail) {
            if (fail) s.fail_row_of_next_flush(1);
        },
        [](const SqliteStore& s, const std::string& k) { return s.flushed(k); });
}

TEST(ProgressSaves, DayStampsGoBackExactlyAsTheyCame) {
    platform::MemoryStore m;
    m.set("lastFbShare", std::int64_t{12});
    m.set("lastTwShare", std::string("odd"));
    m.flush();
    Progress p;
    p.read(m);
    platform::MemoryStore out;
    p.write_progress(out);
    out.flush();
    EXPECT_EQ(out.get("lastFbShare"), StoreValue(std::int64_t{12}));
    EXPECT_EQ(out.get("lastTwShare"), StoreValue(std::string("odd")));
    EXPECT_FALSE(out.get("lastFbInvite"));  // no value stays no value
    EXPECT_FALSE(out.get("lastcommanShare"));
}

// --- settings ---

TEST(Settings, TheShippedFileFillsEveryValue) {
    auto s = shell::load_settings(std::filesystem::path(ESCAPE_DATA_DIR) / "settings.data", {});
    EXPECT_FALSE(s.banner_unit.empty());
    EXPECT_FALSE(s.interstitial_unit.empty());
    EXPECT_FALSE(s.rewarded_unit.empty());
    EXPECT_FALSE(s.rating_app_id.empty());
    EXPECT_FALSE(s.developer_page.empty());
    EXPECT_FALSE(s.store_page.empty());
    EXPECT_FALSE(s.reachability_address.empty());
    for (const auto& p : s.product_pages) EXPECT_FALSE(p.empty());
    for (int n = 1; n <= 30; ++n) EXPECT_FALSE(s.walkthroughs[n].empty()) << n;
    EXPECT_NE(s.product_pages[0], s.product_pages[1]);
    EXPECT_NE(s.developer_page, s.product_pages[0]);
}

TEST(Settings, AddressesMustBeWebAddressesAndMissingValuesSwitchOff) {
    struct Case {
        const char* value;
        bool kept;
    };
    const Case cases[] = {
        {"https://a.example/x", true}, {"http://a.example", true},  {"ftp://a.example", false},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"https://", false},
        {"https://a b.example", false}, {"-n https://x", false},     {"", false},
    };
    for (const auto& c : cases) {
        shell::Settings s;
        shell::apply_settings_text(s, std::string("store: {developer_page: \"") + c.value + "\"}\n", "t");
        std::vector<std::string> lines;
        auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { lines.push_back(m); });
        shell::validate_settings(s);
        platform::set_log_sink(old);
        EXPECT_EQ(!s.developer_page.empty(), c.kept) << c.value;
        auto hits = std::count_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("developer page") != std::string::npos; });
        EXPECT_EQ(hits, c.kept ? 0 : 1) << c.value;
    }
}

TEST(Settings, TheSaveFolderIsAnAbsolutePathOrUnderTheHomeFolder) {
    const char* had = std::getenv("HOME");
    std::string old_home = had ? had : "";
    setenv("HOME", "/home/player", 1);
    struct Case {
        const char* value;
        const char* folder;  // "" = the default folder
    };
    const Case cases[] = {
        {"/srv/saves", "/srv/saves"},
        {"~/games/escape", "/home/player/games/escape"},
        {"~", "/home/player"},
        {"saves", ""},           // would follow wherever the game was started from
        {"~other/saves", ""},    // another account's home is not looked up
        {"", ""},
    };
    for (const auto& c : cases) {
        shell::Settings s;
        shell::apply_settings_text(s, std::string("save_folder: \"") + c.value + "\"\n", "t");
        shell::validate_settings(s);
        EXPECT_EQ(s.save_folder, c.folder) << c.value;
    }
    if (had) setenv("HOME", old_home.c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(StoreTest, AUserFileWinsKeyByKeyAndMayEmptyTheReachabilityAddress) {
    auto user = dir / "user.yaml";
    { std::ofstream(user) << "reachability_address: \"\"\nwalkthroughs: {3: \"https://mine.example/3\"}\n"; }
    auto s = shell::load_settings(std::filesystem::path(ESCAPE_DATA_DIR) / "settings.data", user);
    EXPECT_TRUE(s.reachability_address.empty());
    EXPECT_EQ(s.walkthroughs[3], "https://mine.example/3");
    EXPECT_FALSE(s.walkthroughs[4].empty());  // the rest from the shipped file
    EXPECT_FALSE(s.banner_unit.empty());
    // A broken user file is reported with its line and ignored whole; a
    // value of the wrong shape is reported and only it is ignored.
    struct Broken {
        const char* text;
        const char* line;
        bool ignored_whole;
    };
    for (Broken b : {Broken{"rating_app_id: x\nstore: a: b\nproducts: []\n", "user.yaml:2", true},
                     Broken{"reachability_address: \"\"\nrating_app_id: x\nreachability_address: \"\"\n", "user.yaml:3", true},
                     Broken{"rating_app_id: x\nreachability_address: [a, b]\n", "user.yaml:2", false}}) {
        log.clear();
        { std::ofstream(user) << b.text; }
        auto t = shell::load_settings(std::filesystem::path(ESCAPE_DATA_DIR) / "settings.data", user);
        EXPECT_FALSE(t.reachability_address.empty()) << b.text;
        EXPECT_EQ(t.rating_app_id == "x", !b.ignored_whole) << b.text;
        EXPECT_TRUE(logged(b.line)) << b.text << ::testing::PrintToString(log);
    }
    // A user file that cannot even be looked at (a name too long, a folder
    // that may not be searched) is skipped like a missing one.
    auto unreachable = dir / std::string(300, 'x') / "settings.yaml";
    shell::Settings u;
    EXPECT_NO_THROW(u = shell::load_settings(std::filesystem::path(ESCAPE_DATA_DIR) / "settings.data",
                                             unreachable));
    EXPECT_FALSE(u.reachability_address.empty());
}

}  // namespace
}  // namespace shell_test
