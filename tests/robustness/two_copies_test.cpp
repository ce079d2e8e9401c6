// Two copies of the game on one save folder, as separate processes: only
// one keeps progress, whatever happens to the files beside the stores, and
// no purchase either copy showed as made is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "robust_rig.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

void seed(const fs::path& saves, std::int64_t coins) {
    auto store = shell::SqliteStore::open(saves, "room1");
    store->set("coinPoint", coins);
    ASSERT_TRUE(store->flush());
}

// What tidying the folder removes: lock files and every empty file.
void tidy(const fs::path& saves) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(saves, ec)) {
        if (e.path().extension() == ".lock" || (e.is_regular_file(ec) && e.file_size(ec) == 0)) fs::remove(e.path(), ec);
    }
}

// A second copy that buys level 17 and ends. Reports "bought", "refused"
// (with the notice on screen) or what went wrong.
std::string second_copy_buys(const fs::path& data, const fs::path& saves) {
    LogCatcher log;
    app::ShellHostOptions options;
    options.data_dir = data;
    app::HeadlessHost host(options);
    if (auto e = run(host, "app \"" + saves.string() + "\""); !e.empty()) return e;
    auto main = host.shell().main();
    std::int64_t before = main->progress().coinPoint;
    std::string e = run(host, "level 17");
    bool bought = e.empty() && main->progress().levelopen[17] && main->progress().coinPoint == before - 50;
    if (bought) return "bought";
    auto notice = host.player().resolve("savenotice");
    if (main->progress().levelopen[17] || main->progress().coinPoint != before) return "half bought: " + e;
    if (!notice || !notice->visible) return "refused without the notice: " + e;
    if (!log.has("this copy of the game does not save")) return "refused without a log line";
    return "refused";
}

TEST(TwoCopies, ALockFileDeletedWhileACopyRunsLosesNoPurchase) {
    if (built_levels().empty()) GTEST_SKIP() << "no level movie is built";
    TempDir tmp("two-copies");
    fs::path data = make_data_dir(tmp.path());
    fs::path saves = tmp.path() / "saves";
    seed(saves, 100);
    LogCatcher log;
    app::ShellHostOptions options;
    options.data_dir = data;
    app::HeadlessHost a(options);
    ASSERT_EQ(run(a, "app \"" + saves.string() + "\""), "");
    tidy(saves);
    std::string b = in_child([&] { return second_copy_buys(data, saves); });
    ASSERT_TRUE(b == "bought" || b == "refused") << b;
    // The first copy buys level 16 and ends.
    auto main = a.shell().main();
    std::string bought_a = run(a, "level 16");
    bool a_bought = bought_a.empty() && main->progress().levelopen[16];
    a.shell().stop();
    auto disk = shell::SqliteStore::open(saves, "room1");
    shell::Progress p;
    p.read(*disk);
    int kept = (p.levelopen[16] ? 1 : 0) + (p.levelopen[17] ? 1 : 0);
    EXPECT_EQ(p.coinPoint + 50 * kept, 100) << "coins " << p.coinPoint << ", levels kept " << kept;
    if (b == "bought") {
        EXPECT_TRUE(p.levelopen[17]) << "the second copy's purchase was lost";
    }
    if (a_bought) {
        EXPECT_TRUE(p.levelopen[16]) << "the first copy's purchase was lost";
    }
    EXPECT_TRUE(a_bought || b == "bought") << bought_a;
}

// Each copy of a pair starts at the same moment; each tells which of its two
// stores it may write.
struct Started {
    pid_t pid = -1;
    int report = -1;   // reads what the child holds
    int release = -1;  // closed to let the child end
};

Started start_copy(const fs::path& data, const fs::path& saves, const int go[2]) {
    int report[2], release[2];
    Started s;
    if (pipe(report) != 0 || pipe(release) != 0) return s;
    std::fflush(nullptr);
    s.pid = fork();
    if (s.pid == 0) {
        close(report[0]);
        close(release[1]);
        close(go[1]);
        LogCatcher log;
        char byte;
        if (read(go[0], &byte, 1) < 0) _exit(2);  // returns when the parent closes its end
        app::ShellHostOptions options;
        options.data_dir = data;
        {
            app::HeadlessHost host(options);
            if (!run(host, "app \"" + saves.string() + "\"").empty()) _exit(2);
            std::string held;
            for (const char* store : {"room1.sqlite ", "services.sqlite "})
                held += log.has(std::string(store) + "is in use by another copy") ? "-" : "+";
            if (write(report[1], held.data(), held.size()) != static_cast<ssize_t>(held.size())) _exit(2);
            // Held until both copies have told.
            if (read(release[0], &byte, 1) < 0) _exit(2);
        }
        _exit(0);
    }
    close(report[1]);
    close(release[0]);
    s.report = report[0];
    s.release = release[1];
    return s;
}

TEST(TwoCopies, StartedAtTheSameMomentOneHoldsBothStoresAndTheOtherNeither) {
    TempDir tmp("same-moment");
    fs::path data = make_data_dir(tmp.path());
    fs::path saves = tmp.path() / "saves";
    seed(saves, 100);
    int split = 0, both_held = 0;
    for (int pair = 0; pair < 100; ++pair) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        Started c[2] = {start_copy(data, saves, go), start_copy(data, saves, go)};
        close(go[0]);
        close(go[1]);  // both start now
        std::string held[2];
        for (int i = 0; i < 2; ++i) {
            char buf[2] = {};
            if (c[i].report >= 0 && read(c[i].report, buf, 2) == 2) held[i].assign(buf, 2);
            close(c[i].report);
        }
        for (auto& s : c) close(s.release);
        for (auto& s : c)
            if (s.pid > 0) waitpid(s.pid, nullptr, 0);
        ASSERT_EQ(held[0].size(), 2u) << "pair " << pair;
        ASSERT_EQ(held[1].size(), 2u) << "pair " << pair;
        for (const auto& h : held)
            if (h[0] != h[1]) ++split;
        if (held[0] == "++" && held[1] == "++") ++both_held;
    }
    EXPECT_EQ(split, 0) << "copies that held one store of the two";
    EXPECT_EQ(both_held, 0) << "pairs in which both copies held both stores";
}

// The lock takes nothing at a path a link could send elsewhere.
TEST(TwoCopies, NoLinkBesideTheStoresMakesAFileOutsideTheSaveFolder) {
    if (built_levels().empty()) GTEST_SKIP() << "no level movie is built";
    TempDir tmp("lock-link");
    fs::path data = make_data_dir(tmp.path());
    fs::path saves = tmp.path() / "saves";
    fs::path outside = tmp.path() / "outside";
    fs::create_directories(saves);
    fs::create_directories(outside);
    for (const char* name : {"room1.sqlite.lock", "services.sqlite.lock"})
        fs::create_symlink(outside / name, saves / name);
    LogCatcher log;
    app::ShellHostOptions options;
    options.data_dir = data;
    {
        app::HeadlessHost host(options);
        ASSERT_EQ(run(host, "app \"" + saves.string() + "\""), "");
        ASSERT_EQ(run(host, "level 3"), "");
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::exists(saves / "room1.sqlite"));  // the game saved as ever
    EXPECT_FALSE(log.has("in use by another copy"));
}

}  // namespace
}  // namespace robust
