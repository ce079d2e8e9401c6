// BoxBoard: the board `board6` of a box item view. Its part `boxmc` is the box
// the player carries: it holds one slot part per member of the level's set
// prefix1..prefixN, and the view's close flies that very clip into the bar as
// the item "boxmc", so the carried box shows what has been placed.
//
// The board takes no input and switches none. The level's box set rule
// (drops: {set: P, size: N, target: board6.boxmc, state: board6}) places the
// members and plays the board from frame 2 after the last; frames 2 to 4 are
// the opening run, frame 5 ("end") the finished box, which sets `seen1`.
// Frame 1 restores from Var: a slot shows exactly when its member's
// `_hitted` flag holds, and a complete set goes straight to "end" (also when
// the view was closed while the run still played).
//
//   - name: board6
//     kind: BoxBoard
//     at: [200, 60, 400, 280]
//     frames: 5                       # the kind sets 5 and labels 5 "end"
//     looks: {2: {...}, 5: {...}}     # the opening run's art
//     data: {prefix: circle, size: 5}
//     parts:
//       - name: boxmc                 # on every frame of the board
//         at: [100, 60, 200, 160]
//         parts:
//           - {name: circle1, at: [...], look: {...}}   # slots circle1..circle5
//
// The level declares `seen1`, `boxmcTaken` and the members' `_hitted` flags
// (its `box:` entry checks them); a level whose lock is gated by another flag
// sets that with the drop rule's `complete_flag`.
#include "engine/kind.h"

namespace engine {
namespace {

constexpr int kEndFrame = 5;

void build_box_board(KindBuild& b) {
    b.data.only_keys({"prefix", "size"});
    const std::string prefix = b.data.str("prefix");
    if (prefix.empty()) b.data["prefix"].fail("a box board needs its set's prefix");
    const int size = b.data.integer("size");
    // The box press reads a member's number from the last character of its name.
    if (size < 3 || size > 9) b.data["size"].fail("a box holds 3 to 9 members");

    if (b.tmpl.frames > kEndFrame) b.node.fail("a box board has 5 frames (rest, a run of three, the finished box)");
    b.tmpl.frames = kEndFrame;
    for (const auto& [frame, label] : b.tmpl.labels)
        if (label == "end" && frame != kEndFrame) b.node.fail("a box board's \"end\" is its frame 5");
    b.tmpl.labels[kEndFrame] = "end";

    // The box must stay on the board through the run: the close handler flies
    // it from whatever frame the board shows.
    const PartTemplate* box = b.tmpl.find_part("boxmc");
    if (!box) b.node.fail("needs a part 'boxmc' (the box)");
    if (box->first != 1 || (box->last != 0 && box->last < kEndFrame))
        b.node.fail("its part 'boxmc' stands on every frame of the board");
    std::vector<std::string> slots, flags;
    for (int k = 1; k <= size; ++k) {
        slots.push_back(prefix + std::to_string(k));
        if (!box->tmpl->part_on_frame(slots.back(), 1))
            b.node.fail("its box 'boxmc' needs a slot part '" + slots.back() + "'");
        flags.push_back(b.flag(b.data["prefix"], slots.back() + "_hitted"));
    }
    const std::string seen = b.flag(b.node, "seen1");
    LevelContext* ctx = &b.level;

    b.tmpl.add_script(1, [ctx, slots, flags](platform::Clip& clip) {
        clip.stop();
        auto boxmc = clip.child("boxmc");
        std::size_t placed = 0;
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const bool on = ctx->var.get(flags[k]);
            if (on) ++placed;
            if (boxmc)
                if (auto slot = boxmc->child(slots[k])) slot->visible = on;
        }
        if (placed == slots.size()) clip.goto_and_stop("end");
    });
    b.tmpl.add_script(kEndFrame, [ctx, seen](platform::Clip& clip) {
        clip.stop();
        ctx->var.set(seen);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(box_board) { registry.add("BoxBoard", engine::build_box_board); }
