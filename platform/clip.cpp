#include "platform/clip.h"

#include "platform/log.h"

namespace platform {
namespace {
int g_script_depth = 0;  // depth of nested frame entries (script chains)
}

Clip::Clip(std::string n, int total_frames) : DisplayObject(std::move(n)), total_frames_(std::max(1, total_frames)) {}

void Clip::set_total_frames(int n) {
    total_frames_ = std::max(1, n);
    note_tree_changed();
}

void Clip::grow_to(int frames) {
    if (frames <= total_frames_) return;
    total_frames_ = frames;
    note_tree_changed();
}

void Clip::set_label(int frame, const std::string& label) {
    if (frame >= 1) {
        labels_[frame] = label;
        grow_to(frame);
    }
}

std::optional<int> Clip::frame_of(const std::string& label) const {
    for (const auto& [f, l] : labels_)
        if (l == label) return f;
    return std::nullopt;
}

void Clip::set_script(int frame, FrameScript script) {
    set_script(frame, std::make_shared<const FrameScript>(std::move(script)));
}

void Clip::set_script(int frame, std::shared_ptr<const FrameScript> script) {
    if (frame < 1) return;
    grow_to(frame);
    scripts_[frame] = std::move(script);
}

void Clip::add_span(ChildSpan span) {
    grow_to(span.last);
    spans_.push_back(std::move(span));
    // A span added after the clip started and covering the current frame is built now.
    if (started_) {
        std::size_t i = spans_.size() - 1;
        if (spans_[i].first <= current_ && current_ <= spans_[i].last && spans_[i].builds()) {
            if (auto c = spans_[i].make_child()) insert_span_child(i, c);
        }
    }
}

const Look& Clip::effective_look() const {
    auto it = frame_looks.upper_bound(current_);
    if (it == frame_looks.begin()) return look;
    --it;
    return it->second;
}

std::string Clip::current_label() const {
    auto it = labels_.upper_bound(current_);
    if (it == labels_.begin()) return "";
    --it;
    return it->second;
}

std::string Clip::frame_label() const {
    auto it = labels_.find(current_);
    return it == labels_.end() ? "" : it->second;
}

bool Clip::goto_and_stop(int frame) {
    playing_ = false;
    return go(frame);
}

bool Clip::goto_and_stop(const std::string& label) {
    auto f = frame_of(label);
    playing_ = false;
    if (!f) {
        log_error("clip '" + name + "': no frame labelled '" + label + "'");
        return false;
    }
    return go(*f);
}

bool Clip::goto_and_play(int frame) {
    playing_ = true;
    return go(frame);
}

bool Clip::goto_and_play(const std::string& label) {
    auto f = frame_of(label);
    if (!f) {
        log_error("clip '" + name + "': no frame labelled '" + label + "'");
        return false;
    }
    playing_ = true;
    return go(*f);
}

void Clip::next_frame() {
    playing_ = false;
    if (current_ < total_frames_) go(current_ + 1);
}

void Clip::prev_frame() {
    playing_ = false;
    if (current_ > 1) go(current_ - 1);
}

void Clip::advance() {
    if (!playing_) return;
    int next = current_ < total_frames_ ? current_ + 1 : 1;
    if (next == current_) return;  // a one-frame clip has nothing to play
    go(next);
}

bool Clip::go(int frame) {
    if (frame < 1 || frame > total_frames_) {
        log_error("clip '" + name + "': frame " + std::to_string(frame) + " out of range 1.." +
                  std::to_string(total_frames_));
        return false;
    }
    if (!started_) {
        // Not on a parent yet: just move the playhead; children come on start.
        current_ = frame;
        return true;
    }
    if (frame == current_) return true;
    enter(frame);
    return true;
}

void Clip::enter(int frame) {
    if (g_script_depth >= kMaxScriptChain) {
        log_error("clip '" + name + "': frame scripts chain deeper than " + std::to_string(kMaxScriptChain) +
                  " go-tos; stopped at frame " + std::to_string(frame));
        playing_ = false;
        return;
    }
    auto keep = std::static_pointer_cast<Clip>(shared_from_this());
    int from = current_;
    bool from_valid = started_children_;
    current_ = frame;
    sync_children(from, frame, from_valid);
    started_children_ = true;
    auto it = scripts_.find(frame);
    if (it != scripts_.end()) {
        ++g_script_depth;
        auto script = it->second;  // the script may replace itself
        if (*script) (*script)(*this);
        --g_script_depth;
    }
}

void Clip::start() {
    started_ = true;
    int f = current_;
    current_ = 0;  // nothing built yet
    started_children_ = false;
    children_.reserve(children_.size() + spans_.size());
    enter(f);
}

void Clip::on_added() {
    if (!started_) start();
    DisplayObject::on_added();
}

void Clip::sync_children(int from, int to, bool from_valid) {
    auto covers = [](const ChildSpan& s, int f) { return s.first <= f && f <= s.last; };
    // Take out the children whose span does not cover the new frame, in one
    // pass that keeps the order of the rest; they go before the new frame's
    // children are built.
    auto& kids = children_;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        const DisplayObject* c = kids[k].get();
        if (c->span_owner_ == this && !covers(spans_[c->span_index_], to)) continue;
        if (kept != k) std::swap(kids[kept], kids[k]);
        ++kept;
    }
    if (kept < kids.size()) {
        note_tree_changed();
        Stage* st = stage();
        while (kids.size() > kept) {
            DisplayPtr gone = std::move(kids.back());
            kids.pop_back();
            unlink_removed(gone, st);
        }
    }
    // Build the children of spans entered now, in span order: each goes after
    // the one built before it, so its place is looked for from there (from
    // the start again when scripts moved that one).
    const DisplayObject* last = nullptr;
    std::size_t last_pos = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const ChildSpan& s = spans_[i];
        if (!covers(s, to)) continue;
        if (from_valid && covers(s, from)) continue;  // kept (or deliberately removed)
        if (!s.builds()) continue;
        auto c = s.make_child();
        if (!c) continue;
        bool still = last && last_pos < kids.size() && kids[last_pos].get() == last;
        last_pos = insert_span_child(i, c, still ? last_pos : 0);
        last = c.get();
    }
}

std::size_t Clip::insert_span_child(std::size_t span_index, const DisplayPtr& c, std::size_t scan_from) {
    // Timeline children keep their declared order, behind children added by
    // code. Every timeline child before `scan_from` is of an earlier span.
    auto& kids = children_;
    std::size_t pos = std::min(scan_from, kids.size());
    for (std::size_t k = pos; k < kids.size(); ++k) {
        if (kids[k]->span_owner_ == this) {
            if (kids[k]->span_index_ > span_index) {
                pos = k;
                break;
            }
            pos = k + 1;
        }
    }
    c->span_owner_ = this;
    c->span_index_ = span_index;
    // add_child_at starts a clip child, running its frame-1 scripts first.
    add_child_at(c, pos);
    if (c->parent() == this) {
        c->span_owner_ = this;
        c->span_index_ = span_index;
    }
    return pos;
}

}  // namespace platform
