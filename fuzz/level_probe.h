#pragma once
// What the level-file fuzz target does with one input, shared with the tests
// that replay the inputs it once crashed on (tests/robustness/fixtures/).
// Returns "" when the game behaved, else what went wrong; a crash is a crash.
#include <memory>
#include <string>
#include <string_view>
#include <vector>


#include "engine/data_file.h"
#include "engine/game_mc.h"
#include "engine/level_data.h"
#include "engine/level_movie.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace fuzz {

// Loads the text as a level; one that loads is shown, set up as its play
// button leads, and each of its views entered once.
inline std::string probe_level_text(std::string_view input) {
    std::string text(input);
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    platform::RecordingSound sound;
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    std::string problem;
    auto r = engine::load_level_movie_text(text, "fuzz.yaml", services);
    if (r.ok() == !r.error.empty()) problem = r.ok() ? "loaded with an error message" : "refused without saying why";
    if (r.ok()) {
        stage->add_child(r.movie->root());
        scheduler.advance(100);
        if (auto* game = r.movie->game()) {
            game->goto_and_stop("init");
            scheduler.advance(100);
            int visits = 0;
            for (const auto& [label, room] : r.movie->data().rooms) {
                if (++visits > 40) break;
                game->goto_hub(label);
                scheduler.advance_frame();
            }
        }
        r.movie->unload();
        if (scheduler.pending_count() != 0) problem = "timers still armed after unload";
    }
    stage->remove_all_children();
    scheduler.set_stage(nullptr);
    return problem;
}

// Loads the bytes as a compiled level twice: as they stand (the header's own
// checks), and with their tree re-wrapped under a valid header, so damage
// inside the tree reaches the tree's verification and the loader.
inline std::string probe_compiled_bytes(std::string_view input) {
    std::string tree(input);
    // A compiled file's tree follows its 18-byte header and source name, and
    // is as long as the header says (a proof may follow it).
    if (engine::is_compiled_data(input) && input.size() >= 18) {
        auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(input[i])); };
        const std::size_t name = byte(16) | byte(17) << 8;
        const std::size_t size = byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24;
        tree = input.size() >= 18 + name ? std::string(input.substr(18 + name, size)) : std::string();
    }
    std::string problem = probe_level_text(input);
    const std::string wrapped = engine::wrap_compiled(tree, "fuzz.yaml");
    if (problem.empty()) problem = probe_level_text(wrapped);
    // Under a forged proof each room's clips are read as its view is entered.
    if (problem.empty()) problem = probe_level_text(engine::mark_proven(wrapped));
    return problem;
}

}  // namespace fuzz
