// HubReturnDoor: the key door of a close-up. The room's drop rule plays it from
// frame 2; it animates with input unchanged and on frame `frame` stops and
// sends the main clip to the hub `hub`. It restores nothing: every entry into
// its view shows frame 1 again.
//
//   - name: door1
//     kind: HubReturnDoor
//     frames: 18
//     data: {hub: p1, frame: 18}
//
// A gem-panel door lists `members: [gem1, gem2]`: frame 1 shows each of those
// parts exactly when its `<name>_hitted` flag holds.
#include "engine/game_ops.h"
#include "engine/kind.h"

namespace engine {
namespace {

std::vector<std::pair<std::string, std::string>> read_members(KindBuild& b) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const std::string& m : b.data.strings_or_empty("members")) {
        b.require_part(m, 1);
        members.emplace_back(m, b.flag(b.data["members"], m + "_hitted"));
    }
    return members;
}

void build_hub_return_door(KindBuild& b) {
    b.data.only_keys({"hub", "frame", "members"});
    const std::string hub = b.data.str("hub");
    b.room_ref(b.data["hub"], hub);
    const int frame = b.data.integer("frame");
    if (frame < 2) b.data["frame"].fail("the return run ends on frame 2 or later");
    b.require_frames(frame);
    const auto members = read_members(b);

    LevelContext* ctx = &b.level;
    b.tmpl.add_script(1, [ctx, members](platform::Clip& clip) {
        clip.stop();
        for (const auto& [part, flag] : members)
            if (auto p = clip.child(part)) p->visible = ctx->var.get(flag);
    });
    b.tmpl.add_script(frame, [hub](platform::Clip& clip) {
        clip.stop();
        if (GameOps* game = reach_main(clip)) game->goto_hub(hub);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(hub_return_door) { registry.add("HubReturnDoor", engine::build_hub_return_door); }
