// Benchmarks of the whole app:
//   cold_start/headless       from nothing to the main page on the virtual clock
//                             (a returning player's store; the splash's own
//                             length passes on the virtual clock, so it is left out)
//   cold_start/drawn@1920x1080
//                             the same, then the main page's first frame drawn
//                             at 1920 x 1080 with no picture read or painted before
//   cold_start/process        the same as a process of its own (escape-play)
//   peak_memory/window_1920x1080_levels_1-5
//                             the window app at 1920 x 1080 on a virtual X
//                             display playing levels 1-5 in a row, measured as
//                             the peak resident size of its process (MB)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/core/headless_host.h"
#include "bench/level_benches.h"
#ifdef ESCAPE_HAVE_RENDER
#include "app/render/picture_book.h"
#include "app/render/renderer.h"
#endif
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

// With `width` > 0 the main page's first frame is also drawn at that size,
// with no picture read or painted before, as the window shows it first.
void BM_ColdStart(benchmark::State& state, int width, int height) {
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
#ifdef ESCAPE_HAVE_RENDER
        if (width > 0) {
            state.PauseTiming();
            app::PictureBook::shared().clear();
            state.ResumeTiming();
            app::Renderer renderer(width, height);
            renderer.draw(host.stage());
        }
#endif
    }
    std::error_code ec;
    fs::remove_all(saves, ec);
}
BENCHMARK_CAPTURE(BM_ColdStart, headless, 0, 0)->Name("cold_start/headless")->Unit(benchmark::kMillisecond);
#ifdef ESCAPE_HAVE_RENDER
BENCHMARK_CAPTURE(BM_ColdStart, drawn, 1920, 1080)->Name("cold_start/drawn@1920x1080")->Unit(benchmark::kMillisecond);
#endif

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
// Levels 1-5 played in a row, as one script: their playthroughs one after the
// other, each level entered from the app's level select (a playthrough that
// opens its level movie on its own enters it so instead). Screenshots are left out.
std::string five_levels_script(std::string& error) {
    std::ostringstream out;
    for (int n = 1; n <= 5; ++n) {
        fs::path file = level_source_folder(n) / "playthrough.play";
        std::ifstream in(file);
        if (!in) {
            error = "no playthrough of level " + std::to_string(n);
            return "";
        }
        enum { first, bare_start, after_start, body } at = first;
        std::string line;
        while (std::getline(in, line)) {
            std::string t = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
            if (t.empty() || t[0] == '#') continue;
            if (at == first) at = t == "movie level.yaml" ? bare_start : body;
            if (at == bare_start) {
                // The title and how-to-play screens: `level N` passes them.
                if (t.rfind("tap nextbtn", 0) == 0) {
                    out << "app\nlevel " << n << "\n";
                    at = after_start;
                }
                continue;
            }
            if (at == after_start) {
                if (t.rfind("expect ", 0) == 0) continue;  // what the bare start expected
                at = body;
            }
            if (t.rfind("shot ", 0) == 0 || t == "expect label end") continue;
            out << t << "\n";
        }
    }
    return out.str();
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

// The window app at 1920 x 1080 on a virtual X display, showing every frame
// while it plays levels 1-5 in a row (escape --script): the peak resident
// size of its process.
void BM_PeakMemory(benchmark::State& state) {
    std::string error;
    const std::string text = five_levels_script(error);
    if (text.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!fs::exists("/usr/bin/Xvfb")) {
        state.SkipWithError("Xvfb is not installed (apt-get install xvfb)");
        return;
    }
    std::string display = ":" + std::to_string(90 + getpid() % 100);
    pid_t xvfb = spawn({"Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {}, true);
    std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::path dir = temp_folder("memory");
    fs::path script = dir / "levels-1-5.play";
    std::ofstream(script) << text;
    double mb = 0, anon_mb = 0;
    for (auto _ : state) {
        pid_t game = spawn({ESCAPE_WINDOW_APP, "--size", "1920x1080", "--script", script.string()},
                           {{"DISPLAY", display}, {"SDL_VIDEODRIVER", ""}, {"ESCAPE_HEADLESS", ""},
                            {"SDL_AUDIODRIVER", "dummy"}, {"CI", ""}, {"TMPDIR", dir.string()}},
                           true);
        int status = 0;
        rusage use{};
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        pid_t done = 0;
        while ((done = wait4(game, &status, WNOHANG, &use)) == 0 && std::chrono::steady_clock::now() < until) {
            anon_mb = std::max(anon_mb, rss_anon_mb(game));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (done == 0) {
            kill(game, SIGKILL);
            wait4(game, &status, 0, &use);
            state.SkipWithError("the window app did not finish levels 1-5 in 5 minutes");
            break;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the window app did not play levels 1-5 through (status " + std::to_string(status) +
                                 "; run the script in " + script.string() + " with escape-play to see why)").c_str());
            break;
        }
        mb = static_cast<double>(use.ru_maxrss) / 1024.0;  // kB
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["MB"] = mb;
    state.counters["anon_MB"] = anon_mb;  // the app's own memory, without mapped library files
}
// One run: the figure is a peak, not a time, and a run takes about a minute.
BENCHMARK(BM_PeakMemory)->Name("peak_memory/window_1920x1080_levels_1-5")->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace bench
