// OnceAnimation: an animation that plays by itself every time its view is
// shown until it has once reached its last frame. Frame 1 does not stop: with
// the played flag set it goes straight to "end"; otherwise the clip plays on.
// Frame 2 turns the main clip's input off, frame K on again, and the last
// frame K + 1 ("end") stops, sets the played flag and, in the offering form,
// offers its reward child (hidden once taken). The played flag usually gates a
// lock elsewhere, which so opens only once the player has watched the run.
//
//   - name: anim1
//     kind: OnceAnimation
//     frames: 16
//     looks: {2: {...}, 8: {...}}       # the animation's art
//     data:
//       played: anim_played1           # set on the last frame, tested on frame 1
//       run: {input_on: 15, last: 16}  # input_off is 2
//       offer: piece2                  # optional: a part standing on the last frame
//
// Leaving the view before the last frame (possible only on frame 1 or from K
// on) leaves the flag clear, so the next showing plays the run from the start.
#include <string>

#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

void build_once_animation(KindBuild& b) {
    b.data.only_keys({"played", "run", "offer"});
    const std::string played = b.flag(b.data["played"], b.data.str("played"));
    if (b.data["run"].present() && b.data["run"].has("from"))
        b.data["run"]["from"].fail("an animation plays from frame 1 by itself; it has no run.from");

    RunFrames defaults;
    defaults.input_off = 2;
    RewardRun run = read_reward_run(b, defaults, false);
    if (run.frames.input_off != 2) b.data["run"].fail("an animation turns input off on frame 2");
    if (run.frames.input_on <= 2 || run.frames.input_on >= run.frames.last)
        b.data["run"].fail("input comes back on a frame K after 2 and before the last frame");
    run.ending.flag = played;
    if (b.data.has("offer")) {
        run.ending.offer = b.data.str("offer");
        b.flag(b.data["offer"], run.ending.offer + "_taken");
        if (!b.tmpl.part_on_frame(run.ending.offer, run.frames.last))
            b.data["offer"].fail("the reward '" + run.ending.offer + "' must be a part standing on the last frame " +
                                 std::to_string(run.frames.last));
    }
    install_reward_run(b.tmpl, run, b.level);

    b.tmpl.plays = true;
    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, played](platform::Clip& c) {
        if (ctx->var.get(played)) c.goto_and_stop("end");
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(once_animation) { registry.add("OnceAnimation", engine::build_once_animation); }
