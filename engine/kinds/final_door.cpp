// FinalDoor: the clip whose run ends the level. The level's single drop rule
// for the last item sets <item>_hitted and plays the door from frame 2: input
// goes off on frame 2, back on on frame K, and the last frame ("end") stops and
// arms the level end 1500 ms later. The level end belongs to the game it was
// armed in and does nothing once the game is over, so a door that reaches
// "end" again during those 1500 ms (re-entry test, self-starting) ends the
// level once.
//
//   - name: door1
//     kind: FinalDoor
//     frames: 44
//     data:
//       variant: reentry        # reentry | stop_only | self_starting
//       item: key1              # reentry: frame 1 goes to "end" once key1_hitted holds
//       nesting: parent         # parent | grandparent (the door2 inside a container door1)
//       run: {input_off: 2, input_on: 43, last: 44}
//
// Variants: stop_only stops on frame 1 and restores nothing (after the drop a
// re-entry shows it closed); reentry also jumps to "end" when the item's flag
// holds; self_starting has no frame-1 script and plays from frame 1 whenever
// its view is shown, no drop rule needed.
#include <string>

#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

void build_final_door(KindBuild& b) {
    b.data.only_keys({"variant", "item", "nesting", "run"});
    const std::string variant = b.data.str("variant");
    if (variant != "reentry" && variant != "stop_only" && variant != "self_starting")
        b.data["variant"].fail("variant must be reentry, stop_only or self_starting");

    const std::string nesting = b.data.str_or("nesting", "parent");
    if (nesting != "parent" && nesting != "grandparent") b.data["nesting"].fail("nesting must be parent or grandparent");
    // The nested door is the child door2 of its view's container door1; its
    // drop rule addresses it as door1.door2.
    if (nesting == "grandparent" && b.tmpl.name != "door2")
        b.data["nesting"].fail("a nested final door is the part door2 of its view's door1");

    std::string hitted;
    if (variant == "reentry") {
        hitted = b.flag(b.data["item"], b.data.str("item") + "_hitted");
    } else if (b.data.has("item")) {
        if (variant == "self_starting") b.data["item"].fail("a self-starting door is started by no item");
        b.flag(b.data["item"], b.data.str("item") + "_hitted");  // the drop rule's item
    }

    RunFrames defaults;
    defaults.input_off = 2;
    RewardRun run = read_reward_run(b, defaults, false);
    if (run.frames.from != 2) b.data["run"].fail("a final door's run starts on frame 2");
    if (run.frames.input_off != 2) b.data["run"].fail("a final door turns input off on frame 2");
    if (run.frames.input_on < 2 || run.frames.input_on >= run.frames.last)
        b.data["run"].fail("input comes back on a frame K between 2 and the last frame");
    run.ending = Ending{};
    run.ending.level_end = true;
    install_reward_run(b.tmpl, run, b.level);

    LevelContext* ctx = &b.level;
    if (variant == "self_starting") {
        // No script on frame 1: it plays as soon as its view shows it.
        b.tmpl.plays = true;
    } else if (variant == "stop_only") {
        b.tmpl.add_script(1, [](platform::Clip& clip) { clip.stop(); });
    } else {
        b.tmpl.add_script(1, [ctx, hitted](platform::Clip& clip) {
            clip.stop();
            if (ctx->var.get(hitted)) clip.goto_and_stop("end");
        });
    }
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(final_door) { registry.add("FinalDoor", engine::build_final_door); }
