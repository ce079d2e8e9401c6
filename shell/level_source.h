#pragma once
// Where the shell gets its level movies from. The game reads them from its
// movies folder (files "level-1" .. "level-30"); tests give fakes.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clip.h"

namespace engine {
struct EngineServices;
}

namespace shell {

// One loaded instance of a level movie.
class LoadedLevel {
public:
    virtual ~LoadedLevel() = default;
    // The movie's outermost clip; its child "gameMc" is the level's main clip.
    virtual platform::ClipPtr root() const = 0;
    // Ends everything the movie started and takes it off the display.
    virtual void unload() = 0;
    // The app came back to the front: the level's music plays again when its
    // sound is on and the level is not paused.
    virtual void resume_music() = 0;
};

// What a level's tile shows of it: its name and the picture of its house
// ("fluent/<icon>"); empty when not known.
struct LevelCard {
    std::string name;
    std::string picture;
};

class LevelSource {
public:
    virtual ~LevelSource() = default;
    // True when the movie of level n (1..30) is installed.
    virtual bool has_level(int n) const = 0;
    // The tile's card of level n, read without building the level.
    virtual LevelCard card(int) const { return {}; }
    // Loads a fresh instance of level n in the background; `done` is posted
    // later with the movie, or with null and what went wrong.
    using Done = std::function<void(std::unique_ptr<LoadedLevel>, const std::string& error)>;
    virtual void load(int n, Done done) = 0;
};

// Level movies in a folder, read by the engine. Only level numbers 1..30
// are turned into file names, and only inside that folder.
class MovieFolder : public LevelSource {
public:
    MovieFolder(std::filesystem::path folder, engine::EngineServices& services);
    bool has_level(int n) const override;
    // Read once per run; a movie that cannot be read logs why and gives an
    // empty card (its load then refuses it as before).
    LevelCard card(int n) const override;
    void load(int n, Done done) override;
    std::unique_ptr<LoadedLevel> load_now(int n, std::string& error);
    // The file of level n, or empty for a number outside 1..30.
    std::filesystem::path file_of(int n) const;

private:
    std::filesystem::path folder_;
    engine::EngineServices& services_;
    void list_folder() const;
    // Movies seen installed: the level select asks for all thirty at every
    // visit. One gone since still fails its load with a clear line.
    mutable std::array<bool, 31> seen_{};
    // One listing of the folder answers for all of them. A movie it did not
    // find is looked for again the next time it is asked for (the next
    // visit), with a fresh listing, so one installed meanwhile shows up.
    mutable bool listed_ = false;
    mutable bool listing_failed_ = false;
    mutable std::array<bool, 31> listed_here_{};
    mutable std::array<bool, 31> missing_told_{};
    mutable std::array<std::optional<LevelCard>, 31> cards_{};
};

}  // namespace shell
