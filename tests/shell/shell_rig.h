#pragma once
// A running app on the virtual clock with scripted services, a real SQLite
// store in a temporary folder and fake level movies whose main clip a test
// moves through its labels as a level would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/scripted_services.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "shell/main_clip.h"
#include "shell/sqlite_store.h"

namespace shell_test {

// A movie like the engine's: the outermost clip hides LoaderAnim once when
// added, and holds "gameMc" with the engine's labels.
class FakeMovie : public shell::LoadedLevel {
public:
    explicit FakeMovie(int* unloads, int* resumes);
    platform::ClipPtr root() const override { return root_; }
    void unload() override;
    void resume_music() override { ++*resumes_; }
    platform::Clip& game() { return *game_; }

private:
    platform::ClipPtr root_;
    platform::ClipPtr game_;
    int* unloads_;
    int* resumes_;
    bool unloaded_ = false;
};

class FakeLevels : public shell::LevelSource {
public:
    explicit FakeLevels(platform::Scheduler& s) : sch_(s) {}
    bool has_level(int n) const override { return installed.count(n) != 0; }
    void load(int n, Done done) override;
    // Answers held loads (when `hold` is set).
    void answer_held();

    std::set<int> installed = {1, 3, 7, 8, 16, 17, 21, 27};
    std::set<int> damaged;
    bool hold = false;
    int loads = 0;
    int unloads = 0;
    int resumes = 0;
    std::vector<int> loaded_numbers;
    FakeMovie* last = nullptr;

private:
    platform::Scheduler& sch_;
    std::vector<std::pair<int, Done>> held_;
};

class Rig {
public:
    Rig();
    ~Rig();

    // Starts the app (a new Main on the same folder and services).
    void start();
    void restart();
    void stop();
    // Sets keys in the store before the app starts (a player's earlier runs).
    void seed(const std::string& key, platform::StoreValue v);

    void wait(std::int64_t ms) { sch.advance(ms); }
    void frame() { sch.advance_frame(); }
    platform::DisplayPtr find(const std::string& path) const;
    platform::Clip* clip(const std::string& path) const;
    // Pointer down and up at the centre of PATH; fails the test if PATH cannot be tapped.
    void tap(const std::string& path);
    std::string text(const std::string& path) const;
    std::optional<platform::StoreValue> saved(const std::string& key) const { return store->flushed(key); }
    std::int64_t saved_int(const std::string& key) const;
    bool saved_bool(const std::string& key) const;

    void to_main_page();
    void to_level_select();
    // From the level select: tap tile n and let the movie arrive.
    void enter(int n);
    // The level's main clip moves to `label` (as the level itself would).
    void level_goto(const std::string& label);
    int coins() const { return static_cast<int>(main->progress().coinPoint); }
    bool logged(const std::string& part) const;

    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    platform::Scheduler sch;
    platform::RecordingSound sound;
    platform::ScriptedServices svc{sch};
    FakeLevels levels{sch};
    std::filesystem::path dir;
    std::unique_ptr<shell::SqliteStore> store;
    std::unique_ptr<shell::SqliteStore> services_store;  // what the services remember
    std::shared_ptr<shell::SaveFolderLock> folder_lock;  // one for both stores, as the app takes it
    shell::Settings settings;
    std::array<std::vector<shell::HintPicture>, shell::HintBook::kSlots> hints;  // given to the app at start
    std::shared_ptr<shell::Main> main;
    std::vector<std::string> log;

private:
    platform::LogSink old_sink_;
};

}  // namespace shell_test
