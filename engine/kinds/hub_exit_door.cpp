// HubExitDoor: the final door `fdoor1` standing on a hub. The hub's frame
// script plays it from `from` on every entry while the level's final flags
// hold (the room's `exit_door`). On `input_off` it switches the main clip's
// input off and hides the hub's one arrow, on `input_on` it switches input on
// again, and its last frame stops and ends the level 1500 ms later.
//
//   - name: fdoor1
//     kind: HubExitDoor
//     frames: 56
//     labels: {2: start}
//     data: {from: start, input_off: 19, input_on: 55, last: 56, arrow: right_btn}
//
// It restores nothing: each entry into the hub starts it on frame 1. A
// gem-panel door lists `members: [gem1, gem2]`, shown on frame 1 by their
// `_hitted` flags.
#include "engine/game_ops.h"
#include "engine/kind.h"

namespace engine {
namespace {

void build_hub_exit_door(KindBuild& b) {
    b.data.only_keys({"from", "input_off", "input_on", "last", "arrow", "members"});
    const int off = b.data.integer("input_off");
    const int on = b.data.integer("input_on");
    const int last = b.data.integer("last");
    const std::string arrow = b.data.str("arrow");
    if (arrow != "right_btn" && arrow != "left_btn") b.data["arrow"].fail("the arrow is right_btn or left_btn");

    // The run label: a label of the clip, or a frame number.
    int from = 0;
    const DataNode from_node = b.data["from"];
    const std::string from_text = b.data.str("from");
    if (auto f = b.tmpl.frame_of(from_text)) from = *f;
    else if (!from_text.empty() && from_text.find_first_not_of("0123456789") == std::string::npos) from = from_node.as_int();
    else from_node.fail("no frame labelled '" + from_text + "' in this clip");
    if (from < 2) from_node.fail("the exit run starts after frame 1");
    if (!(from <= off && off < on && on < last))
        b.data.fail("the exit run needs from <= input_off < input_on < last");
    b.require_frames(last);

    std::vector<std::pair<std::string, std::string>> members;
    for (const std::string& m : b.data.strings_or_empty("members")) {
        b.require_part(m, 1);
        members.emplace_back(m, b.flag(b.data["members"], m + "_hitted"));
    }

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, members](platform::Clip& clip) {
        clip.stop();
        for (const auto& [part, flag] : members)
            if (auto p = clip.child(part)) p->visible = ctx->var.get(flag);
    });
    b.tmpl.add_script(off, [arrow](platform::Clip& clip) {
        if (GameOps* game = reach_main(clip)) {
            game->mouse_disable_fun();
            game->hide_arrow(arrow);
        }
    });
    b.tmpl.add_script(on, [](platform::Clip& clip) {
        if (GameOps* game = reach_main(clip)) game->mouse_enable_fun();
    });
    b.tmpl.add_script(last, [](platform::Clip& clip) {
        clip.stop();
        if (GameOps* game = reach_main(clip)) game->arm_level_end();
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(hub_exit_door) { registry.add("HubExitDoor", engine::build_hub_exit_door); }
