/*
 * Keeps both ends of each parent-child link in step as objects enter, leave and move in the tree,
 * and converts points and bounds through position and scale. An insertion or removal also updates
 * the ticking-clip counts of the objects above and the shared generation counters that tell others
 * to rebuild their lists. Geometry is not cached: a query walks up the parents or down the visible
 * children afresh.
 */
#include "platform/display_object.h"

#include <algorithm>

#include "platform/clip.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/stage.h"

namespace platform {

DisplayObject::~DisplayObject() {
    if (!children_.empty()) note_tree_changed();
    // Children may outlive this object through other shared_ptrs; their plain back pointers would
    // then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

double DisplayObject::width() const { return local_bounds().w * scale_x; }
double DisplayObject::height() const { return local_bounds().h * scale_y; }

void DisplayObject::set_width(double w) {
    double lw = local_bounds().w;
    // local_bounds leaves out this object's own scale, so the new scale replaces the old one:
    // bounds 50 wide set to 100 give scale_x 2, whatever it was before. With no width there is
    // nothing to scale and the call does nothing.
    if (lw > 0) scale_x = w / lw;
}

void DisplayObject::set_height(double h) {
    double lh = local_bounds().h;
    if (lh > 0) scale_y = h / lh;
}

void DisplayObject::add_child(const std::shared_ptr<DisplayObject>& c) {
    add_child_at(c, children_.size());
}

void DisplayObject::add_child_at(const std::shared_ptr<DisplayObject>& c, std::size_t index) {
    // Putting an ancestor under its own descendant would close a loop, and walks up the parents
    // such as root() would never end.
    if (!c || c.get() == this || c->contains(this)) {
        log_error("display: refused to add an object under itself");
        return;
    }
    // `c` may refer to the old parent's own slot in children_, which remove_child empties and
    // erases; this copy keeps the object alive and reachable.
    auto keep = c;
    if (c->parent_ == this) {
        // Moving within the same parent is a re-order.
        set_child_index(c, index);
        return;
    }
    if (c->parent_) c->parent_->remove_child(c);
    insert_new_child(keep, index);
}

void DisplayObject::insert_new_child(const std::shared_ptr<DisplayObject>& c, std::size_t index) {
    // An index past the end means on top.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), c);
    note_tree_changed();
    c->parent_ = this;
    // Counted before on_added: children a clip builds as it starts count
    // themselves on their way in.
    if (c->ticking_) carry_ticking(this, c->ticking_, true);
    c->on_added();
}

void DisplayObject::carry_ticking(DisplayObject* from, std::size_t n, bool in) {
    // `n` covers the child's whole subtree: adding one that holds 3 ticking clips to a container
    // with 2 makes 5 there and adds 3 to each ancestor. The child's own count stays as it is,
    // ready for its next parent.
    for (DisplayObject* p = from; p; p = p->parent_) p->ticking_ = in ? p->ticking_ + n : p->ticking_ - n;
    ++ticking_generation_;
}

bool DisplayObject::remove_child(const std::shared_ptr<DisplayObject>& c) {
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it == children_.end()) return false;
    // Taken out before the erase, since `c` may be this very slot (remove_all_children passes
    // children_.back()); from here on only `keep` is used.
    auto keep = std::move(*it);
    children_.erase(it);
    note_tree_changed();
    if (keep->ticking_) carry_ticking(this, keep->ticking_, false);
    unlink_removed(keep, stage());
    return true;
}

void DisplayObject::unlink_removed(const std::shared_ptr<DisplayObject>& c, Stage* st) {
    c->parent_ = nullptr;
    c->span_owner_ = nullptr;
    if (st && st->dragged() == c) st->stop_drag();
}

void DisplayObject::remove_from_parent() {
    // The temporary shared_ptr keeps this object alive until the call returns, even if the parent
    // held the last reference.
    if (parent_) parent_->remove_child(shared_from_this());
}

void DisplayObject::remove_all_children() {
    while (!children_.empty()) remove_child(children_.back());
}

const std::shared_ptr<DisplayObject>* DisplayObject::find_child(std::string_view n) const {
    // Sibling names mostly share a length and a stem ("b1", "b2"): the last
    // letter tells them apart before a full compare.
    for (const auto& c : children_) {
        const std::string& cn = c->name;
        // Sizes are equal here, so the n.empty() test also keeps back() off an empty name.
        if (cn.size() == n.size() && (n.empty() || cn.back() == n.back()) && std::string_view(cn) == n) return &c;
    }
    return nullptr;
}

std::shared_ptr<DisplayObject> DisplayObject::child(std::string_view n) const {
    const auto* c = find_child(n);
    return c ? *c : nullptr;
}

std::shared_ptr<DisplayObject> DisplayObject::child_at(std::size_t i) const {
    return i < children_.size() ? children_[i] : nullptr;
}

std::optional<std::size_t> DisplayObject::child_index(const DisplayObject* c) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return i;
    return std::nullopt;
}

void DisplayObject::set_child_index(const std::shared_ptr<DisplayObject>& c, std::size_t index) {
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it == children_.end()) return;
    auto keep = *it;
    children_.erase(it);
    // The index counts positions after the child was taken out: moving a to 1 in a, b, c gives b,
    // a, c.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    note_tree_changed();
    // No count changes on a re-order, but the order in which clips tick does.
    if (keep->ticking_) ++ticking_generation_;
}

bool DisplayObject::contains(const DisplayObject* other) const {
    for (const DisplayObject* p = other; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void DisplayObject::reparent(const std::shared_ptr<DisplayObject>& new_parent, bool keep_screen_position) {
    if (!new_parent) return;
    auto keep = shared_from_this();
    if (keep_screen_position) {
        // x and y are in the parent's units, so the parent converts them, not this object.
        Point g = parent_ ? parent_->local_to_global({x, y}) : Point{x, y};
        // Scale is kept relative to the screen too.
        double gsx = scale_x, gsy = scale_y;
        for (DisplayObject* p = parent_; p; p = p->parent_) {
            gsx *= p->scale_x;
            gsy *= p->scale_y;
        }
        double psx = 1, psy = 1;
        for (DisplayObject* p = new_parent.get(); p; p = p->parent_) {
            psx *= p->scale_x;
            psy *= p->scale_y;
        }
        Point l = new_parent->global_to_local(g);
        x = l.x;
        y = l.y;
        // Scale 1 under a parent of 2, moved under one of 4, becomes 0.5. A zero scale above
        // cannot be divided out, so this object's own is left alone.
        if (psx != 0) scale_x = gsx / psx;
        if (psy != 0) scale_y = gsy / psy;
    }
    new_parent->add_child(keep);
}

std::shared_ptr<DisplayObject> DisplayObject::find_path(std::string_view dotted) const {
    // Walked without copying the parts; only the object found is shared.
    const DisplayObject* at = this;
    std::string_view rest = dotted;
    for (;;) {
        std::size_t dot = rest.find('.');
        // Without a dot, substr takes all that is left, so the last part needs no special case.
        const auto* c = at->find_child(rest.substr(0, dot));
        if (!c) return nullptr;
        if (dot == std::string_view::npos) return *c;
        at = c->get();
        rest.remove_prefix(dot + 1);
    }
}

DisplayObject* DisplayObject::root() {
    DisplayObject* p = this;
    while (p->parent_) p = p->parent_;
    return p;
}

Stage* DisplayObject::stage() { return root()->as_stage(); }

Point DisplayObject::local_to_global(Point p) const {
    for (const DisplayObject* o = this; o; o = o->parent_) p = o->local_to_parent(p);
    return p;
}

Point DisplayObject::global_to_local(Point p) const {
    // The outermost transform has to be undone first, but the links only lead upwards, hence the
    // list walked backwards. With x 10 and scale 2, a parent's 30 becomes 10; a zero scale has no
    // inverse and gives 0.
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = this; o; o = o->parent_) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const DisplayObject* o = *it;
        p.x = o->scale_x != 0 ? (p.x - o->x) / o->scale_x : 0;
        p.y = o->scale_y != 0 ? (p.y - o->y) / o->scale_y : 0;
    }
    return p;
}

Rect DisplayObject::local_bounds() const {
    Rect r = own_rect;
    for (const auto& c : children_)
        if (c->visible) r = r.united(c->bounds_in_parent());
    // Applied after the union, so the mask cuts children as well as own_rect.
    if (mask) r = r.intersection(*mask);
    return r;
}

Rect DisplayObject::bounds_in_parent() const {
    Rect l = local_bounds();
    if (l.empty()) return {};
    Point a = local_to_parent({l.x, l.y});
    Point b = local_to_parent({l.right(), l.bottom()});
    // A negative scale swaps the corners: 0..10 at x 50 with scale -1 maps to 50 and 40, giving x
    // 40 and width 10.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect DisplayObject::stage_bounds() const {
    Rect l = local_bounds();
    if (l.empty()) {
        // An empty object still reports where it is, with no size; hit tests reject such a
        // rectangle.
        Point p = local_to_global({0, 0});
        return {p.x, p.y, 0, 0};
    }
    Point a = local_to_global({l.x, l.y});
    Point b = local_to_global({l.right(), l.bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool DisplayObject::shown() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible) return false;
    return true;
}

bool DisplayObject::takes_input() const {
    if (!shown() || !mouse_enabled) return false;
    for (const DisplayObject* o = parent_; o; o = o->parent_)
        if (!o->mouse_children) return false;
    return true;
}

bool DisplayObject::hit_test_object(const DisplayObject& other) const {
    return stage_bounds().intersects(other.stage_bounds());
}

bool DisplayObject::hit_test_point(Point p) const { return stage_bounds().contains(p); }

bool DisplayObject::add_listener(EventType type, const std::string& key, Handler handler, Scope* scope) {
    bool added = listeners_.add(type, key, std::move(handler));
    // A duplicate key must not be tied to this scope, or its end would remove the listener
    // registered earlier.
    if (added && scope) remove_listener_on_end(*scope, type, key);
    return added;
}

void DisplayObject::remove_listener_on_end(Scope& scope, EventType type, const std::string& key) {
    // Held weakly so that a pending scope does not keep the object alive.
    std::weak_ptr<DisplayObject> weak = weak_from_this();
    if (weak.expired()) {
        // Not shared-owned (a stage on the stack): it outlives what listens to it.
        scope.on_end([this, type, key] { remove_listener(type, key); });
    } else {
        scope.on_end([weak, type, key] {
            if (auto o = weak.lock()) o->remove_listener(type, key);
        });
    }
}

bool DisplayObject::remove_listener(EventType type, const std::string& key) { return listeners_.remove(type, key); }


void DisplayObject::on_added() {
    if (listeners_.has_any(EventType::added)) {
        Event e{EventType::added, shared_from_this(), shared_from_this(), {}};
        listeners_.dispatch(e);
    }
}

}  // namespace platform
