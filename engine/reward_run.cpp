/*
 * Holds what puzzles share around being solved: reading a level's "run" and "ending" entries, and
 * installing the frame scripts that play them. Reading checks the frames and names while the level
 * is parsed; the installed scripts act later, when the clip reaches their frames. Flags in Var
 * link the two halves: solve() sets the solved flag and starts the run, and stop_or_end_solved()
 * reads it to skip to the "end" label that install_reward_run() sets.
 */
#include "engine/reward_run.h"

#include <cstdint>

#include "engine/game_ops.h"

namespace engine {

using platform::Clip;

// An ending is either a single word or a map; a map may combine several keys, and perform_ending()
// then carries out each of them.
Ending read_ending(KindBuild& b, const DataNode& where) {
    Ending e;
    if (!where.present()) where.fail("missing ending (none, level_end, {offer: X}, {to_hub: pN}, {flag: F})");
    if (where.is_scalar()) {
        std::string s = where.as_string();
        if (s == "none") return e;
        if (s == "level_end") {
            e.level_end = true;
            return e;
        }
        where.fail("unknown ending '" + s + "' (none, level_end, {offer: X}, {to_hub: pN}, {flag: F})");
    }
    where.only_keys({"offer", "flag", "to_hub", "level_end"});
    if (where.has("offer")) {
        e.offer = where.str("offer");
        // An offer named "key" also passes the flag name "key_taken" to the builder.
        b.flag(where["offer"], e.offer + "_taken");
    }
    if (where.has("flag")) e.flag = b.flag(where["flag"], where.str("flag"));
    if (where.has("to_hub")) {
        e.to_hub = where.str("to_hub");
        b.room_ref(where["to_hub"], e.to_hub);
    }
    if (where.has("level_end")) e.level_end = where.boolean("level_end");
    return e;
}

// Values from "run" override the defaults one by one. With need_ending, a missing "ending" is
// still handed to read_ending(), which fails on it; otherwise the ending stays empty.
RewardRun read_reward_run(KindBuild& b, RunFrames defaults, bool need_ending) {
    RewardRun r;
    r.frames = defaults;
    DataNode run = b.data["run"];
    if (run.present()) {
        run.only_keys({"from", "input_off", "input_on", "last"});
        r.frames.from = run.integer_or("from", r.frames.from);
        r.frames.input_off = run.integer_or("input_off", r.frames.input_off);
        r.frames.input_on = run.integer_or("input_on", r.frames.input_on);
        r.frames.last = run.integer_or("last", r.frames.last);
    }
    // Zero or less counts as not given, and the template's "end" label then decides the last
    // frame.
    if (r.frames.last <= 0) r.frames.last = b.tmpl.frame_of("end").value_or(0);
    if (r.frames.last <= 0) (run.present() ? run : b.node).fail("missing run.last (the frame labelled \"end\")");
    if (r.frames.from < 1 || r.frames.from > r.frames.last) (run.present() ? run : b.node).fail("run.from must lie in 1..last");
    // Zero is allowed here and means no switch: install_reward_run() adds no script for it.
    if (r.frames.input_off < 0 || r.frames.input_off > r.frames.last || r.frames.input_on < 0 ||
        r.frames.input_on > r.frames.last)
        (run.present() ? run : b.node).fail("run.input_off and run.input_on must lie in 0..last");
    if (b.tmpl.frames < r.frames.last) b.tmpl.frames = r.frames.last;
    if (need_ending || b.data.has("ending")) r.ending = read_ending(b, b.data["ending"]);
    // perform_ending() looks the reward up by name among the clip's children on the last frame, so
    // it has to be standing there.
    if (!r.ending.offer.empty() && !b.tmpl.part_on_frame(r.ending.offer, r.frames.last))
        b.data["ending"].fail("the reward '" + r.ending.offer + "' must be a part standing on the last frame " +
                              std::to_string(r.frames.last));
    return r;
}

// The flag is set even when no main clip can be reached; the other steps need one and are skipped
// without it. Going to the hub comes last, after the reward is offered and the level end armed.
void perform_ending(Clip& clip, const Ending& ending, LevelContext& ctx) {
    if (!ending.flag.empty()) ctx.var.set(ending.flag);
    GameOps* game = reach_main(clip);
    if (!ending.offer.empty()) {
        if (auto reward = clip.child(ending.offer); reward && game) game->add_list_fun(reward);
    }
    if (ending.level_end && game) game->arm_level_end();
    if (!ending.to_hub.empty() && game) game->goto_hub(ending.to_hub);
}

void install_reward_run(ClipTemplate& tmpl, const RewardRun& run, LevelContext& ctx) {
    if (tmpl.frames < run.frames.last) tmpl.frames = run.frames.last;
    tmpl.labels[run.frames.last] = "end";
    if (run.frames.input_off > 0)
        tmpl.add_script(run.frames.input_off, [](Clip& c) {
            if (auto* g = reach_main(c)) g->mouse_disable_fun();
        });
    if (run.frames.input_on > 0)
        tmpl.add_script(run.frames.input_on, [](Clip& c) {
            if (auto* g = reach_main(c)) g->mouse_enable_fun();
        });
    // The scripts keep a bare pointer to the context but their own copy of the ending, so the
    // context must outlive the template while `run` need not.
    LevelContext* cx = &ctx;
    Ending ending = run.ending;
    tmpl.add_script(run.frames.last, [cx, ending](Clip& c) {
        c.stop();
        perform_ending(c, ending, *cx);
    });
}

// Returns true when the clip was sent to "end", so the caller can tell a solved puzzle from one
// still to be played.
bool stop_or_end_solved(Clip& clip, const std::string& solved_flag, const Var& var) {
    clip.stop();
    if (!var.get(solved_flag)) return false;
    clip.goto_and_stop("end");
    return true;
}

// An empty gate holds.
bool gate_holds(const std::vector<std::string>& gate, const Var& var) {
    for (const auto& f : gate)
        if (!var.get(f)) return false;
    return true;
}

// Shows the state at once, then checks it every frame, as the flags may change while the puzzle is
// open. Does nothing without a gate or without a "power" clip of at least two frames: 1 is unlit,
// 2 is lit.
void watch_gate(Clip& puzzle, const std::vector<std::string>& gate, LevelContext& ctx) {
    if (gate.empty()) return;
    auto power = puzzle.child("power");
    if (!power || !power->as_clip() || power->as_clip()->total_frames() < 2) return;
    std::weak_ptr<platform::DisplayObject> weak = power;
    // The lamp's address makes the key, so each living lamp has its own handler.
    const std::string key = "gate_lamp:" + std::to_string(reinterpret_cast<std::uintptr_t>(power.get()));
    // Without power the controls look faded as well as the lamp unlit: a small
    // dark lamp alone was missed by players, who then turned dials for nothing.
    struct Faded {
        bool on = false;  // the controls are faded now
        std::vector<std::pair<std::weak_ptr<platform::DisplayObject>, double>> alphas;  // each with its own alpha
    };
    // Shared because the lambdas are copied into the scheduler, and the copies must see the same
    // faded state.
    auto faded = std::make_shared<Faded>();
    auto dim = [faded](platform::DisplayObject& lamp, bool off) {
        // Acts only on a change. Fading again each frame would multiply the alpha repeatedly: a
        // factor of 0.5 would give 0.5, 0.25, 0.125.
        if (off == faded->on) return;
        if (!off) {
            for (const auto& [part, alpha] : faded->alphas)
                if (auto p = part.lock()) p->alpha = alpha;
            faded->alphas.clear();
        } else {
            for (const auto& c : lamp.parent()->children()) {
                // Only siblings that take the mouse are faded, so plain scenery keeps its look.
                if (!c || c.get() == &lamp || !c->mouse_enabled) continue;
                faded->alphas.emplace_back(c, c->alpha);
                c->alpha *= kUnpoweredAlpha;
            }
        }
        faded->on = off;
    };
    auto show = [weak, gate, &var = ctx.var, &scheduler = ctx.scheduler, key, dim] {
        auto p = weak.lock();
        // Once the lamp is gone or off the stage the handler removes itself; this check also
        // guarantees the parent that dim() uses.
        if (!p || !p->parent() || !p->stage()) {
            scheduler.remove_frame_handler(key);
            return;
        }
        const bool holds = gate_holds(gate, var);
        dim(*p, !holds);
        const int want = holds ? 2 : 1;
        if (auto* c = p->as_clip(); c && c->current_frame() != want) c->goto_and_stop(want);
    };
    show();
    if (!ctx.scheduler.has_frame_handler(key)) ctx.scheduler.add_frame_handler(key, show, &ctx.scope);
}

// The flag is set before the clip moves, so scripts from that frame on already find the puzzle
// solved. An empty clue or flag name skips its step.
void solve(Clip& clip, const std::string& clue, const std::string& solved_flag, int from, LevelContext& ctx) {
    if (!clue.empty())
        if (auto* g = reach_main(clip)) g->remove_inv_item(clue);
    if (!solved_flag.empty()) ctx.var.set(solved_flag);
    clip.goto_and_play(from);
}

// Frame 1 shows the slots already filled and moves on when all are. With prefix "gem" and n = 3,
// setting gem1_hitted and gem2_hitted shows two slots and stays; gem3_hitted as well leads to
// frame 2.
void install_panel_stage(ClipTemplate& tmpl, const std::string& prefix, int n, LevelContext& ctx) {
    LevelContext* cx = &ctx;
    if (tmpl.frames < 2) tmpl.frames = 2;
    tmpl.add_script(1, [cx, prefix, n](Clip& c) {
        c.stop();
        int placed = 0;
        for (int k = 1; k <= n; ++k) {
            std::string member = prefix + std::to_string(k);
            bool on = cx->var.get(member + "_hitted");
            if (on) ++placed;
            if (auto slot = c.child(member)) slot->visible = on;
        }
        if (placed >= n) c.goto_and_stop(2);
    });
}

// Returns the frame after any front stage: 1 without one, 2 with one, as the panel takes frame 1.
// Each slot must therefore be a part on frame 1.
int read_front_stage(KindBuild& b) {
    if (!b.data.has("front")) return 1;
    DataNode f = b.data["front"];
    f.only_keys({"prefix", "size"});
    const std::string prefix = f.str("prefix");
    const int size = f.integer("size");
    if (size < 1) f["size"].fail("a front stage holds at least one slot");
    for (int k = 1; k <= size; ++k) {
        b.require_part(prefix + std::to_string(k), 1);
        b.flag(f, prefix + std::to_string(k) + "_hitted");
    }
    install_panel_stage(b.tmpl, prefix, size, b.level);
    return 2;
}

// The run starts by default just after the puzzle: puzzle frame 2 gives from = 3. The check can
// thus fail only on a "from" given in the data, such as 2 or 1.
RewardRun read_puzzle_run(KindBuild& b, int puzzle_frame, const std::string& what) {
    RunFrames defaults;
    defaults.from = puzzle_frame + 1;
    RewardRun run = read_reward_run(b, defaults, true);
    if (run.frames.from <= puzzle_frame) b.data["run"].fail("the run must start after " + what);
    return run;
}

// Returns 0 for no match, so members count from 1. With prefix "slot", "slot12" gives 12, while
// "slot", "slot07" and "slotA" give 0. The limit of six digits keeps std::stoi within range.
int member_number(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    std::string rest = name.substr(prefix.size());
    if (rest.empty() || rest[0] == '0' || rest.size() > 6) return 0;
    for (char ch : rest)
        if (ch < '0' || ch > '9') return 0;
    return std::stoi(rest);
}

}  // namespace engine
