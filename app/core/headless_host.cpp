#include "app/core/headless_host.h"

#include "app/core/engine_commands.h"

namespace app {

HeadlessHost::HeadlessHost(ShellHostOptions shell_options)
    : stage_(std::make_shared<platform::Stage>(kStageWidth, kStageHeight)) {
    scheduler_.set_stage(stage_.get());
    PlayWorld world;
    world.stage = stage_.get();
    world.scheduler = &scheduler_;
    world.sound = &sound_;
    world.app_root = [this]() -> platform::DisplayPtr { return stage_; };
    player_ = std::make_unique<ScriptPlayer>(std::move(world));
    movie_host_ = register_engine_commands(*player_);
    shell_ = register_shell_commands(*player_, std::move(shell_options));
}

HeadlessHost::~HeadlessHost() {
    // The app and any bare movie end before the clock and stage they run on.
    shell_->stop();
    shell_.reset();
    movie_host_.reset();
    player_.reset();
    stage_->remove_all_children();
    scheduler_.set_stage(nullptr);
}

}  // namespace app
