// A shipped level (compiled and proven by the build) reads each room's own
// clips only when the room is first built. Every room must still come out
// exactly as the level's YAML builds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/game_mc.h"
#include "engine/level_data.h"
#include "engine/level_movie.h"
#include "level_list.h"
#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace {

namespace fs = std::filesystem;

// What a player could tell apart: names, places, looks, frames, listeners.
void describe(const platform::DisplayObject& o, int depth, std::ostringstream& out) {
    using platform::EventType;
    // Two spaces per level of depth put the nesting into the text, so a child hung under the wrong
    // parent shows as a difference even when its own values match.
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name << " " << o.x << "," << o.y << " a"
        << o.alpha << (o.visible ? "" : " hidden") << (o.mouse_enabled ? "" : " noinput") << " fill" << o.look.fill
        << " " << o.look.glyph << o.look.caption << (o.has_listeners(EventType::click) ? " click" : "")
        << (o.has_listeners(EventType::press) ? " press" : "");
    // Only clips carry frames, so a plain object standing where a clip should be also changes the
    // line.
    if (const auto* c = dynamic_cast<const platform::Clip*>(&o)) out << " f" << c->current_frame() << "/" << c->total_frames();
    out << "\n";
    // Children are written in list order, so two trees with the same objects in another order do
    // not compare equal.
    for (const auto& c : o.children())
        if (c) describe(*c, depth + 1, out);
}

// One running level with its own stage, scheduler and sound, so two can be alive at once without
// sharing state. After a failed load movie is null and error is kept for the caller to print;
// show() needs a movie.
struct Loaded {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    std::shared_ptr<engine::LevelMovie> movie;
    std::string error;

    explicit Loaded(const std::string& file) {
        scheduler.set_stage(stage.get());
        engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
        auto r = engine::load_level_movie(file, services);
        error = r.error;
        movie = r.movie;
        if (!movie) return;
        stage->add_child(movie->root());
        scheduler.advance(100);
        movie->game()->goto_and_stop("init");
        scheduler.advance(100);
    }
    // The body runs before the members are destroyed, so the movie unloads while its stage and
    // scheduler still exist, and the scheduler drops its raw stage pointer before the stage goes.
    ~Loaded() {
        if (movie) movie->unload();
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
    }
    // Moves the running game, so two levels stay comparable only if they are shown the same rooms
    // in the same order.
    std::string show(const std::string& label) {
        movie->game()->goto_hub(label);
        scheduler.advance_frame();
        std::ostringstream out;
        describe(*movie->root(), 0, out);
        return out.str();
    }
};

class CompiledRooms : public ::testing::TestWithParam<std::string> {};

TEST_P(CompiledRooms, EachRoomBuildsAsTheYamlDoes) {
    const std::string dir = GetParam();
    Loaded yaml((fs::path(ESCAPE_SOURCE_DIR) / "levels" / dir / "level.yaml").string());
    // The level number is the first two characters of the directory name: "05-drummet-a" gives 5.
    Loaded shipped(engine::level_movie_path(ESCAPE_DATA_DIR, std::stoi(dir.substr(0, 2))));
    ASSERT_TRUE(yaml.movie) << yaml.error;
    ASSERT_TRUE(shipped.movie) << shipped.error;
    // Summed before any show(), because visiting a room builds it; a zero here would mean the
    // comparison below never tests late reading.
    std::size_t put_off = 0;
    for (const auto& [label, room] : shipped.movie->data().rooms) put_off += room.pending;
    EXPECT_GT(put_off, 0u) << "the shipped file read every room at load";
    for (const auto& [label, room] : yaml.movie->data().rooms) {
        SCOPED_TRACE(label);
        EXPECT_EQ(room.pending, 0u);
        EXPECT_EQ(shipped.show(label), yaml.show(label));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CompiledRooms, ::testing::ValuesIn(leveltest::level_dirs_with("level.yaml")),
                         leveltest::level_test_name);

}  // namespace
