// CountPanel: a row of buttons mc1..mcN clicked in any order. The panel counts
// the clicks of each button since the view was shown and, after every click,
// is solved when every count equals its button's target and the gate holds:
// the clue (if any) is consumed, the solved flag set and the reward run plays
// from frame 2, ending with the reward offered. Counts never go down: a click
// past a target spoils the attempt until the view is shown again, which starts
// every count at 0. There is no hand cursor and no sound of its own.
//
//   - name: panel1
//     kind: CountPanel
//     frames: 16
//     data:
//       targets: [1, 2, 3, 4, 5]      # clicks of mc1..mcN (3 to 6 buttons)
//       gate: [check9]
//       solved: check10
//       clue: fruits1                 # optional: consumed at the solve
//       clue_order: before_flag       # before_flag (default) | after_flag
//       run: {input_off: 2, input_on: 15, last: 16}
//       ending: {offer: book1}
//     parts:                          # buttons with a resting frame 1 and a pressed frame 2
//       - {name: mc1, kind: BlinkButton, on: [1, 16], at: [...], looks: {2: {...}}}
//
// A click sends its button to frame 2: a BlinkButton springs back 250 ms
// later, a plain two-frame button stays pressed. The click handlers stay on
// after the solve; a later click only counts past its target.
#include <memory>
#include <string>
#include <vector>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

struct PanelData {
    std::vector<int> targets;  // entry j-1 is the target of mcj
    std::vector<std::string> gate;
    std::string solved;
    std::string clue;
    bool clue_after_flag = false;
};

std::string button_name(std::size_t j) { return "mc" + std::to_string(j); }

// checkfun: every count on its target and the gate holding.
bool panel_solved(const std::vector<int>& counts, const PanelData& d, const Var& var) {
    for (std::size_t j = 0; j < d.targets.size(); ++j)
        if (counts[j] != d.targets[j]) return false;
    return gate_holds(d.gate, var);
}

void build_count_panel(KindBuild& b) {
    b.data.only_keys({"targets", "gate", "solved", "clue", "clue_order", "run", "ending"});
    auto d = std::make_shared<PanelData>();
    d->targets = b.data.ints("targets");
    if (d->targets.size() < 3 || d->targets.size() > 6) b.data["targets"].fail("a count panel has 3 to 6 buttons");
    for (std::size_t j = 0; j < d->targets.size(); ++j) {
        DataNode where = b.data["targets"].at(j);
        if (d->targets[j] < 1) where.fail("a target is one click or more");
        b.require_part(button_name(j + 1), 1);
        const PartTemplate* button = b.tmpl.find_part(button_name(j + 1));
        if (button && button->tmpl && button->tmpl->frames < 2)
            where.fail("button " + button_name(j + 1) + " needs a pressed look on its frame 2");
    }
    if (!b.data["gate"].present()) b.data.need("gate");
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    if (b.data.has("clue")) d->clue = b.data.str("clue");
    const std::string order = b.data.str_or("clue_order", "before_flag");
    if (order != "before_flag" && order != "after_flag")
        b.data["clue_order"].fail("clue_order is before_flag or after_flag");
    if (b.data.has("clue_order") && d->clue.empty()) b.data["clue_order"].fail("clue_order without a clue");
    d->clue_after_flag = order == "after_flag";

    RunFrames defaults;
    defaults.input_off = 2;
    RewardRun run = read_reward_run(b, defaults, true);
    if (run.frames.from != 2) b.data["run"].fail("a count panel plays its run from frame 2");
    if (run.ending.offer.empty() || !run.ending.flag.empty() || !run.ending.to_hub.empty() || run.ending.level_end)
        b.data["ending"].fail("a count panel ends with {offer: item}");
    install_reward_run(b.tmpl, run, b.level);

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, d](platform::Clip& panel) {
        if (stop_or_end_solved(panel, d->solved, ctx->var)) return;
        watch_gate(panel, d->gate, *ctx);
        // This build's counts, all 0; the handlers of this build share them.
        auto counts = std::make_shared<std::vector<int>>(d->targets.size(), 0);
        std::weak_ptr<platform::DisplayObject> weak_panel = panel.self();
        for (std::size_t j = 1; j <= d->targets.size(); ++j) {
            auto button = panel.child(button_name(j));
            if (!button) continue;
            button->add_listener(platform::EventType::click, button_name(j) + "fun",
                                 [ctx, d, counts, weak_panel, j](platform::Event& e) {
                                     if (auto* c = e.current_target ? e.current_target->as_clip() : nullptr)
                                         c->goto_and_stop(2);
                                     ++(*counts)[j - 1];
                                     if (!panel_solved(*counts, *d, ctx->var)) return;
                                     auto owner = weak_panel.lock();
                                     auto* p = owner ? owner->as_clip() : nullptr;
                                     if (!p) return;
                                     if (d->clue_after_flag) {
                                         ctx->var.set(d->solved);
                                         if (auto* g = reach_main(*p)) g->remove_inv_item(d->clue);
                                         p->goto_and_play(2);
                                     } else {
                                         solve(*p, d->clue, d->solved, 2, *ctx);
                                     }
                                 });
        }
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(count_panel) { registry.add("CountPanel", engine::build_count_panel); }
