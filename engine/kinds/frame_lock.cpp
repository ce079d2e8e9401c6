// FrameLock: a row of dials b1..bN, each advanced one frame per press; solved
// when every dial shows its target frame while the gate holds. Switch panels
// are frame locks whose dials have the targets 1 and 2.
//
//   - name: lock1
//     kind: FrameLock
//     frames: 14
//     data:
//       targets: [4, 2, 3]         # target frame of b1..bN
//       gate: [check1]             # optional: all must hold for the test to run
//       solved: check2
//       clue: paper1               # optional: consumed at the solve
//       run: {input_off: 2, input_on: 13, last: 14}
//       ending: {offer: icon1}
//       front: {prefix: icon, size: 3}   # optional: behind a front stage
//     parts:                       # the dials, each with at least its target's frames
//       - {name: b1, on: [1, 1], at: [...], glyphs: ["1", "2", ...]}
//
// A dial on its last frame stays there when pressed again, and that press
// still runs the test: a lock set before its gate held opens on a further
// press of any dial already on its target. Only leaving the view and coming
// back turns the dials to frame 1. Behind a front stage the dials stand on
// frame 2 and the solve plays on from frame 3.
#include <memory>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "platform/log.h"

namespace engine {
namespace {

struct LockData {
    std::vector<int> targets;  // entry k-1 is the target of dial bk
    std::vector<std::string> dials;  // entry k-1 is bk, named once for the test after every press
    std::vector<std::string> gate;
    std::string solved;
    std::string clue;
    int puzzle_frame = 1;
    int run_from = 2;
};

std::string dial_name(std::size_t k) { return "b" + std::to_string(k); }

// The solved test: every dial on its target, in order.
bool dials_on_target(const platform::Clip& lock, const LockData& d) {
    for (std::size_t k = 1; k <= d.targets.size(); ++k) {
        auto dial = lock.child(d.dials[k - 1]);
        auto* c = dial ? dial->as_clip() : nullptr;
        if (!c || c->current_frame() != d.targets[k - 1]) return false;
    }
    return true;
}

void build_frame_lock(KindBuild& b) {
    b.data.only_keys({"targets", "gate", "solved", "clue", "run", "ending", "front"});
    auto d = std::make_shared<LockData>();
    d->targets = b.data.ints("targets");
    if (d->targets.empty() || d->targets.size() > 28) b.data["targets"].fail("a lock has 1 to 28 dials");
    for (std::size_t k = 1; k <= d->targets.size(); ++k) d->dials.push_back(dial_name(k));
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    if (b.data.has("clue")) d->clue = b.data.str("clue");

    d->puzzle_frame = read_front_stage(b);

    RewardRun run = read_puzzle_run(b, d->puzzle_frame, "the dials' frame");
    d->run_from = run.frames.from;

    for (std::size_t k = 1; k <= d->targets.size(); ++k) {
        const int target = d->targets[k - 1];
        DataNode where = b.data["targets"].at(k - 1);
        if (target < 1) where.fail("target frames count from 1");
        b.require_part(dial_name(k), d->puzzle_frame);
        const PartTemplate* dial = b.tmpl.find_part(dial_name(k));
        if (dial && dial->tmpl && dial->tmpl->frames < target)
            where.fail("dial " + dial_name(k) + " has " + std::to_string(dial->tmpl->frames) +
                       " frames, fewer than its target " + std::to_string(target));
    }

    install_reward_run(b.tmpl, run, b.level);

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(d->puzzle_frame, [ctx, d](platform::Clip& lock) {
        if (stop_or_end_solved(lock, d->solved, ctx->var)) return;
        watch_gate(lock, d->gate, *ctx);
        std::weak_ptr<platform::DisplayObject> weak_lock = lock.self();
        for (std::size_t k = 1; k <= d->targets.size(); ++k) {
            auto dial = lock.child(dial_name(k));
            if (!dial || !dial->as_clip()) continue;
            dial->hand_cursor = true;
            // fun1: advance the pressed dial, then test while the gate holds.
            dial->add_listener(platform::EventType::press, "fun1", [ctx, d, weak_lock](platform::Event& e) {
                if (ctx->var.get(d->solved)) return;
                auto* dial_clip = e.current_target ? e.current_target->as_clip() : nullptr;
                if (!dial_clip) return;
                dial_clip->next_frame();
                if (!gate_holds(d->gate, ctx->var)) return;
                auto owner = weak_lock.lock();
                auto* lock_clip = owner ? owner->as_clip() : nullptr;
                if (!lock_clip || !dials_on_target(*lock_clip, *d)) return;
                solve(*lock_clip, d->clue, d->solved, d->run_from, *ctx);
            });
        }
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(frame_lock) { registry.add("FrameLock", engine::build_frame_lock); }
