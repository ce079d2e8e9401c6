// escape: the game in a window.
//
//   escape [--data-dir DIR]        the game (saved progress in DIR)
//   escape --level FILE            one level movie on its own (for level authors)
//   escape --headless --script FILE [--level FILE] [--screenshot OUT.png]
//                                  no window: runs a script on the virtual clock
//                                  and saves what the stage shows at the end
//   escape --script FILE [--level FILE] [--size WxH]
//                                  the same in a window, which shows every frame
//                                  (the peak-memory benchmark)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "app/core/headless_host.h"
#include "app/core/lifecycle.h"
#include "app/render/shot_command.h"
#include "app/window/game_window.h"
#include "app/window/sdl_sound.h"
#include "engine/level_movie.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/stage.h"
#include "shell/desktop_app.h"

namespace {

struct Options {
    std::string level;
    std::string script;
    std::string screenshot;
    std::string data_dir;
    bool headless = false;
    int width = 800;
    int height = 480;
};

const char* kUsage =
    "usage: escape [--data-dir DIR] [--level FILE] [--size WxH]\n"
    "       escape [--headless] [--level FILE] [--script FILE] [--screenshot OUT.png] [--size WxH]\n"
    "\n"
    "  --data-dir DIR     keep saved progress in DIR (default: the settings' save_folder,\n"
    "                     else $XDG_DATA_HOME/escape or ~/.local/share/escape)\n"
    "  --level FILE       open one level movie directly (without the menus)\n"
    "  --size WxH         the window's size in pixels (default 800x480, the design size;\n"
    "                     any size shows the whole stage, stretched to fill)\n"
    "  --headless         no window and no sound: run a script on the virtual clock\n"
    "  --script FILE      the script to run (the escape-play language); in a window,\n"
    "                     every frame is shown as fast as the script goes (no sound, no input)\n"
    "  --screenshot FILE  after the script, save what the stage shows as PNG\n";

void explain_headless(const std::string& why) {
    std::fprintf(stderr,
                 "escape: cannot open a window here: %s.\n"
                 "To run without a window, use the headless mode, for example:\n"
                 "  escape --headless --script levels/01-tessavel/playthrough.play --screenshot shot.png\n"
                 "  escape-play SCRIPT...        (runs scripts and checks their expectations)\n"
                 "Or run on a machine with a display (set DISPLAY or WAYLAND_DISPLAY).\n",
                 why.c_str());
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--level") {
            if (!value(o.level)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.data_dir)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--size") {
            std::string s;
            if (!value(s) || std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 80 ||
                o.height < 48)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Runs --level, --script and --screenshot on a host (headless, or shown in a window).
int run_script(app::HeadlessHost& host, const Options& o) {
    app::register_shot_command(host.player());
    if (!o.level.empty()) {
        std::string err = host.player().run_line("movie \"" + o.level + "\"");
        if (!err.empty()) {
            std::fprintf(stderr, "escape: %s: %s\n", o.level.c_str(), err.c_str());
            return 1;
        }
    }
    int rc = 0;
    if (!o.script.empty()) {
        if (auto f = host.player().run_file(o.script)) {
            std::fprintf(stderr, "FAIL %s\n", f->describe().c_str());
            rc = 1;
        }
    }
    // The screenshot is taken even after a failing script: it shows where it stopped.
    if (!o.screenshot.empty()) {
        std::string err = app::save_stage_png(host.stage(), o.screenshot);
        if (!err.empty()) {
            std::fprintf(stderr, "escape: %s\n", err.c_str());
            return 1;
        }
        std::printf("saved %s\n", o.screenshot.c_str());
    }
    return rc;
}

int run_headless(const Options& o) {
    if (o.script.empty() && o.screenshot.empty()) {
        std::fprintf(stderr, "escape --headless needs --script FILE and/or --screenshot OUT.png\n\n%s", kUsage);
        return 2;
    }
    app::HeadlessHost host;
    return run_script(host, o);
}

// A level movie shown on its own: losing focus stops all sound, as the app
// does; with no exit dialog around it, the back key closes the window.
class LevelOnlyLifecycle : public app::AppLifecycle {
public:
    explicit LevelOnlyLifecycle(platform::SoundOutput& sound) : sound_(sound) {}
    void back_key() override { exit_app(); }
    void deactivated() override { sound_.stop_all(); }

private:
    platform::SoundOutput& sound_;
};

// The app's life cycle goes to the shell: the back key opens its exit dialog.
class ShellLifecycle : public app::AppLifecycle {
public:
    void back_key() override {
        if (game) game->back_key();
    }
    void deactivated() override {
        if (game) game->deactivated();
    }
    void activated() override {
        if (game) game->activated();
    }
    shell::DesktopApp* game = nullptr;
};

int run_window(const Options& o) {
    std::string why = app::no_display_reason();
    if (!why.empty()) {
        explain_headless(why);
        return 2;
    }
    app::GameWindow window;
    if (std::string err = window.open("Escape", o.width, o.height); !err.empty()) {
        explain_headless(err);
        return 2;
    }
    if (!o.script.empty()) {
        // The script drives the virtual clock as fast as it goes and the window
        // shows every frame of it, as its own loop would; closing it stops the script.
        app::HeadlessHost host;
        bool open = true;
        host.scheduler().add_frame_handler("window", [&] { open = open && window.show(host.stage()); });
        host.player().after_each_command([&] { return open; });
        return run_script(host, o);
    }
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    app::SdlSound sound;

    if (o.level.empty()) {
        ShellLifecycle lifecycle;
        shell::DesktopAppOptions opts;
        opts.save_folder = o.data_dir;
        opts.on_exit = [&lifecycle] { lifecycle.exit_app(); };
        int rc = 0;
        {
            shell::DesktopApp game(*stage, scheduler, sound, opts);
            lifecycle.game = &game;
            rc = window.run(*stage, scheduler, &lifecycle);
            lifecycle.game = nullptr;
        }
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
        return rc;
    }
    std::string path = o.level;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    auto loaded = engine::load_level_movie(path, services);
    if (!loaded.ok()) {
        std::fprintf(stderr, "escape: cannot open the level movie %s: %s\n", path.c_str(), loaded.error.c_str());
        return 1;
    }
    stage->add_child(loaded.movie->root());
    LevelOnlyLifecycle lifecycle(sound);
    int rc = window.run(*stage, scheduler, &lifecycle);
    loaded.movie->unload();
    stage->remove_all_children();
    scheduler.set_stage(nullptr);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (const char* h = std::getenv("ESCAPE_HEADLESS"); h && std::string(h) == "1" && !o.script.empty())
        o.headless = true;
    int rc = o.headless ? run_headless(o) : run_window(o);
    SDL_Quit();
    return rc;
}
