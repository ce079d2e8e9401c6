// BlinkButton: a two-frame button that only flashes its pressed look. Frame 1
// (resting) stops; arriving on frame 2 (pressed), by whatever code sends it
// there, stops and returns to frame 1 250 ms later. It has no input of its own
// and no data: which buttons blink is a matter of the view's art, so a count
// panel's buttons may be blink buttons or plain two-frame clips that stay
// pressed.
//
//   - {name: mc1, kind: BlinkButton, at: [...], look: {...}, looks: {2: {fill: 0xffffff}}}
//
// A press while it is already on frame 2 starts no second delay: a go-to to
// the current frame runs no script. A view left meanwhile discards the button
// and the late delay finds nothing to move.
#include <memory>

#include "engine/kind.h"

namespace engine {
namespace {

constexpr std::int64_t kBlinkMs = 250;

void build_blink_button(KindBuild& b) {
    if (b.data.present()) b.data.only_keys({});
    if (b.tmpl.frames < 2) b.tmpl.frames = 2;
    b.tmpl.plays = false;
    b.tmpl.add_script(1, [](platform::Clip& c) { c.stop(); });
    LevelContext* ctx = &b.level;
    b.tmpl.add_script(2, [ctx](platform::Clip& c) {
        c.stop();
        std::weak_ptr<platform::DisplayObject> weak = c.self();
        // bb: back to the resting look.
        ctx->delay(kBlinkMs, [weak] {
            auto self = weak.lock();
            if (auto* clip = self ? self->as_clip() : nullptr) clip->goto_and_stop(1);
        });
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(blink_button) { registry.add("BlinkButton", engine::build_blink_button); }
