/*
 * Turns templates into live display objects. build() makes a new text field or clip on each call,
 * while a clip's labels, scripts and parts go into one timeline that is made on first use and
 * shared by later builds. That timeline holds a span per part, and a span calls build() on the
 * part's template, which is how nested clips come about. Changing labels, scripts or parts after
 * the first build therefore needs forget_builds().
 */
#include "engine/clip_template.h"

namespace engine {

using platform::Clip;
using platform::DisplayPtr;

// Puts the object's own origin at the centre of its rectangle. With a parent origin of 0,0, a rect
// at 10,20 sized 40 x 30 gives position 30,35 and an own_rect starting at -20,-15.
void place_centred(platform::DisplayObject& obj, const platform::Rect& at, platform::Point parent_origin) {
    obj.x = parent_origin.x + at.x + at.w / 2;
    obj.y = parent_origin.y + at.y + at.h / 2;
    obj.own_rect = {-at.w / 2, -at.h / 2, at.w, at.h};
}

std::optional<int> ClipTemplate::frame_of(const std::string& label) const {
    for (const auto& [f, l] : labels)
        if (l == label) return f;
    return std::nullopt;
}

// Direct parts are all tried before any nested one, so a direct part wins over a deeper one of the
// same name.
const PartTemplate* ClipTemplate::find_part(const std::string& part_name, bool deep) const {
    for (const auto& p : parts)
        if (p.tmpl->name == part_name) return &p;
    if (deep)
        for (const auto& p : parts)
            if (auto* f = p.tmpl->find_part(part_name, true)) return f;
    return nullptr;
}

// A new first, last or tmpl set through this pointer does not reach a timeline already made, which
// holds copies of them.
PartTemplate* ClipTemplate::find_part(const std::string& part_name, bool deep) {
    return const_cast<PartTemplate*>(static_cast<const ClipTemplate*>(this)->find_part(part_name, deep));
}

bool ClipTemplate::part_on_frame(const std::string& part_name, int frame) const {
    for (const auto& p : parts) {
        // A last of 0 means up to the template's final frame: with 10 frames, first 4 and last 0
        // cover 4 to 10. The scan goes on after a failed span because several parts may share a
        // name.
        int last = p.last > 0 ? p.last : frames;
        if (p.tmpl->name == part_name && p.first <= frame && frame <= last) return true;
    }
    return false;
}

void ClipTemplate::forget_builds() {
    timeline_.reset();
    timeline_made_ = false;
    for (auto& p : parts)
        if (p.tmpl) p.tmpl->forget_builds();
}

const std::shared_ptr<const platform::Timeline>& ClipTemplate::timeline() const {
    if (timeline_made_) return timeline_;
    // Set before the early return so that a null result is remembered too; null tells build() to
    // make a clip from the frame count alone.
    timeline_made_ = true;
    if (labels.empty() && scripts.empty() && parts.empty()) return timeline_;
    auto tl = std::make_shared<platform::Timeline>();
    tl->frames = std::max(1, frames);
    for (const auto& [f, l] : labels) tl->set_label(f, l);
    for (const auto& [frame, list] : scripts) {
        if (list.empty()) continue;
        if (list.size() == 1) {
            tl->set_script(frame, std::make_shared<const platform::FrameScript>(list.front()));
            continue;
        }
        // Copied into the closure, so the script does not depend on this template's list. If the
        // second of three scripts on frame 5 moves the clip to 8, the third is skipped.
        auto all = list;
        int f = frame;
        tl->set_script(frame, std::make_shared<const platform::FrameScript>([all, f](Clip& clip) {
            for (const auto& s : all) {
                s(clip);
                // A script that moved the clip on leaves this frame's rest unrun.
                if (clip.current_frame() != f) return;
            }
        }));
    }
    platform::Point mine = origin();
    tl->spans.reserve(parts.size());
    for (const auto& p : parts) {
        int last = p.last > 0 ? p.last : frames;
        tl->add_span(span_of(p.tmpl, p.first, last, mine));
    }
    timeline_ = std::move(tl);
    return timeline_;
}

DisplayPtr ClipTemplate::build(platform::Point parent_origin) const {
    DisplayPtr obj;
    if (is_text) {
        auto t = std::make_shared<platform::TextField>(name);
        t->text = text;
        t->font_size = font_size;
        t->colour = text_colour;
        t->bold = bold;
        t->align = platform::TextField::Align::centre;
        obj = t;
    } else {
        const auto& tl = timeline();
        auto c = tl ? std::make_shared<Clip>(name, tl) : std::make_shared<Clip>(name, frames);
        c->frame_looks = looks;
        if (!plays) c->stop();
        obj = c;
    }
    obj->look = look;
    place_centred(*obj, at, parent_origin);
    obj->alpha = alpha;
    obj->visible = visible;
    obj->hand_cursor = hand_cursor;
    obj->mouse_enabled = mouse_enabled;
    obj->mouse_children = mouse_children;
    // Hooks run last, so they see the finished object and what they set is not overwritten; it has
    // not been handed to a parent yet.
    if (auto* c = obj->as_clip())
        for (const auto& hook : on_built) hook(*c);
    return obj;
}

// The span shares ownership of the template, keeping it alive for later builds. make receives it
// as an untyped pointer, so source must always be a ClipTemplate for the cast to hold.
platform::ChildSpan ClipTemplate::span_of(std::shared_ptr<const ClipTemplate> tmpl, int first, int last,
                                          platform::Point parent_origin) {
    platform::ChildSpan span{first, last, {}};
    span.make = [](const void* t, platform::Point o) { return static_cast<const ClipTemplate*>(t)->build(o); };
    span.source = std::move(tmpl);
    span.origin = parent_origin;
    return span;
}

}  // namespace engine
