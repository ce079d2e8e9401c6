// A save that the system refuses (the data folder read-only, the disk full)
// is logged, the game goes on, and once the fault is gone the next save
// writes everything, the refused purchase included. The faults are real ones
// made by the system, in a child process: a folder without write permission
// (as an unprivileged user when run as root, since root ignores it) and a
// file size limit that makes every write fail as on a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "robust_rig.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

constexpr uid_t kNobody = 65534;

struct Fault {
    const char* name;
    bool from_the_start;  // already there when the app starts
    std::function<bool(const fs::path& saves)> make;
    std::function<bool(const fs::path& saves)> lift;
};

bool set_mode(const fs::path& p, mode_t m) { return chmod(p.c_str(), m) == 0; }

bool limit_file_size(rlim_t size) {
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = size;
    return setrlimit(RLIMIT_FSIZE, &r) == 0;
}

const Fault kFaults[] = {
    {"read-only data folder", false, [](const fs::path& s) { return set_mode(s, 0555); },
     [](const fs::path& s) { return set_mode(s, 0755); }},
    {"read-only data folder from the start", true, [](const fs::path& s) { return set_mode(s, 0555); },
     [](const fs::path& s) { return set_mode(s, 0755); }},
    {"disk full", false, [](const fs::path&) { return limit_file_size(0); },
     [](const fs::path&) { return limit_file_size(RLIM_INFINITY); }},
};

// In the child: the app buys level 16 while the fault holds, goes on, and
// saves again once it is lifted. Returns what went wrong, "" when all held.
std::string buy_through_fault(const fs::path& data, const fs::path& saves, const Fault& fault) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the size limit fails instead of ending the process
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return "cannot drop to an unprivileged user";
    {
        std::error_code ec;
        fs::create_directories(saves, ec);
        auto store = shell::SqliteStore::open(saves, "room1");
        store->set("coinPoint", std::int64_t{60});
        if (!store->flush()) return "cannot seed the store";
        if (fault.from_the_start) {
            store.reset();
            fs::remove(saves / "room1.sqlite", ec);  // a player's first start, in a folder they cannot write
        }
    }
    LogCatcher log;
    app::ShellHostOptions options;
    options.data_dir = data;
    app::HeadlessHost host(options);
    if (fault.from_the_start && !fault.make(saves)) return "cannot make the fault";
    if (auto e = run(host, "app \"" + saves.string() + "\""); !e.empty()) return e;
    auto main = host.shell().main();
    std::int64_t coins = main->progress().coinPoint;
    if (!fault.from_the_start && !fault.make(saves)) return "cannot make the fault";
    log.clear();
    std::string bought = fault.from_the_start ? "3" : "16";
    if (auto e = run(host, "level " + bought); !e.empty()) return "the game did not go on: " + e;
    bool logged = false;
    for (const auto& l : log.faults())
        if (l.find("save:") != std::string::npos) logged = true;
    if (!logged) return "the refused save was not logged";
    if (main->screen() != "game" || !main->level_main()) return "the level is not shown after the refused save";
    if (!fault.from_the_start && main->progress().coinPoint != coins - 50) return "the purchase did not take its coins";
    // The player plays on and goes back to the level select, which saves.
    if (auto e = run(host, "level 1"); !e.empty()) return "the game did not go on: " + e;
    if (!fault.lift(saves)) return "cannot lift the fault";
    if (auto e = run(host, "tap optionbt.mc.Menu_bt"); !e.empty()) return e;
    if (auto e = run(host, "tap optionPanel.levelSelect"); !e.empty()) return e;
    if (auto e = run(host, "wait 100"); !e.empty()) return e;
    if (main->screen() != "level") return "not back on the level select";
    std::int64_t want_coins = main->progress().coinPoint;
    host.shell().stop();
    auto disk = shell::SqliteStore::open(saves, "room1");
    auto c = disk->get("coinPoint");
    if (!c || *c != platform::StoreValue(want_coins))
        return "the next save did not write the balance (" + std::to_string(want_coins) + ")";
    if (!fault.from_the_start && disk->get("levelopen_16") != platform::StoreValue(true))
        return "the next save did not write the level the coins bought";
    if (!disk->get("levelopen_21")) return "the next save did not write the progress keys";
    return "";
}

TEST(FailingWrites, AreLoggedTheGameGoesOnAndTheNextSaveWritesEverything) {
    if (built_levels().empty()) GTEST_SKIP() << "no level movie is built";
    for (const auto& fault : kFaults) {
        TempDir tmp("failing-write");
        fs::path data = make_data_dir(tmp.path());
        if (geteuid() == 0) {
            // The unprivileged child must read the data and write beside it, whatever the umask.
            ASSERT_EQ(chown(tmp.path().c_str(), kNobody, kNobody), 0);
            for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
                ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
        }
        fs::path saves = tmp.path() / "saves";
        EXPECT_EQ(in_child([&] { return buy_through_fault(data, saves, fault); }), "") << fault.name;
    }
}

}  // namespace
}  // namespace robust
