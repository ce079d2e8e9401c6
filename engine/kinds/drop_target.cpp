// DropTarget: a target opened by one dropped item. It has no input of its own:
// the room's drop rule accepts the item, sets `<item>_hitted` and plays the
// target from frame 2. Frame 1 restores the open state from that flag.
//
//   - name: door1
//     kind: DropTarget
//     frames: 29
//     data:
//       item: key1
//       run: {input_off: 2, input_on: 28, last: 29}
//       ending: {offer: icon4}        # or: none
#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

void build_drop_target(KindBuild& b) {
    b.data.only_keys({"item", "run", "ending"});
    const std::string hitted = b.flag(b.data["item"], b.data.str("item") + "_hitted");
    RunFrames defaults;
    RewardRun run = read_reward_run(b, defaults, true);
    if (run.frames.from != 2) b.data["run"].fail("a drop target's run starts on frame 2, where its drop rule plays it");
    if (!run.ending.flag.empty() || !run.ending.to_hub.empty() || run.ending.level_end)
        b.data["ending"].fail("a drop target ends with an offer or with none");
    install_reward_run(b.tmpl, run, b.level);

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, hitted](platform::Clip& clip) {
        clip.stop();
        if (ctx->var.get(hitted)) clip.goto_and_stop("end");
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(drop_target) { registry.add("DropTarget", engine::build_drop_target); }
