// Per-level benchmarks, one set for every level movie in the data folder:
//   level_load/level-N        read, check and build the title view
//   logical_frame/level-N:pK  one frame on the level's busiest view
//   drawn_frame/level-N:pK    the software renderer drawing that view at 800 x 480
//   playthrough/level-N       the level's whole script on the virtual clock (game_x:
//                             game time per wall-clock time)
// and, over the levels drawn with pictures:
//   first_entry/level-N@WxH   the level whose first room shows the most picture
//                             area entered cold: read, its first room built and
//                             drawn once, with no picture read or rasterised
//                             before (800 x 480 and 1920 x 1080)
//   drawn_frame/level-N:pK@1920x1080
//                             the view showing the most pictures, drawn at 1920 x 1080
#include "bench/level_benches.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "app/core/headless_host.h"
#include "engine/game_mc.h"
#include "engine/level_data.h"
#include "engine/level_movie.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"
#ifdef ESCAPE_HAVE_RENDER
#include "app/render/picture_book.h"
#include "app/render/renderer.h"
#endif

namespace bench {
namespace {

namespace fs = std::filesystem;

std::size_t count_shown(const platform::DisplayObject& o) {
    if (!o.visible) return 0;
    std::size_t n = 1;
    for (const auto& c : o.children()) n += count_shown(*c);
    return n;
}

// A level movie on a stage of its own, past its title and instructions.
struct Level {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    std::shared_ptr<engine::LevelMovie> movie;
    std::string error;

    explicit Level(const std::string& file) {
        scheduler.set_stage(stage.get());
        auto r = engine::load_level_movie(file, services);
        if (!r.ok()) {
            error = r.error;
            return;
        }
        movie = r.movie;
        stage->add_child(movie->root());
        scheduler.advance(100);
        movie->game()->goto_and_stop("init");
        scheduler.advance(1000);
    }
    ~Level() {
        if (movie) movie->unload();
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
    }
    // Shows a view and lets what starts by itself there settle.
    void show(const std::string& label) {
        movie->game()->goto_hub(label);
        scheduler.advance(2000);
    }
};

// The view with the most shown objects once it has settled.
std::string busiest_view(const std::string& file) {
    Level level(file);
    if (!level.movie) return "";
    std::string best;
    std::size_t most = 0;
    for (const auto& [label, room] : level.movie->data().rooms) {
        level.show(label);
        std::size_t n = count_shown(*level.stage);
        if (n > most) {
            most = n;
            best = label;
        }
    }
    return best;
}

void load_bench(benchmark::State& state, std::string file) {
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    for (auto _ : state) {
        auto r = engine::load_level_movie(file, services);
        if (!r.ok()) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        stage->add_child(r.movie->root());  // builds the first view
        state.PauseTiming();
        r.movie->unload();
        r.movie.reset();
        state.ResumeTiming();
    }
    scheduler.set_stage(nullptr);
}

void frame_bench(benchmark::State& state, std::string file, std::string view) {
    Level level(file);
    if (!level.movie) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    level.show(view);
    for (auto _ : state) level.scheduler.advance_frame();
    state.counters["objects"] = static_cast<double>(count_shown(*level.stage));
}

#ifdef ESCAPE_HAVE_RENDER
// Shown objects drawn with a picture (their look, or a clip's look of its frame, names one).
std::size_t count_pictures(const platform::DisplayObject& o) {
    if (!o.visible) return 0;
    const auto* clip = dynamic_cast<const platform::Clip*>(&o);
    std::size_t n = (clip ? clip->effective_look() : o.look).art.empty() ? 0 : 1;
    for (const auto& c : o.children()) n += count_pictures(*c);
    return n;
}

// The stage area (in stage units) of the shown pictures, counting only what
// lies on the stage: rasterising them costs about as much as they cover.
double picture_area(const platform::DisplayObject& o, double tx = 0, double ty = 0, double sx = 1, double sy = 1) {
    if (!o.visible) return 0;
    tx += o.x * sx, ty += o.y * sy, sx *= o.scale_x, sy *= o.scale_y;
    const auto* clip = dynamic_cast<const platform::Clip*>(&o);
    double area = 0;
    if (!(clip ? clip->effective_look() : o.look).art.empty()) {
        double x0 = tx + o.own_rect.x * sx, x1 = tx + (o.own_rect.x + o.own_rect.w) * sx;
        double y0 = ty + o.own_rect.y * sy, y1 = ty + (o.own_rect.y + o.own_rect.h) * sy;
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
        x1 = std::min(x1, static_cast<double>(engine::kStageWidth));
        y1 = std::min(y1, static_cast<double>(engine::kStageHeight));
        if (x1 > x0 && y1 > y0) area = (x1 - x0) * (y1 - y0);
    }
    for (const auto& c : o.children()) area += picture_area(*c, tx, ty, sx, sy);
    return area;
}

// A level entered as the first-entry figure enters it: read, added to the
// stage, past its title and how-to-play screens, one frame on.
struct Entered {
    std::shared_ptr<engine::LevelMovie> movie;
    std::string error;
    Entered(const std::string& file, platform::Stage& stage, platform::Scheduler& scheduler,
            engine::EngineServices& services) {
        auto r = engine::load_level_movie(file, services);
        if (!r.ok()) {
            error = r.error;
            return;
        }
        movie = r.movie;
        stage.add_child(movie->root());
        movie->game()->goto_and_stop("init");
        scheduler.advance_frame();
    }
};

// Entering a level for the first time: its movie read, the first room built
// and drawn once, every picture on it read, checked and rasterised, with the
// picture book and the renderer's cache both empty.
void first_entry_bench(benchmark::State& state, std::string file, int width, int height) {
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    std::size_t pictures = 0, read = 0;
    if (!fs::exists(fs::path(app::PictureBook::folder()) / "pictures.tsv")) {
        state.SkipWithError(("no pictures in " + app::PictureBook::folder() + " (build the pictures target)").c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        app::PictureBook::shared().clear();
        auto renderer = std::make_unique<app::Renderer>(width, height);
        state.ResumeTiming();
        Entered level(file, *stage, scheduler, services);
        if (!level.movie) {
            state.SkipWithError(level.error.c_str());
            break;
        }
        renderer->draw(*stage);
        state.PauseTiming();
        pictures = count_pictures(*stage);
        read = app::PictureBook::shared().size();
        level.movie->unload();
        stage->remove_all_children();
        renderer.reset();
        state.ResumeTiming();
    }
    scheduler.set_stage(nullptr);
    state.counters["pictures"] = static_cast<double>(pictures);
    state.counters["files_read"] = static_cast<double>(read);
}

// The picture area the first room of a level shows on entry (0 for a level
// drawn without pictures).
double first_room_picture_area(const std::string& file) {
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    double area = 0;
    {
        Entered level(file, *stage, scheduler, services);
        if (level.movie) {
            area = picture_area(*stage);
            level.movie->unload();
        }
        stage->remove_all_children();
    }
    scheduler.set_stage(nullptr);
    return area;
}

void draw_bench(benchmark::State& state, std::string file, std::string view, int width, int height) {
    Level level(file);
    if (!level.movie) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    level.show(view);
    app::Renderer renderer(width, height);
    renderer.draw(*level.stage);  // the pictures of the looks are painted once
    for (auto _ : state) {
        level.scheduler.advance_frame();
        renderer.draw(*level.stage);
    }
    state.counters["pictures"] = static_cast<double>(count_pictures(*level.stage));
}

// The room view of a level that shows the most pictures once it has settled,
// and how many.
std::pair<std::string, std::size_t> view_with_most_pictures(const std::string& file) {
    Level level(file);
    std::pair<std::string, std::size_t> best{"", 0};
    if (!level.movie) return best;
    for (const auto& [label, room] : level.movie->data().rooms) {
        level.show(label);
        std::size_t n = count_pictures(*level.stage);
        if (n > best.second) best = {label, n};
    }
    return best;
}

// The benchmarks of the levels drawn with pictures, chosen by what they show:
// the level whose first room shows the most picture area (a count of names in
// the level file would weigh a board of many small pegs in a later room), and
// the view showing the most pictures.
void register_picture_benches() {
    double most_area = 0;
    int heaviest = 0;
    std::pair<std::string, std::size_t> busiest{"", 0};
    int busiest_level = 0;
    for (int n = 1; n <= 30; ++n) {
        std::string file = engine::level_movie_path(ESCAPE_DATA_DIR, n);
        if (!fs::exists(file)) continue;
        double area = first_room_picture_area(file);
        if (area > most_area) most_area = area, heaviest = n;
        auto view = view_with_most_pictures(file);
        if (view.second > busiest.second) busiest = view, busiest_level = n;
    }
    if (heaviest == 0) {
        std::fprintf(stderr, "no level shows a picture in its first room: no first_entry figures\n");
        return;
    }
    std::string file = engine::level_movie_path(ESCAPE_DATA_DIR, heaviest);
    std::string level = "level-" + std::to_string(heaviest);
    for (auto [w, h] : {std::pair{800, 480}, std::pair{1920, 1080}})
        benchmark::RegisterBenchmark(("first_entry/" + level + "@" + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                                     first_entry_bench, file, w, h)
            ->Unit(benchmark::kMillisecond);
    if (busiest_level)
        benchmark::RegisterBenchmark(("drawn_frame/level-" + std::to_string(busiest_level) + ":" + busiest.first +
                                      "@1920x1080").c_str(),
                                     draw_bench, engine::level_movie_path(ESCAPE_DATA_DIR, busiest_level),
                                     busiest.first, 1920, 1080)
            ->Unit(benchmark::kMillisecond);
}
#endif

// Puts the stores of the `app` command (made under the temporary folder) in
// memory while it lives: the playthrough figure is the game's own work, not
// the disk's syncs, which the game keeps.
struct StoresInMemory {
    StoresInMemory() {
        if (const char* t = std::getenv("TMPDIR")) old = t, had = true;
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    }
    ~StoresInMemory() {
        if (had) setenv("TMPDIR", old.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    std::string old;
    bool had = false;
};

// The script with its `movie level.yaml` lines loading the build's compiled
// movie instead, as the game does (the YAML path is the author's shortcut).
std::string with_compiled_movie(const std::string& script, const std::string& movie) {
    std::ifstream in(script);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) out << (line == "movie level.yaml" ? "movie " + movie : line) << "\n";
    return out.str();
}

void playthrough_bench(benchmark::State& state, std::string script, std::string movie) {
    StoresInMemory in_memory;
    const std::string text = with_compiled_movie(script, movie);
    double game_ms = 0;
    double wall_ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        app::HeadlessHost host;
        host.player().add_command("shot", [](app::ScriptPlayer&, const std::vector<std::string>&) { return std::string(); });
        auto failure = host.player().run_text(text, script);
        game_ms += static_cast<double>(host.scheduler().now_ms());
        wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (failure) {
            state.SkipWithError(failure->describe().c_str());
            break;
        }
    }
    state.counters["game_x"] = wall_ms > 0 ? game_ms / wall_ms : 0;
    state.counters["game_s"] = game_ms / 1000 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

}  // namespace

fs::path level_source_folder(int n) {
    for (const auto& d : fs::directory_iterator(fs::path(ESCAPE_SOURCE_DIR) / "levels")) {
        std::string name = d.path().filename().string();
        if (d.is_directory() && name.size() > 3 && name[2] == '-' && std::atoi(name.substr(0, 2).c_str()) == n)
            return d.path();
    }
    return {};
}

void register_level_benches() {
    for (int n = 1; n <= 30; ++n) {
        std::string file = engine::level_movie_path(ESCAPE_DATA_DIR, n);
        if (!fs::exists(file)) continue;
        std::string level = "level-" + std::to_string(n);
        benchmark::RegisterBenchmark(("level_load/" + level).c_str(), load_bench, file)->Unit(benchmark::kMillisecond);
        std::string view = busiest_view(file);
        if (!view.empty()) {
            benchmark::RegisterBenchmark(("logical_frame/" + level + ":" + view).c_str(), frame_bench, file, view)
                ->Unit(benchmark::kMillisecond);
#ifdef ESCAPE_HAVE_RENDER
            benchmark::RegisterBenchmark(("drawn_frame/" + level + ":" + view).c_str(), draw_bench, file, view,
                                         app::Renderer::kDesignWidth, app::Renderer::kDesignHeight)
                ->Unit(benchmark::kMillisecond);
#endif
        }
        fs::path script = level_source_folder(n) / "playthrough.play";
        if (!level_source_folder(n).empty() && fs::exists(script))
            benchmark::RegisterBenchmark(("playthrough/" + level).c_str(), playthrough_bench, script.string(), file)
                ->Unit(benchmark::kMillisecond);
    }
#ifdef ESCAPE_HAVE_RENDER
    register_picture_benches();
#endif
}

}  // namespace bench
