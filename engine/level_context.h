#pragma once
// What every piece of a loaded level shares: its Var, the clock, tweens, sound
// and the level instance's Scope. Everything a kind starts (delays, tweens,
// listeners on the stage) is started through this scope, so unloading the
// level ends all of it. The context outlives every clip of the level.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/var.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "platform/tween.h"

namespace engine {

struct LevelContext {
    Var& var;
    platform::Scheduler& scheduler;
    platform::SoundOutput& sound;
    platform::Stage& stage;
    platform::Scope& scope;
    std::string file;  // the level file, for messages

    platform::Tweener& tweens() { return scheduler.tweens(); }
    // A one-shot delay owned by the level.
    platform::TimerId delay(std::int64_t ms, std::function<void()> fn) { return scheduler.delay(ms, std::move(fn), &scope); }
    platform::Tweener::Id tween(const platform::DisplayPtr& target, platform::TweenSpec spec) {
        return scheduler.tweens().start(target, std::move(spec), &scope);
    }
};

}  // namespace engine
