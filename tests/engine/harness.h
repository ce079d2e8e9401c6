/*
 * Runs one level inside a test, with a stage, scheduler and sound that the test can inspect. Host
 * builds the movie against these three and puts its root on the stage; the tap and drag helpers
 * then look things up by path in the running game and send pointer events to their centres.
 * Delayed results show up after wait or frames has advanced the scheduler. Load a level before
 * calling a helper that reaches the game, because game() and var() dereference movie.
 */
#pragma once
// A bare host for one level movie: stage, virtual clock, recorded sound, and
// input on named things, as a player gives it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/game_mc.h"
#include "engine/level_movie.h"
#include "engine/var.h"
#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace enginetest {

inline std::string fixture_path(const std::string& name) { return std::string(ESCAPE_TEST_DIR) + "/fixtures/" + name; }

// A file that cannot be opened gives an empty string here, so the trouble shows up later, when the
// text is used.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the place of a real store opener: it counts the calls and keeps the last address, and
// opens nothing.
struct CountingOpener : engine::StoreOpener {
    int opened = 0;
    std::string last;
    void open(const std::string& a) override {
        ++opened;
        last = a;
    }
};

class Host {
public:
    Host() : stage(std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight)) {
        scheduler.set_stage(stage.get());
        loader_anim = std::make_shared<platform::Clip>("LoaderAnim");
        stage->add_child(loader_anim);
    }
    // The movie is unloaded and dropped while the scheduler, stage and sound it was built with
    // still exist, and the scheduler lets go of the raw stage pointer last.
    ~Host() {
        if (movie) movie->unload();
        movie.reset();
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
    }

    // Loads level text (or a fixture file) and puts it on the display.
    std::string load_text(const std::string& text, const std::string& name = "test.yaml") {
        engine::EngineServices services{scheduler, *stage, sound, &opener, "https://store.example/maker"};
        auto r = engine::load_level_movie_text(text, name, services);
        // A refused level returns before movie or the stage is touched, so on a new Host movie
        // stays null.
        if (!r.ok()) return r.error;
        movie = r.movie;
        stage->add_child(movie->root());
        return "";
    }
    std::string load_fixture(const std::string& file) { return load_text(read_text(fixture_path(file)), file); }

    engine::GameMc& game() { return *movie->game(); }
    engine::Var& var() { return movie->var(); }
    std::string label() { return game().current_label(); }

    platform::DisplayPtr find(const std::string& path) { return game().find_path(path); }

    void wait(std::int64_t ms) { scheduler.advance(ms); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scheduler.advance_frame();
    }

    platform::Point centre(const platform::DisplayPtr& o) { return o->stage_bounds().centre(); }
    // Press and release on a thing at its centre; fails the test if absent.
    bool tap(const std::string& path) {
        auto o = find(path);
        if (!o) {
            // ADD_FAILURE marks the test as failed but lets it run on, so callers may ignore the
            // result.
            ADD_FAILURE() << "no " << path << " on " << label();
            return false;
        }
        tap_at(centre(o));
        return true;
    }
    void tap_at(platform::Point p) {
        stage->pointer_move(p);
        stage->pointer_down(p);
        stage->pointer_up(p);
    }
    // Title -> instructions -> set-up -> p1.
    void start_play() {
        wait(5);
        tap("playbtn");
        wait(5);
        tap("nextbtn");
        wait(5);
    }
    // Takes an item standing in the current view into the bar.
    void take(const std::string& path) {
        tap(path);
        // An item's flight to the bar ends just after 300 ms and blocks input until then; 400 ms
        // leaves the next tap free to work.
        wait(400);
    }
    platform::DisplayPtr inv_item(const std::string& name) {
        for (auto& it : game().inventory())
            if (it->name == name) return it;
        return nullptr;
    }
    // Drags an inventory item onto a point and lets go.
    void drag_to(const std::string& item, platform::Point to) {
        auto it = inv_item(item);
        if (!it) {
            ADD_FAILURE() << "no " << item << " in the bar";
            return;
        }
        platform::Point from = centre(it);
        stage->pointer_move(from);
        stage->pointer_down(from);
        // A stop halfway makes the drag pass between its ends: from x 100 to x 300 it goes by way
        // of 200.
        stage->pointer_move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        stage->pointer_move(to);
        stage->pointer_up(to);
    }
    void drag_onto(const std::string& item, const std::string& target) {
        auto t = find(target);
        if (!t) {
            ADD_FAILURE() << "no " << target << " on " << label();
            return;
        }
        drag_to(item, centre(t));
    }
    bool shown(const std::string& path) {
        auto o = find(path);
        // False covers both a hidden thing and a path that finds nothing.
        return o && o->shown();
    }
    int sounds(const std::string& cue) { return sound.count(cue); }

    std::shared_ptr<platform::Stage> stage;
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    CountingOpener opener;
    std::shared_ptr<platform::Clip> loader_anim;
    std::shared_ptr<engine::LevelMovie> movie;
};

}  // namespace enginetest
