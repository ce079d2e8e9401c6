#pragma once
// Loading and unloading a level movie: the shell's whole view of a level.
//
//   auto r = engine::load_level_movie(path, services);
//   if (!r.ok()) { log r.error; stay on level select; }
//   container->add_child(r.movie->root());   // hides the host's LoaderAnim once
//   ... watch r.movie->root()->child("gameMc") label each frame ("end": done)
//   r.movie->unload();                       // ends everything it started
//
// Each load reads the file afresh and builds its own instance: its own Var at
// the declared initial values, its own Scope owning every delay, interval,
// tween, stage listener and frame handler the level starts.
#include <memory>
#include <string>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace engine {

class Var;
class GameMc;
struct LevelData;

// The stage area every level is laid out for.
constexpr double kStageWidth = 800;
constexpr double kStageHeight = 480;

// Opens the maker's store page outside the game; the shell supplies it.
class StoreOpener {
public:
    virtual ~StoreOpener() = default;
    virtual void open(const std::string& address) = 0;
};

// Copied into each loaded movie; what it refers to must outlive the movie.
struct EngineServices {
    platform::Scheduler& scheduler;
    platform::Stage& stage;
    platform::SoundOutput& sound;
    StoreOpener* opener = nullptr;  // null: the store link does nothing
    std::string store_address;
};

class LevelMovie {
public:
    ~LevelMovie();
    LevelMovie(const LevelMovie&) = delete;
    LevelMovie& operator=(const LevelMovie&) = delete;

    // The document timeline: one frame, its child "gameMc" is the main clip.
    platform::ClipPtr root() const { return root_; }
    platform::ClipPtr main_clip() const;
    GameMc* game() const;
    Var& var();
    const LevelData& data() const { return *data_; }

    // Ends everything the level started and takes it off the display. Safe to
    // call twice; the destructor calls it.
    void unload();
    bool loaded() const { return loaded_; }

private:
    friend struct LevelMovieFactory;
    LevelMovie() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<LevelData> data_;
    platform::ClipPtr root_;
    bool loaded_ = false;
};

struct LoadResult {
    std::shared_ptr<LevelMovie> movie;  // null on failure
    std::string error;                  // "file:line: field: what is wrong"
    bool ok() const { return movie != nullptr; }
};

LoadResult load_level_movie(const std::string& path, EngineServices& services);
// The same from text (tests, fuzzing); `name` stands for the file in messages.
LoadResult load_level_movie_text(const std::string& text, const std::string& name, EngineServices& services);
// Only reads and checks a level file (the level tests and tools).
std::string check_level_file(const std::string& path);

// Where the game keeps level movie N: <data>/movies/level-N.
std::string level_movie_path(const std::string& data_dir, int level_number);

}  // namespace engine
