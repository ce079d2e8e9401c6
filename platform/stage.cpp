#include "platform/stage.h"

#include <algorithm>
#include <cmath>

#include "platform/clip.h"

namespace platform {
namespace {

std::shared_ptr<DisplayObject> share(DisplayObject* o) {
    if (!o) return nullptr;
    // A child is owned by its parent, so it can be shared without a weak copy.
    if (o->parent()) return o->shared_from_this();
    if (auto s = o->weak_from_this().lock()) return s;
    // A stage that is not shared-owned: a non-owning handle.
    return std::shared_ptr<DisplayObject>(std::shared_ptr<DisplayObject>{}, o);
}

std::size_t depth_of(const DisplayObject* o) {
    std::size_t n = 0;
    for (; o; o = o->parent()) ++n;
    return n;
}

// A coordinate carried into an object's units. Most objects are unscaled:
// dividing by one gives the same value, so the slow division is left out.
inline double into(double v, double at, double scale) {
    if (scale == 1) return v - at;
    return scale != 0 ? (v - at) / scale : 0;
}

Point to_child(const DisplayObject& c, Point p) { return {into(p.x, c.x, c.scale_x), into(p.y, c.y, c.scale_y)}; }

bool inside_own(const DisplayObject& o, Point p) {
    if (!o.own_rect.contains(p)) return false;
    const Look* lk = &o.look;
    if (auto* c = o.as_clip()) lk = &c->effective_look();
    if (lk->shape == Shape::ellipse) {
        Point c = o.own_rect.centre();
        double rx = o.own_rect.w / 2, ry = o.own_rect.h / 2;
        double dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
    return true;
}

// Whether a leaf draws at p, given in its parent's units. Most leaves are
// passed over once the point is carried across: a piece of a row that misses,
// or one that draws nothing (an empty own_rect has no x, or no y, inside it).
inline bool leaf_draws_at(const DisplayObject& c, Point p) {
    const Rect& r = c.own_rect;
    double qx = into(p.x, c.x, c.scale_x);
    if (!(qx >= r.x && qx < r.right())) return false;
    double qy = into(p.y, c.y, c.scale_y);
    if (!(qy >= r.y && qy < r.bottom())) return false;
    Point q{qx, qy};
    return (!c.mask || c.mask->contains(q)) && inside_own(c, q);
}

// Whether anything visible inside o draws at p (input switches ignored).
bool hit_any(const DisplayObject& o, Point p, const DisplayObject* skip) {
    if (o.mask && !o.mask->contains(p)) return false;
    for (auto it = o.children().rbegin(); it != o.children().rend(); ++it) {
        const DisplayObject& c = **it;
        if (!c.visible || &c == skip) continue;
        if (c.children().empty() ? leaf_draws_at(c, p) : hit_any(c, to_child(c, p), skip)) return true;
    }
    return inside_own(o, p);
}

// The topmost target inside o, as a plain pointer: the caller shares only the
// one it returns. Mostly nothing is dragged, and then no object is compared
// with the one to skip (Skips false, skip null).
template <bool Skips>
const DisplayObject* hit_in(const DisplayObject& o, Point p, const DisplayObject* skip) {
    if (o.mask && !o.mask->contains(p)) return nullptr;
    if (!o.mouse_children) return o.mouse_enabled && hit_any(o, p, skip) ? &o : nullptr;
    const auto& kids = o.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const DisplayObject& c = **it;
        if (!c.visible || (Skips && &c == skip)) continue;
        if (c.children().empty()) {
            // Most objects are leaves: a leaf is its own target or none.
            if (c.mouse_enabled && leaf_draws_at(c, p)) return &c;
            continue;
        }
        // A container that stands in for its children but takes no input
        // itself can hold no target.
        if (!c.mouse_children && !c.mouse_enabled) continue;
        if (const DisplayObject* r = hit_in<Skips>(c, to_child(c, p), skip)) return r;
    }
    // Containers mostly draw nothing themselves.
    return o.mouse_enabled && o.own_rect.contains(p) && inside_own(o, p) ? &o : nullptr;
}

const DisplayObject* hit_in(const DisplayObject& o, Point p, const DisplayObject* skip) {
    return skip ? hit_in<true>(o, p, skip) : hit_in<false>(o, p, nullptr);
}

// The clips a frame tick may move, in display order, parents first. A
// one-frame clip never moves (even when a script starts it during the tick),
// so it is not kept; branches without a clip that moves are not walked.
void collect_clips(DisplayObject& o, std::vector<Clip*>& out) {
    std::size_t below = o.ticking_clips();
    if (auto* c = o.as_clip(); c && c->total_frames() > 1) {
        out.push_back(c);
        --below;
    }
    for (const auto& ch : o.children()) {
        if (below == 0) break;
        if (const std::size_t n = ch->ticking_clips()) {
            collect_clips(*ch, out);
            below -= n;
        }
    }
}

struct DrawnPiece {
    Rect box;  // on the stage
    bool ellipse;
};

void collect_pieces(const DisplayObject& o, std::vector<DrawnPiece>& out, std::optional<Rect> clip_rect) {
    if (!o.visible) return;
    if (o.mask) {
        Rect m = o.mask.value();
        Point a = o.local_to_global({m.x, m.y}), b = o.local_to_global({m.right(), m.bottom()});
        Rect g{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        clip_rect = clip_rect ? clip_rect->intersection(g) : g;
    }
    if (!o.own_rect.empty()) {
        const Look* lk = &o.look;
        if (auto* c = o.as_clip()) lk = &c->effective_look();
        bool draws = lk->draws() || dynamic_cast<const TextField*>(&o) != nullptr;
        if (draws) {
            Point a = o.local_to_global({o.own_rect.x, o.own_rect.y});
            Point b = o.local_to_global({o.own_rect.right(), o.own_rect.bottom()});
            Rect g{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
            if (clip_rect) g = g.intersection(*clip_rect);
            if (!g.empty()) out.push_back({g, lk->shape == Shape::ellipse});
        }
    }
    for (const auto& c : o.children()) collect_pieces(*c, out, clip_rect);
}

bool piece_covers(const DrawnPiece& d, double px, double py) {
    if (!d.box.contains({px, py})) return false;
    if (!d.ellipse) return true;
    Point c = d.box.centre();
    double dx = (px - c.x) / (d.box.w / 2), dy = (py - c.y) / (d.box.h / 2);
    return dx * dx + dy * dy <= 1.0;
}

}  // namespace

DisplayPtr hit_object(const DisplayObject& root, Point p, const DisplayObject* skip) {
    return share(const_cast<DisplayObject*>(hit_in(root, to_child(root, p), skip)));
}

bool pixel_overlap(const DisplayObject& a, const DisplayObject& b) {
    std::vector<DrawnPiece> pa, pb;
    collect_pieces(a, pa, std::nullopt);
    collect_pieces(b, pb, std::nullopt);
    for (const auto& x : pa)
        for (const auto& y : pb) {
            Rect i = x.box.intersection(y.box);
            if (i.empty()) continue;
            if (!x.ellipse && !y.ellipse) return true;
            // Test pixel centres of the shared box.
            for (double py = std::floor(i.y) + 0.5; py < i.bottom(); py += 1)
                for (double px = std::floor(i.x) + 0.5; px < i.right(); px += 1)
                    if (piece_covers(x, px, py) && piece_covers(y, px, py)) return true;
        }
    return false;
}

Stage::Stage(double width, double height) : width_(width), height_(height) {
    name = "stage";
    own_rect = {0, 0, width, height};
}

DisplayPtr Stage::hit(Point p) const {
    auto d = dragged_.lock();
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const DisplayObject& c = **it;
        if (!c.visible || &c == d.get()) continue;
        if (const DisplayObject* r = hit_in(c, to_child(c, p), d.get())) return share(const_cast<DisplayObject*>(r));
    }
    return share(const_cast<Stage*>(this));
}

void Stage::dispatch_bubbling(EventType type, const DisplayPtr& target, Point p) {
    DisplayObject* first = target.get();
    while (first && !first->has_listeners(type)) first = first->parent();
    if (!first) return;
    // Below the first listener nothing runs. From it up the whole path is held
    // first: a handler may take any of it off the tree.
    std::vector<DisplayPtr> chain;
    chain.reserve(depth_of(first));
    for (DisplayObject* o = first; o; o = o->parent()) chain.push_back(share(o));
    for (auto& o : chain) {
        if (!o->has_listeners(type)) continue;
        Event e{type, target, o, p};
        o->dispatch(e);
    }
}

void Stage::update_rollover(const DisplayPtr& now_under, Point p) {
    // The pointer mostly stays over the same path: then nothing rolls.
    std::size_t depth = 0;
    bool same = true;
    for (DisplayObject* o = now_under.get(); o; o = o->parent(), ++depth) {
        if (depth >= over_chain_.size() || !over_chain_[over_chain_.size() - 1 - depth].is(o)) {
            same = false;
            break;
        }
    }
    if (same && depth == over_chain_.size()) return;
    // When nobody on either path listens, the new path is only noted.
    bool heard = false;
    for (DisplayObject* o = now_under.get(); o && !heard; o = o->parent())
        heard = o->has_listeners(EventType::roll_over);
    // Only looked at, so an entry still alive is read through its plain pointer.
    for (std::size_t i = 0; i < over_chain_.size() && !heard; ++i)
        if (!over_chain_[i].weak.expired()) heard = over_chain_[i].raw->has_listeners(EventType::roll_out);
    if (!heard) {
        over_chain_.resize(depth_of(now_under.get()));
        std::size_t i = over_chain_.size();
        // The outer part of the path mostly stays: entries that still hold their object are kept.
        for (DisplayObject* o = now_under.get(); o; o = o->parent())
            if (!over_chain_[--i].is(o)) over_chain_[i] = {o->weak_from_this(), o};
        return;
    }
    std::vector<DisplayPtr> next(depth_of(now_under.get()));  // outermost first
    {
        std::size_t i = next.size();
        for (DisplayObject* o = now_under.get(); o; o = o->parent()) next[--i] = share(o);
    }
    std::vector<DisplayPtr> old;
    old.reserve(over_chain_.size());
    for (auto& w : over_chain_)
        if (auto s = w.weak.lock()) old.push_back(std::move(s));
    auto in = [](const std::vector<DisplayPtr>& v, const DisplayPtr& o) {
        return std::any_of(v.begin(), v.end(), [&](const DisplayPtr& x) { return x.get() == o.get(); });
    };
    over_chain_.clear();
    for (auto& o : next) over_chain_.push_back({o, o.get()});
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        if ((*it)->has_listeners(EventType::roll_out) && !in(next, *it)) {
            Event e{EventType::roll_out, *it, *it, p};
            (*it)->dispatch(e);
        }
    for (auto& o : next)
        if (o->has_listeners(EventType::roll_over) && !in(old, o)) {
            Event e{EventType::roll_over, o, o, p};
            o->dispatch(e);
        }
}

void Stage::follow_drag() {
    auto d = dragged_.lock();
    if (!d) return;
    if (!d->parent()) {
        dragged_.reset();
        return;
    }
    Point l = d->parent()->global_to_local(pointer_);
    d->x = l.x;
    d->y = l.y;
}

void Stage::pointer_down(Point p) {
    pointer_ = p;
    down_ = true;
    follow_drag();
    press(p, hit(p));
}

void Stage::press(Point p, const DisplayPtr& target, bool rolled) {
    if (!rolled) update_rollover(target, p);
    press_target_ = target;
    dispatch_bubbling(EventType::press, target, p);
}

DisplayPtr Stage::tap(Point p, const DisplayObject* only_on) {
    // A dragged object is never a target, so where it was left does not
    // change what is under p.
    auto under = hit(p);
    if (only_on && !only_on->contains(under.get())) return under;
    pointer_ = p;
    follow_drag();
    const auto handlers = ListenerTable::handlers_run();
    const auto tree = tree_generation();
    move_over(p, under);
    // When the move ran no handler, the press lands on what the move found.
    bool unchanged = handlers == ListenerTable::handlers_run() && tree == tree_generation() && !dragged_.lock();
    down_ = true;
    follow_drag();
    auto pressed = unchanged ? under : hit(p);
    const auto press_handlers = ListenerTable::handlers_run();
    const auto press_tree = tree_generation();
    press(p, pressed, unchanged);  // the move already rolled over what it found
    // Likewise the release lands on what was pressed when the press ran none.
    unchanged = press_handlers == ListenerTable::handlers_run() && press_tree == tree_generation() && !dragged_.lock();
    release(p, false, unchanged ? pressed : nullptr);
    return under;
}

DisplayPtr Stage::held_control() const {
    if (!down_) return nullptr;
    auto pressed = press_target_.lock();
    if (!pressed || pressed.get() == this) return nullptr;
    DisplayObject* control = nullptr;
    for (DisplayObject* o = pressed.get(); o && o != this; o = o->parent()) {
        if (o->hand_cursor || o->has_listeners(EventType::press) || o->has_listeners(EventType::click)) {
            control = o;
            break;
        }
    }
    if (!control) return nullptr;
    if (auto d = dragged_.lock(); d && (control->contains(d.get()) || d->contains(control))) return nullptr;
    auto under = hit(pointer_);
    if (!under || !control->contains(under.get())) return nullptr;
    Rect b = control->stage_bounds();
    if (b.w * b.h >= 0.9 * width_ * height_) return nullptr;
    return control->shared_from_this();
}

void Stage::pointer_up(Point p, bool touch_released) { release(p, touch_released, nullptr); }

void Stage::release(Point p, bool touch_released, DisplayPtr under) {
    pointer_ = p;
    down_ = false;
    follow_drag();
    auto t = under ? std::move(under) : hit(p);
    auto pressed = press_target_.lock();
    press_target_.reset();
    const auto handlers = ListenerTable::handlers_run();
    dispatch_bubbling(EventType::release, t, p);
    if (pressed && pressed == t) dispatch_bubbling(EventType::click, t, p);
    if (touch_released) update_rollover(nullptr, p);
    else update_rollover(handlers == ListenerTable::handlers_run() ? t : hit(p), p);  // as found, if nothing ran
}

void Stage::pointer_move(Point p) {
    pointer_ = p;
    follow_drag();
    move_over(p, hit(p));
}

void Stage::move_over(Point p, const DisplayPtr& under) {
    update_rollover(under, p);
    dispatch_bubbling(EventType::pointer_move, under, p);
}

void Stage::pointer_leave() {
    update_rollover(nullptr, pointer_);
    down_ = false;
    press_target_.reset();
    Event e{EventType::stage_leave, share(this), share(this), pointer_};
    dispatch(e);
}

void Stage::start_drag(const DisplayPtr& obj) {
    dragged_ = obj;
    follow_drag();
}

void Stage::stop_drag() { dragged_.reset(); }

void Stage::tick_clip(const TickedClip& entry) {
    const auto& [weak, raw] = entry;
    if (weak.expired() || !raw->playing()) return;
    // A clip holds itself while it enters a frame, so its scripts may remove it.
    if (raw->root() != this) return;
    raw->advance();
}

void Stage::advance_clips() {
    if (advancing_) {
        // A frame script ticked the stage: tick a list of its own and leave
        // the outer one alone.
        std::vector<Clip*> found;
        collect_clips(*this, found);
        std::vector<TickedClip> nested;
        nested.reserve(found.size());
        for (Clip* c : found) nested.emplace_back(c->weak_from_this(), c);
        for (const auto& entry : nested) tick_clip(entry);
        return;
    }
    // The list is taken at the start of the tick: clips added by a frame script
    // wait for the next one. Most ticks change no tree, so the walk is skipped.
    if (!clips_known_ || clips_generation_ != ticking_generation()) {
        found_.clear();
        collect_clips(*this, found_);
        // An entry still holding the same live clip keeps its weak pointer.
        clips_.resize(found_.size());
        for (std::size_t i = 0; i < found_.size(); ++i)
            if (clips_[i].second != found_[i] || clips_[i].first.expired())
                clips_[i] = {found_[i]->weak_from_this(), found_[i]};
        clips_generation_ = ticking_generation();
        clips_known_ = true;
        playing_known_ = false;
    }
    // Most clips on the display stand still: only those playing when last
    // looked at are visited, until some clip starts playing.
    if (!playing_known_ || playing_generation_ != Clip::play_generation()) {
        playing_.clear();
        for (std::size_t i = 0; i < clips_.size(); ++i)
            if (!clips_[i].first.expired() && clips_[i].second->playing()) playing_.push_back(i);
        playing_generation_ = Clip::play_generation();
        playing_known_ = true;
    }
    advancing_ = true;
    const std::uint64_t started = Clip::play_generation();
    for (std::size_t i : playing_) {
        tick_clip(clips_[i]);
        if (Clip::play_generation() != started) {
            // A frame script started a clip: one further on may play in this tick.
            for (++i; i < clips_.size(); ++i) tick_clip(clips_[i]);
            break;
        }
    }
    advancing_ = false;
}

}  // namespace platform
