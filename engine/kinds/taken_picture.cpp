// TakenPicture: a picture of an item that vanishes once the item is picked up.
// It never stops on frame 1: a picture of several frames loops and tests again
// on each pass, so it disappears at its next pass after the pick-up; a
// one-frame picture tests only when its view is built.
//
//   - {name: key_far, kind: TakenPicture, at: [500, 300, 40, 20],
//      look: {shape: icon, family: key}, data: {item: key1}}
#include "engine/kind.h"

namespace engine {
namespace {

void build_taken_picture(KindBuild& b) {
    b.data.only_keys({"item"});
    const std::string taken = b.flag(b.data["item"], b.data.str("item") + "_taken");
    LevelContext* ctx = &b.level;
    b.tmpl.plays = true;
    b.tmpl.add_script(1, [ctx, taken](platform::Clip& clip) {
        if (ctx->var.get(taken)) clip.visible = false;
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(taken_picture) { registry.add("TakenPicture", engine::build_taken_picture); }
