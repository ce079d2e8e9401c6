#pragma once
// The shell's script commands: `today D`, `app`, `app DIR`, `level N`,
// `service KEY VALUE`, `expect screen NAME`, `expect coins N` and
// `expect saved KEY VALUE`. The app runs on scripted services (see
// platform/scripted_services.h for their defaults and keys), its saved
// progress in a real store in a fresh temporary folder or in DIR; what the
// services remember (consent, rating answers) lives beside it, so a second
// `app DIR` is a restart of the same install and a bare `app` a new one.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/core/script_player.h"
#include "engine/level_movie.h"
#include "platform/scripted_services.h"
#include "shell/level_source.h"
#include "shell/main_clip.h"
#include "shell/sqlite_store.h"

namespace app {

struct ShellHostOptions {
    // Holds settings.data, hints.data and movies/.
    std::filesystem::path data_dir = ESCAPE_DATA_DIR;
    // Tests may give level movies of their own; default: the movies folder.
    std::function<std::unique_ptr<shell::LevelSource>(engine::EngineServices&)> levels;
};

// Owns the app the script started, its store and its services.
class ShellHost {
public:
    ShellHost(PlayWorld& world, ShellHostOptions options);
    ~ShellHost();

    // Ends a running app, then starts one on `folder` (empty: a fresh temporary one).
    std::string start(const std::filesystem::path& folder);
    void stop();

    const std::shared_ptr<shell::Main>& main() const { return main_; }
    platform::ScriptedServices& services() { return *services_; }
    shell::SqliteStore* store() const { return store_.get(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    PlayWorld& world_;
    ShellHostOptions options_;
    std::unique_ptr<platform::ScriptedServices> services_;
    std::unique_ptr<engine::EngineServices> engine_services_;
    std::unique_ptr<engine::StoreOpener> store_opener_;
    std::unique_ptr<shell::LevelSource> levels_;
    std::unique_ptr<shell::SqliteStore> store_;
    std::unique_ptr<shell::SqliteStore> services_store_;
    std::shared_ptr<shell::Main> main_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> temp_folders_;
};

// Registers the commands on `player`; the host lives as long as the player's
// commands do. Returns it for tests.
std::shared_ptr<ShellHost> register_shell_commands(ScriptPlayer& player, ShellHostOptions options = {});

}  // namespace app
