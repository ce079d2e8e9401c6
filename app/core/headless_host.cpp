#include "app/core/headless_host.h"

namespace app {

HeadlessHost::HeadlessHost() : stage_(std::make_shared<platform::Stage>(kStageWidth, kStageHeight)) {
    scheduler_.set_stage(stage_.get());
    PlayWorld world;
    world.stage = stage_.get();
    world.scheduler = &scheduler_;
    world.sound = &sound_;
    world.app_root = [this]() -> platform::DisplayPtr { return stage_; };
    player_ = std::make_unique<ScriptPlayer>(std::move(world));
}

HeadlessHost::~HeadlessHost() {
    player_.reset();
    stage_->remove_all_children();
    scheduler_.set_stage(nullptr);
}

}  // namespace app
