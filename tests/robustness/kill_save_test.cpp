// Saves survive the app being killed at any moment: a child process buys
// levels and walkthrough videos through the app's own screens while the test
// kills it (SIGKILL), at random moments or just before a random one of its
// file operations; after every kill the store opens cleanly, every value
// reads, and the coins plus what they bought always add up to what the
// player had: a purchase is either wholly saved or not at all. A start that
// salvages a damaged store is killed just before each of its file steps in
// turn, and run on a full disk: the next start still has the progress.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "io_kill_switch.h"
#include "robust_rig.h"
#include "shell/main_clip.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

constexpr int kKills = 200;
// Each run starts the app afresh on the store the last one left and buys one thing.
constexpr int kPerRun = 1;
// Enough for every locked level and every walkthrough video, and no more.
constexpr std::int64_t kCoins = 14 * 50 + 30 * shell::kWalkthroughPrice;

// What the coins bought, by the progress that holds it.
std::int64_t spent(const shell::Progress& p) {
    std::int64_t s = 0;
    for (int n = 1; n <= shell::kLevels; ++n) {
        auto i = static_cast<std::size_t>(n);
        if (p.levelopen[i] && !shell::Progress::open_at_start(n)) s += shell::level_cost(n);
        if (p.Walkthrough[i] && !p.levelCompletedPoints[i]) s += shell::kWalkthroughPrice;
        for (int f = 1; f <= 60; ++f)
            if (p.hintarr.paid(n, f)) s += shell::kHintPrice;
    }
    return s;
}

void seed_store(const fs::path& saves) {
    std::error_code ec;
    fs::remove_all(saves, ec);
    auto store = shell::SqliteStore::open(saves, "room1");
    store->set("coinPoint", kCoins);
    ASSERT_TRUE(store->flush());
}

// The child: starts the app and buys what it can still afford, as a player
// would, until it has bought `limit` things (-1: no limit) or nothing is
// left; the first thing that goes wrong is written to `report`. Once the app
// has started it writes a byte to `ready`; kill_at_io > 0: from then on it
// kills itself just before that file operation.
[[noreturn]] void buy(const fs::path& data, const fs::path& saves, const fs::path& report, int limit, int ready,
                      long kill_at_io) {
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    install_io_kill_switch();
    auto fail = [&](const std::string& what) {
        std::ofstream(report) << what;
        _exit(3);
    };
    app::ShellHostOptions options;
    options.data_dir = data;
    app::HeadlessHost host(options);
    if (auto e = run(host, "app \"" + saves.string() + "\""); !e.empty()) fail(e);
    arm_io_kill_switch(kill_at_io);
    if (write(ready, "r", 1) != 1) fail("cannot signal the start");
    auto done = [&] {
        std::ofstream(report) << io_operations_seen();
        _exit(0);
    };
    for (int bought = 0;; ++bought) {
        if (bought == limit) done();
        const shell::Progress& p = host.shell().main()->progress();
        int level = 0;
        bool video = false;
        for (int n = 1; n <= shell::kLevels && !level; ++n)
            if (!p.levelopen[static_cast<std::size_t>(n)] && p.coinPoint >= shell::level_cost(n)) level = n;
        for (int n = 1; n <= shell::kLevels && !level; ++n)
            if (!p.Walkthrough[static_cast<std::size_t>(n)] && p.coinPoint >= shell::kWalkthroughPrice) {
                level = n;
                video = true;
            }
        if (!level) done();
        std::int64_t before = p.coinPoint;
        if (auto e = run(host, "level " + std::to_string(level)); !e.empty()) fail(e);
        if (video) {
            if (auto e = run(host, "tap walkBtn"); !e.empty()) fail(e);
            if (auto e = run(host, "tap walkpanel.opt.btnok"); !e.empty()) fail(e);
        }
        if (host.shell().main()->progress().coinPoint >= before)
            fail("buying " + std::string(video ? "the video of " : "") + "level " + std::to_string(level) +
                 " took no coins");
    }
}

struct Outcome {
    bool killed = false;
    bool finished = false;
    // Of a finished run, from the app's start to the end of its purchases:
    std::chrono::microseconds buying{0};
    long io_operations = 0;
    std::string error;
};

// The timed kill and the file operation count from the moment the app has
// started; kill_after < 0: no timed kill.
Outcome run_child(const fs::path& data, const fs::path& saves, const fs::path& report, int limit,
                  std::chrono::microseconds kill_after, long kill_at_io = 0) {
    std::error_code ec;
    fs::remove(report, ec);
    Outcome o;
    int ready[2];
    if (pipe(ready) != 0) {
        o.error = "pipe failed";
        return o;
    }
    std::fflush(nullptr);  // the child must not write out the parent's buffered output
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        buy(data, saves, report, limit, ready[1], kill_at_io);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        o.error = "fork failed";
        return o;
    }
    char byte = 0;
    bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    auto t0 = std::chrono::steady_clock::now();
    if (started && kill_after.count() >= 0) {
        std::this_thread::sleep_for(kill_after);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        o.killed = true;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        o.finished = true;
        o.buying = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        std::ifstream(report) >> o.io_operations;
    } else {
        std::ifstream in(report);
        std::getline(in, o.error, '\0');
        o.error = "the child failed (status " + std::to_string(status) + "): " + o.error;
    }
    return o;
}

// Opens the store as the next start would; "" when it is sound.
std::string check_store(const fs::path& saves, shell::Progress& p) {
    LogCatcher log;
    auto store = shell::SqliteStore::open(saves, "room1");
    if (!store->moved_aside().empty()) return "the store was damaged and moved aside";
    p = shell::Progress{};
    p.read(*store);
    if (!log.faults().empty()) return "reading the store logged: " + log.faults().front();
    if (p.coinPoint < 0) return "a negative balance";
    if (p.coinPoint + spent(p) != kCoins)
        return "coins " + std::to_string(p.coinPoint) + " and purchases worth " + std::to_string(spent(p)) +
               " do not add up to " + std::to_string(kCoins);
    return "";
}

enum class KillAt { random_moment, file_operation };

// Starts the app again and again on one store, each run buying one thing,
// and kills `kills` of the runs; checks the store after every run.
void kill_runs(KillAt how, int kills_wanted) {
    if (built_levels().empty()) GTEST_SKIP() << "no level movie is built";
    TempDir tmp("kill");
    fs::path data = make_data_dir(tmp.path());
    // A killed process leaves its writes in the page cache, so a memory-backed
    // folder shows the same states as a disk, without waiting for each sync.
    TempDir shm_saves("kill-saves", "/dev/shm");
    fs::path saves = (shm_saves.path().empty() ? tmp.path() : shm_saves.path()) / "saves";
    fs::path report = tmp.path() / "child-report.txt";
    std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("kill test seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    // Undisturbed runs buy everything; the first tells how long buying lasts
    // and how many file operations it makes.
    seed_store(saves);
    Outcome first = run_child(data, saves, report, kPerRun, std::chrono::microseconds(-1));
    ASSERT_TRUE(first.finished) << first.error;
    ASSERT_GT(first.io_operations, 0);
    shell::Progress p;
    ASSERT_EQ(check_store(saves, p), "");
    ASSERT_EQ(spent(p), 50 * kPerRun) << "a run buys levels first";
    Outcome rest = run_child(data, saves, report, -1, std::chrono::microseconds(-1));
    ASSERT_TRUE(rest.finished) << rest.error;
    ASSERT_EQ(check_store(saves, p), "");
    ASSERT_EQ(p.coinPoint, 0) << "the undisturbed runs did not buy everything";

    seed_store(saves);
    std::int64_t last_spent = 0;
    int kills = 0, mid_write = 0, epochs = 0, bought = 0;
    // How long a purchase run lasts follows the machine's load; the kill window
    // follows the runs that finished, so a busy machine still gets its kills.
    std::int64_t buying_us = first.buying.count();
    for (int attempt = 0; kills < kills_wanted && attempt < 10 * kills_wanted; ++attempt) {
        Outcome o;
        // Past the end too, so that about a third of the runs get their purchase saved.
        if (how == KillAt::random_moment) {
            std::uniform_int_distribution<std::int64_t> when(0, buying_us * 3 / 2);
            o = run_child(data, saves, report, kPerRun, std::chrono::microseconds(when(rng)));
        } else {
            std::uniform_int_distribution<long> op(1, first.io_operations * 3 / 2);
            o = run_child(data, saves, report, kPerRun, std::chrono::microseconds(-1), op(rng));
        }
        ASSERT_EQ(o.error, "") << "attempt " << attempt;
        // A journal left behind: the kill landed inside a write (counted, not required).
        std::error_code ec;
        if (o.killed && fs::exists(saves / "room1.sqlite-journal", ec) &&
            fs::file_size(saves / "room1.sqlite-journal", ec) > 0)
            ++mid_write;
        std::string bad = check_store(saves, p);
        ASSERT_EQ(bad, "") << "after attempt " << attempt << (o.killed ? " (killed)" : " (finished)");
        ASSERT_GE(spent(p), last_spent) << "a saved purchase was lost, attempt " << attempt;
        if (spent(p) > last_spent) ++bought;
        last_spent = spent(p);
        if (o.killed) ++kills;
        if (o.finished) buying_us = (3 * buying_us + o.buying.count()) / 4;
        if (p.coinPoint == 0) {  // everything bought: a new player
            ++epochs;
            seed_store(saves);
            last_spent = 0;
        }
    }
    EXPECT_EQ(kills, kills_wanted);
    std::printf("kill test: %d kills (%d inside a write), %d runs saved a purchase, everything bought %d times, "
                "%ld file operations a run, seed %u\n",
                kills, mid_write, bought, epochs, first.io_operations, seed);
}

TEST(KillDuringSaves, AtRandomMomentsEachKillLeavesTheStateBeforeOrAfterAPurchase) {
    kill_runs(KillAt::random_moment, kKills);
}

TEST(KillDuringSaves, AtEveryStepOfASaveEachKillLeavesTheStateBeforeOrAfterAPurchase) {
    kill_runs(KillAt::file_operation, kKills);
}

// --- salvaging a damaged store ---

struct Start {
    bool killed = false;
    bool finished = false;
    long steps = 0;  // file steps of a finished start
    std::string error;
};

// One start of the store on `saves` in a child: killed just before its
// kill_at-th file step (0: never), its writes limited to `file_limit` bytes.
Start start_store(const fs::path& saves, long kill_at, rlim_t file_limit) {
    Start out;
    int fds[2];
    if (pipe(fds) != 0) {
        out.error = "pipe failed";
        return out;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        platform::set_log_sink([](platform::LogLevel, const std::string&) {});
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails, as on a full disk
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = file_limit;
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
        install_io_kill_switch();
        arm_io_kill_switch(kill_at);
        { auto store = shell::SqliteStore::open(saves, "room1"); }
        long steps = io_operations_seen();
        if (write(fds[1], &steps, sizeof steps) != sizeof steps) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        out.error = "fork failed";
        return out;
    }
    if (read(fds[0], &out.steps, sizeof out.steps) != sizeof out.steps) out.steps = 0;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) out.killed = true;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) out.finished = true;
    else out.error = "the child failed (status " + std::to_string(status) + ")";
    return out;
}

// The next two starts, as the player makes them: "" when both find the
// damaged store's progress and the second has nothing left to mend.
std::string check_salvaged(const fs::path& saves) {
    for (int start = 1; start <= 2; ++start) {
        LogCatcher log;
        auto store = shell::SqliteStore::open(saves, "room1");
        shell::Progress p;
        p.read(*store);
        std::string at = start == 1 ? "the next start" : "the start after";
        if (p.coinPoint != 130 || !p.levelopen[16] || !p.hintarr.paid(4, 18)) return at + " lost the progress";
        if (start == 2 && !log.faults().empty()) return at + " logged: " + log.faults().front();
    }
    return "";
}

TEST(KillDuringSalvage, AtEveryFileStepAndOnAFullDiskTheDamagedStoresProgressSurvives) {
    TempDir tmp("salvage-kill");
    fs::path saves = tmp.path() / "saves";
    auto damaged = [&] {
        std::error_code ec;
        fs::remove_all(saves, ec);
        fs::create_directories(saves);
        fs::copy_file(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "stores" / "damaged-index-played.sqlite",
                      saves / "room1.sqlite");
    };
    damaged();
    Start whole = start_store(saves, 0, RLIM_INFINITY);
    ASSERT_TRUE(whole.finished) << whole.error;
    ASSERT_GT(whole.steps, 2);
    ASSERT_EQ(check_salvaged(saves), "");
    for (long step = 1; step <= whole.steps; ++step) {
        damaged();
        Start s = start_store(saves, step, RLIM_INFINITY);
        ASSERT_TRUE(s.killed) << "step " << step << ": " << s.error;
        ASSERT_EQ(check_salvaged(saves), "") << "killed before file step " << step << " of " << whole.steps;
    }
    // A full disk: writes fail from the first byte, or part-way through.
    for (rlim_t limit : {rlim_t{0}, rlim_t{1024}, rlim_t{4096}, rlim_t{8192}, rlim_t{12288}}) {
        damaged();
        Start s = start_store(saves, 0, limit);
        ASSERT_TRUE(s.finished) << "limit " << limit << ": " << s.error;
        ASSERT_EQ(check_salvaged(saves), "") << "writes limited to " << limit << " bytes";
    }
    std::printf("salvage kill test: killed before each of %ld file steps\n", whole.steps);
}

}  // namespace
}  // namespace robust
