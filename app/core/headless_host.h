#pragma once
// The game without a window: stage, clock, recorded sound and the script
// player, with the engine's and the shell's script commands installed. Tests
// and `escape-play` drive the game through it.
#include <memory>

#include "app/core/script_player.h"
#include "app/core/shell_commands.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace app {

class BareMovieHost;

constexpr double kStageWidth = 800;
constexpr double kStageHeight = 480;

class HeadlessHost {
public:
    explicit HeadlessHost(ShellHostOptions shell_options = {});
    ~HeadlessHost();

    platform::Stage& stage() { return *stage_; }
    platform::Scheduler& scheduler() { return scheduler_; }
    platform::RecordingSound& sound() { return sound_; }
    ScriptPlayer& player() { return *player_; }
    ShellHost& shell() { return *shell_; }

private:
    std::shared_ptr<platform::Stage> stage_;
    platform::Scheduler scheduler_;
    platform::RecordingSound sound_;
    std::unique_ptr<ScriptPlayer> player_;
    std::shared_ptr<BareMovieHost> movie_host_;
    std::shared_ptr<ShellHost> shell_;
};

}  // namespace app
