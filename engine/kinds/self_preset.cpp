// SelfPreset: a part of a view or puzzle that sets some of its own properties
// on frame 1 and does nothing else. Either name one of the level movie's
// presets, or give the fields; fields given next to a preset override it.
//
//   data: {preset: xvz176_5}
//   data: {alpha: 0, input: false}          # see-through, presses pass beneath
//   data: {input: false, stop: true, stop_frames: [14]}
//
// Fields: `alpha` (0..1), `visible`, `hand` (hand cursor), `input` (false: it
// and its children take no presses), `stop` (stop on frame 1), `stop_frames`
// (further frames that stop). A preset that does not stop loops through its
// frames; what frame 1 set holds on every frame, since nothing sets it back.
#include <map>
#include <optional>

#include "engine/kind.h"

namespace engine {
namespace {

struct Preset {
    std::optional<double> alpha;
    std::optional<bool> visible;
    std::optional<bool> hand;
    std::optional<bool> input;
    bool stop = false;
    std::vector<int> stop_frames;
};

Preset preset(std::optional<double> alpha, std::optional<bool> visible, std::optional<bool> hand,
              std::optional<bool> input, bool stop, std::vector<int> stop_frames = {}) {
    Preset p;
    p.alpha = alpha;
    p.visible = visible;
    p.hand = hand;
    p.input = input;
    p.stop = stop;
    p.stop_frames = std::move(stop_frames);
    return p;
}

// The level movie's seven presets, by class name.
const std::map<std::string, Preset>& named_presets() {
    const auto none = std::nullopt;
    static const std::map<std::string, Preset> presets = {
        {"kmc150_25", preset(0.0, none, none, none, false)},   // see-through, still catches presses
        {"xvz101_27", preset(none, none, true, none, false)},  // hand cursor
        {"xvz158_26", preset(none, none, true, none, true)},   // hand cursor, stops
        {"xvz172_33", preset(none, false, none, none, false)}, // invisible, catches nothing
        {"xvz176_5", preset(0.0, none, none, false, false)},   // see-through, presses pass beneath
        {"xvz177_49", preset(none, none, none, false, true)},  // no input, stops
        {"xvz88_47", preset(none, none, none, false, true, {14})},  // no input, stops on 1 and 14
    };
    return presets;
}

void build_self_preset(KindBuild& b) {
    b.data.only_keys({"preset", "alpha", "visible", "hand", "input", "stop", "stop_frames"});
    Preset p;
    if (b.data.has("preset")) {
        const std::string name = b.data.str("preset");
        auto it = named_presets().find(name);
        if (it == named_presets().end()) b.data["preset"].fail("unknown preset '" + name + "'");
        p = it->second;
    }
    if (b.data.has("alpha")) {
        double a = b.data.number("alpha");
        if (a < 0 || a > 1) b.data["alpha"].fail("alpha must lie between 0 and 1");
        p.alpha = a;
    }
    if (b.data.has("visible")) p.visible = b.data.boolean("visible");
    if (b.data.has("hand")) p.hand = b.data.boolean("hand");
    if (b.data.has("input")) p.input = b.data.boolean("input");
    if (b.data.has("stop")) p.stop = b.data.boolean("stop");
    if (b.data.has("stop_frames")) p.stop_frames = b.data.ints("stop_frames");
    for (int f : p.stop_frames) {
        if (f < 2) b.data["stop_frames"].fail("stop frames count from 2 (frame 1 is `stop`)");
        b.require_frames(f);
    }

    b.tmpl.plays = !p.stop;
    b.tmpl.add_script(1, [p](platform::Clip& clip) {
        if (p.alpha) clip.alpha = *p.alpha;
        if (p.visible) clip.visible = *p.visible;
        if (p.hand) clip.hand_cursor = *p.hand;
        if (p.input) {
            clip.mouse_enabled = *p.input;
            clip.mouse_children = *p.input;
        }
        if (p.stop) clip.stop();
        else clip.play();
    });
    for (int f : p.stop_frames) b.tmpl.add_script(f, [](platform::Clip& clip) { clip.stop(); });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(self_preset) { registry.add("SelfPreset", engine::build_self_preset); }
