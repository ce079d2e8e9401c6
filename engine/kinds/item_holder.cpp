// ItemHolder: lays one pickable item into a view. Its only part that matters
// is the item itself (a part named like the item); on every build of the view
// the holder offers it to the main clip, which hides it once it was taken.
//
//   - name: holder_key1
//     kind: ItemHolder
//     at: [300, 200, 60, 60]
//     data: {item: key1}
//     parts: [{name: key1, at: [5, 5, 50, 50], look: {shape: icon, family: key}}]
//
// A holder inside another small clip (the nested holder) works the same: the
// main clip is found through the parent chain either way.
#include "engine/game_ops.h"
#include "engine/kind.h"

namespace engine {
namespace {

void build_item_holder(KindBuild& b) {
    b.data.only_keys({"item"});
    const DataNode where = b.data["item"];
    const std::string item = b.data.str("item");
    b.require_part(item, 1);
    b.flag(where, item + "_taken");

    b.tmpl.plays = false;
    b.tmpl.add_script(1, [item](platform::Clip& clip) {
        clip.stop();
        auto child = clip.child(item);
        if (!child) return;  // already flown into the bar earlier in this build
        if (GameOps* game = reach_main(clip)) game->add_list_fun(child);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(item_holder) { registry.add("ItemHolder", engine::build_item_holder); }
