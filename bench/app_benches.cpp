// Benchmarks of the whole app:
//   cold_start/headless       from nothing to the main page on the virtual clock
//                             (a returning player's store; the splash's own
//                             length passes on the virtual clock, so it is left out)
//   cold_start/process        the same as a process of its own (escape-play)
//   peak_memory/window_app    the window app on a virtual X display with the
//                             largest level movie open, measured as the peak
//                             resident size of its process (MB)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/core/headless_host.h"
#include "engine/level_movie.h"
#include "shell/main_clip.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

fs::path temp_folder(const std::string& what) {
    std::string tmpl = (fs::temp_directory_path() / ("escape-bench-" + what + "-XXXXXX")).string();
    return mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
            bool quiet) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [k, v] : env) {
        if (v.empty()) unsetenv(k.c_str());
        else setenv(k.c_str(), v.c_str(), 1);
    }
    if (quiet) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void BM_ColdStart(benchmark::State& state) {
    fs::path saves = temp_folder("saves");
    {
        app::HeadlessHost first;  // a first run leaves the store a returning player has
        first.player().run_line("app \"" + saves.string() + "\"");
        first.scheduler().advance(10000);
    }
    for (auto _ : state) {
        app::HeadlessHost host;
        std::string e = host.player().run_line("app \"" + saves.string() + "\"");
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            break;
        }
        auto main = host.shell().main();
        for (std::int64_t waited = 0; main->screen() != "mainpage"; waited += host.scheduler().advance_frame())
            if (waited > 20000) {
                state.SkipWithError("the main page never showed");
                break;
            }
    }
    std::error_code ec;
    fs::remove_all(saves, ec);
}
BENCHMARK(BM_ColdStart)->Name("cold_start/headless")->Unit(benchmark::kMillisecond);

#ifdef ESCAPE_PLAY_APP
// The same as a process of its own: loading the program and its libraries,
// the start, the main page, and the exit.
void BM_ColdStartProcess(benchmark::State& state) {
    fs::path dir = temp_folder("process");
    fs::path script = dir / "to-main-page.play";
    std::ofstream(script) << "app \"" << (dir / "saves").string() << "\"\nwait 8000\nexpect screen mainpage\n";
    for (auto _ : state) {
        pid_t p = spawn({ESCAPE_PLAY_APP, script.string()}, {}, true);
        int status = 0;
        waitpid(p, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("escape-play did not reach the main page");
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_ColdStartProcess)->Name("cold_start/process")->Unit(benchmark::kMillisecond);
#endif

#ifdef ESCAPE_WINDOW_APP
// The largest level movie file: the most to hold in memory.
std::string largest_level() {
    std::string best;
    std::uintmax_t size = 0;
    for (int n = 1; n <= 30; ++n) {
        std::string f = engine::level_movie_path(ESCAPE_DATA_DIR, n);
        std::error_code ec;
        if (fs::exists(f, ec) && fs::file_size(f, ec) > size) {
            size = fs::file_size(f, ec);
            best = f;
        }
    }
    return best;
}

// The process's resident anonymous memory (heap, stacks, buffers) in MB.
double rss_anon_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kb = 0;
    while (in >> key) {
        if (key == "RssAnon:") {
            in >> kb;
            break;
        }
    }
    return kb / 1024.0;
}

void BM_PeakMemory(benchmark::State& state) {
    std::string level = largest_level();
    if (level.empty()) {
        state.SkipWithError("no level movie is built");
        return;
    }
    if (!fs::exists("/usr/bin/Xvfb")) {
        state.SkipWithError("Xvfb is not installed (apt-get install xvfb)");
        return;
    }
    std::string display = ":" + std::to_string(90 + getpid() % 100);
    pid_t xvfb = spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, true);
    std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::path saves = temp_folder("memory");
    double mb = 0, anon_mb = 0;
    for (auto _ : state) {
        pid_t game = spawn({ESCAPE_WINDOW_APP, "--level", level, "--data-dir", saves.string()},
                           {{"DISPLAY", display}, {"SDL_VIDEODRIVER", ""}, {"ESCAPE_HEADLESS", ""},
                            {"SDL_AUDIODRIVER", "dummy"}, {"CI", ""}},
                           true);
        std::this_thread::sleep_for(std::chrono::seconds(3));  // a hundred frames or so with the level shown
        anon_mb = rss_anon_mb(game);
        kill(game, SIGTERM);
        int status = 0;
        rusage use{};
        wait4(game, &status, 0, &use);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the window app did not run (status " + std::to_string(status) + ")").c_str());
            break;
        }
        mb = static_cast<double>(use.ru_maxrss) / 1024.0;  // kB
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::error_code ec;
    fs::remove_all(saves, ec);
    state.counters["MB"] = mb;
    state.counters["anon_MB"] = anon_mb;  // the app's own memory, without mapped library files
}
BENCHMARK(BM_PeakMemory)->Name("peak_memory/window_app")->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace bench
