// Socket: shows the placed members of a numbered item set prefix1..prefixN in
// slots of its own and runs its reward once the set is complete. The room's
// set drop rule does the accepting: it sets `<prefix><k>_hitted`, shows the
// slot part of that name and plays the socket from frame 2 on the last member.
// Frame 1 restores: each slot shows exactly when its member's flag holds, and
// a complete set goes straight to "end".
//
//   - name: door1
//     kind: Socket
//     frames: 14
//     data:
//       prefix: piece
//       size: 8
//       run: {input_off: 2, input_on: 13, last: 14}
//       ending: {offer: icon2}        # or: none, level_end
//     parts:                          # the slot pictures piece1..piece8 on frame 1
//       - {name: piece1, on: [1, 1], at: [...], look: {...}}
//
// The display-only socket (`display_only: true`) has one scripted frame: it
// shows and hides its slots and never runs.
#include "engine/kind.h"
#include "engine/reward_run.h"

namespace engine {
namespace {

void build_socket(KindBuild& b) {
    b.data.only_keys({"prefix", "size", "run", "ending", "display_only"});
    const std::string prefix = b.data.str("prefix");
    const int size = b.data.integer("size");
    if (size < 2 || size > 9) b.data["size"].fail("a socket's set has 2 to 9 members");
    std::vector<std::string> slots, flags;
    for (int k = 1; k <= size; ++k) {
        slots.push_back(prefix + std::to_string(k));
        b.require_part(slots.back(), 1);
        flags.push_back(b.flag(b.data["prefix"], slots.back() + "_hitted"));
    }
    const bool display_only = b.data.boolean_or("display_only", false);
    LevelContext* ctx = &b.level;

    if (!display_only) {
        RunFrames defaults;
        RewardRun run = read_reward_run(b, defaults, true);
        if (run.frames.from != 2) b.data["run"].fail("a socket's run starts on frame 2, where its drop rule plays it");
        if (!run.ending.flag.empty() || !run.ending.to_hub.empty())
            b.data["ending"].fail("a socket ends with an offer, none or level_end");
        install_reward_run(b.tmpl, run, b.level);
    } else if (b.data.has("run") || b.data.has("ending")) {
        b.data.fail("a display-only socket has no run and no ending");
    }

    b.tmpl.add_script(1, [ctx, slots, flags, display_only](platform::Clip& clip) {
        clip.stop();
        std::size_t count = 0;
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const bool placed = ctx->var.get(flags[k]);
            if (placed) ++count;
            if (auto slot = clip.child(slots[k])) slot->visible = placed;
        }
        if (!display_only && count >= slots.size()) clip.goto_and_stop("end");
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(socket) { registry.add("Socket", engine::build_socket); }
