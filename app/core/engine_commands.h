#pragma once
// The engine's script commands:
//   movie FILE          load a level movie into a bare host (no shell); the
//                       host's root has a child LoaderAnim for the movie to hide
//   visit L             walk from the current view to room view L through the
//                       arrows, hotspots, zoom1, back and close buttons, planned
//                       from the level's navigation tables, acting only by taps
//   drag ITEM PATH      take ITEM out of the bar (scrolling with Lbtn/Rbtn as a
//                       player would when it is out of view), move it to PATH's
//                       centre and let go
//   expect flag NAME    expect !flag NAME    expect var NAME VALUE
// The level is the one world.level_main() shows: the shell's or the movie's.
#include <memory>

#include "app/core/script_player.h"
#include "engine/level_movie.h"

namespace app {

// The host `movie` loads into: a root clip "host" with its LoaderAnim.
class BareMovieHost {
public:
    ~BareMovieHost() { close(); }
    // Unloads the movie and takes the host off the stage.
    void close();
    std::shared_ptr<platform::Clip> root;
    std::shared_ptr<engine::LevelMovie> movie;
    std::unique_ptr<engine::EngineServices> services;
};

// Registers the commands; the returned host keeps a movie loaded by `movie`.
std::shared_ptr<BareMovieHost> register_engine_commands(ScriptPlayer& player);

}  // namespace app
