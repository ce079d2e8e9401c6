#pragma once
// A clip as level data describes it: name, layout, look, frames, labels,
// per-frame looks, child parts on frame spans, and the frame scripts a kind
// adds. One template builds a fresh clip every time its room view is entered.
//
// Coordinates: every node's `at` is its rectangle [x, y, w, h] in its parent's
// space measured from the parent's top-left corner (a room's parent is the
// 800 x 480 stage area). The built clip's registration point is the centre of
// that rectangle, so a dragged item is held by its centre and resizing an icon
// keeps it centred.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/look.h"

namespace engine {

struct ClipTemplate;

struct PartTemplate {
    std::shared_ptr<ClipTemplate> tmpl;
    int first = 1;   // frame span on the parent's timeline
    int last = 0;    // 0: to the parent's last frame
};

struct ClipTemplate {
    std::string name;
    std::string kind;        // "" for plain art and named parts
    int line = 0;            // where it was declared, for messages

    // layout (parent space, from its top-left) and look
    platform::Rect at{0, 0, 0, 0};
    platform::Look look;
    platform::FrameLooks looks;  // per-frame looks (clips built share them)
    double alpha = 1;
    bool visible = true;
    bool hand_cursor = false;
    bool mouse_enabled = true;
    bool mouse_children = true;

    // text instead of a clip (clock, score, walkthrough lines)
    bool is_text = false;
    std::string text;
    double font_size = 16;
    std::uint32_t text_colour = 0x000000;
    bool bold = false;

    // timeline
    int frames = 1;
    std::map<int, std::string> labels;
    std::map<int, std::vector<platform::FrameScript>> scripts;  // run in order on arrival
    bool plays = false;  // plain clips stop on frame 1 unless they play
    std::vector<PartTemplate> parts;
    // Run after the clip is made and before it is added (and enters frame 1).
    std::vector<std::function<void(platform::Clip&)>> on_built;

    // --- helpers for kinds ---
    void add_script(int frame, platform::FrameScript script) {
        scripts[frame].push_back(std::move(script));
        forget_builds();
    }
    std::optional<int> frame_of(const std::string& label) const;
    // Finds a part by name (recursively when `deep`), or null.
    const PartTemplate* find_part(const std::string& part_name, bool deep = false) const;
    PartTemplate* find_part(const std::string& part_name, bool deep = false);
    // Whether a part of that name stands on `frame`.
    bool part_on_frame(const std::string& part_name, int frame) const;

    // To be called when this template or one of its parts changed after it was
    // built (a kind lays its parts out by building them while it is read).
    void forget_builds();

    // A fresh instance: the clip with its geometry, looks, spans and scripts.
    // `parent_origin` is the parent's top-left corner in the parent's local
    // coordinates ({0, 0} for the main clip, {-w/2, -h/2} for a centred node).
    platform::DisplayPtr build(platform::Point parent_origin = {0, 0}) const;
    // A span on frames first..last that builds the template (shared, not copied).
    static platform::ChildSpan span_of(std::shared_ptr<const ClipTemplate> tmpl, int first, int last,
                                       platform::Point parent_origin = {0, 0});
    // This node's top-left corner in its own local coordinates (for its parts).
    platform::Point origin() const { return {-at.w / 2, -at.h / 2}; }

private:
    // The timeline every clip built from this template shares (labels, one
    // script per frame, the parts' spans), made on the first build: building
    // a clip copies none of them. Null for a template with none of them.
    const std::shared_ptr<const platform::Timeline>& timeline() const;
    mutable std::shared_ptr<const platform::Timeline> timeline_;
    mutable bool timeline_made_ = false;
};

// Places `obj` by its rectangle `at` given from the parent's top-left corner
// (`parent_origin` in the parent's local coordinates): registration point at
// the rectangle's centre, own_rect centred on it.
void place_centred(platform::DisplayObject& obj, const platform::Rect& at, platform::Point parent_origin);

}  // namespace engine
