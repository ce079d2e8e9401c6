// TapReveal: one tappable spot, the child hitN. The first click on it sets the
// Var flag hitN and plays the reveal: input off on frame 2, on again on frame K,
// and the last frame ("end") offers the revealed item or ends the level. No
// gate, no puzzle. Frame 1 restores the revealed state from hitN and wires the
// spot again on every build, so where "end" still shows the spot a tap there
// plays the reveal once more.
//
//   - name: reveal1
//     kind: TapReveal
//     frames: 14
//     data:
//       spot: 1                                 # child hit1, flag hit1
//       run: {input_off: 2, input_on: 13, last: 14}
//       ending: {offer: icon1}                  # or: level_end
//     parts: hit1 on frame 1 (and on "end" if the spot stays), the reward on the last frame
#include <memory>
#include <string>

#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

void wire_spot(platform::Clip& clip, const std::string& spot, LevelContext* ctx) {
    auto hit = clip.child(spot);
    if (!hit) return;
    std::weak_ptr<platform::DisplayObject> weak_clip = clip.self();
    std::weak_ptr<platform::DisplayObject> weak_hit = hit;
    const std::string key = spot + "fun";
    hit->hand_cursor = true;
    hit->add_listener(platform::EventType::click, key, [weak_clip, weak_hit, spot, key, ctx](platform::Event&) {
        auto c = weak_clip.lock();
        auto h = weak_hit.lock();
        if (!c || !h) return;
        // Detach first, so a second tap finds no handler.
        h->remove_listener(platform::EventType::click, key);
        ctx->var.set(spot);
        if (auto* clip_ptr = c->as_clip()) clip_ptr->goto_and_play(2);
    });
}

void build_tap_reveal(KindBuild& b) {
    b.data.only_keys({"spot", "run", "ending"});
    const int n = b.data.integer("spot");
    if (n < 1) b.data["spot"].fail("the spot number is 1 or more");
    const std::string spot = b.flag(b.data["spot"], "hit" + std::to_string(n));
    b.require_part(spot, 1);

    RunFrames defaults;
    defaults.input_off = 2;
    RewardRun run = read_reward_run(b, defaults, true);
    if (run.frames.from != 2) b.data["run"].fail("a tap reveal plays its reveal from frame 2");
    if (run.frames.input_off != 2 || run.frames.input_on < 2 || run.frames.input_on >= run.frames.last)
        b.data["run"].fail("a reveal turns input off on frame 2 and on again on a frame K before the last");
    const bool offer_only = !run.ending.offer.empty() && run.ending.flag.empty() && run.ending.to_hub.empty() &&
                            !run.ending.level_end;
    const bool level_end_only = run.ending.level_end && run.ending.offer.empty() && run.ending.flag.empty() &&
                                run.ending.to_hub.empty();
    if (!offer_only && !level_end_only) b.data["ending"].fail("a tap reveal ends with {offer: item} or level_end");
    install_reward_run(b.tmpl, run, b.level);

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, spot](platform::Clip& clip) {
        clip.stop();
        if (ctx->var.get(spot)) clip.goto_and_stop("end");
        // In either case the spot of the frame now shown listens again.
        wire_spot(clip, spot, ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(tap_reveal) { registry.add("TapReveal", engine::build_tap_reveal); }
