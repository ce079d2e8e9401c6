#include "platform/clip.h"

#include "platform/log.h"

namespace platform {
namespace {
int g_script_depth = 0;  // depth of nested frame entries (script chains)
}

const Timeline Clip::kNoTimeline{};
const FrameLooks::Map FrameLooks::kEmpty{};

void Timeline::set_label(int frame, const std::string& label) {
    if (frame < 1) return;
    labels[frame] = label;
    frames = std::max(frames, frame);
}

void Timeline::set_script(int frame, std::shared_ptr<const FrameScript> script) {
    if (frame < 1) return;
    frames = std::max(frames, frame);
    scripts[frame] = std::move(script);
}

void Timeline::add_span(ChildSpan span) {
    frames = std::max(frames, span.last);
    spans.push_back(std::move(span));
}

void Timeline::index_spans() const {
    for (; indexed_ < spans.size(); ++indexed_) {
        const ChildSpan& s = spans[indexed_];
        if (s.first == s.last) single_[s.first].push_back(indexed_);
        else longer_.push_back(indexed_);
    }
}

FrameLooks& FrameLooks::operator=(const Map& m) {
    map_ = std::make_shared<Map>(m);
    return *this;
}

FrameLooks::Map& FrameLooks::edit() {
    // Entries shared with other copies are copied before the first write.
    if (!map_) map_ = std::make_shared<Map>();
    else if (map_.use_count() > 1) map_ = std::make_shared<Map>(*map_);
    return *map_;
}

Clip::Clip(std::string n, int total_frames) : DisplayObject(std::move(n)), total_frames_(std::max(1, total_frames)) {
    if (total_frames_ > 1) ticking_ = 1;
}

Clip::Clip(std::string n, std::shared_ptr<const Timeline> shared)
    : DisplayObject(std::move(n)), total_frames_(shared ? shared->frames : 1), timeline_(std::move(shared)) {
    if (total_frames_ > 1) ticking_ = 1;
}

Timeline& Clip::own_timeline() {
    if (!own_timeline_) {
        timeline_ = std::make_shared<Timeline>(timeline());
        own_timeline_ = true;
    }
    label_frame_ = 0;  // labels may change
    // Made above by this clip, not const.
    return const_cast<Timeline&>(*timeline_);
}

void Clip::set_total_frames(int n) {
    const bool ticked = total_frames_ > 1;
    total_frames_ = std::max(1, n);
    note_tree_changed();
    if (ticked != (total_frames_ > 1)) carry_ticking(this, 1, !ticked);
}

void Clip::grow_to(int frames) {
    if (frames > total_frames_) set_total_frames(frames);
}

void Clip::set_label(int frame, const std::string& label) {
    if (frame >= 1) {
        own_timeline().set_label(frame, label);
        grow_to(frame);
    }
}

std::optional<int> Clip::frame_of(const std::string& label) const {
    for (const auto& [f, l] : timeline().labels)
        if (l == label) return f;
    return std::nullopt;
}

void Clip::set_script(int frame, FrameScript script) {
    set_script(frame, std::make_shared<const FrameScript>(std::move(script)));
}

void Clip::set_script(int frame, std::shared_ptr<const FrameScript> script) {
    if (frame < 1) return;
    grow_to(frame);
    own_timeline().set_script(frame, std::move(script));
}

void Clip::add_span(ChildSpan span) {
    grow_to(span.last);
    Timeline& tl = own_timeline();
    tl.add_span(std::move(span));
    // A span added after the clip started and covering the current frame is built now.
    if (started_) {
        std::size_t i = tl.spans.size() - 1;
        const ChildSpan& s = tl.spans[i];
        if (s.first <= current_ && current_ <= s.last && s.builds()) {
            if (auto c = s.make_child()) insert_span_child(i, c);
        }
    }
}

const Look& Clip::effective_look() const {
    auto it = frame_looks.upper_bound(current_);
    if (it == frame_looks.begin()) return look;
    --it;
    return it->second;
}

namespace {
const std::string kNoLabel;
}

const std::string& Clip::current_label() const {
    // Asked many times per frame while the playhead rarely moves: the answer
    // is kept until the playhead or the labels change.
    if (label_frame_ != current_ || current_ == 0) {
        const auto& labels = timeline().labels;
        auto it = labels.upper_bound(current_);
        label_ = it == labels.begin() ? &kNoLabel : &std::prev(it)->second;
        label_frame_ = current_;
    }
    return *label_;
}

const std::string& Clip::frame_label() const {
    const auto& labels = timeline().labels;
    auto it = labels.find(current_);
    return it == labels.end() ? kNoLabel : it->second;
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
    set_playing();
    return go(frame);
}

bool Clip::goto_and_play(const std::string& label) {
    auto f = frame_of(label);
    if (!f) {
        log_error("clip '" + name + "': no frame labelled '" + label + "'");
        return false;
    }
    set_playing();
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
    // Scripts may remove this clip: it is held for the call.
    DisplayPtr keep = shared_from_this();
    enter_held(frame);
}

void Clip::enter_held(int frame) {
    if (g_script_depth >= kMaxScriptChain) {
        log_error("clip '" + name + "': frame scripts chain deeper than " + std::to_string(kMaxScriptChain) +
                  " go-tos; stopped at frame " + std::to_string(frame));
        playing_ = false;
        return;
    }
    int from = current_;
    bool from_valid = started_children_;
    current_ = frame;
    sync_children(from, frame, from_valid);
    started_children_ = true;
    const auto& scripts = timeline().scripts;
    auto it = scripts.find(frame);
    if (it != scripts.end()) {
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
    children_.reserve(children_.size() + timeline().spans.size());
    // Started only while being added, by a caller that holds this clip.
    enter_held(f);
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
        if (c->span_owner_ == this && !covers(timeline().spans[c->span_index_], to)) continue;
        if (kept != k) std::swap(kids[kept], kids[k]);
        ++kept;
    }
    if (kept < kids.size()) {
        note_tree_changed();
        Stage* st = stage();
        while (kids.size() > kept) {
            DisplayPtr gone = std::move(kids.back());
            kids.pop_back();
            if (gone->ticking_) carry_ticking(this, gone->ticking_, false);
            unlink_removed(gone, st);
        }
    }
    // Build the children of spans entered now, in span order: each goes after
    // the one built before it, so its place is looked for from there (from
    // the start again when scripts moved that one). The spans are held while
    // their children are built: a child's script that gives this clip its own
    // copy of them must not free the span that is building.
    if (!timeline_) return;
    const Timeline* tl = timeline_.get();
    std::shared_ptr<const Timeline> hold;
    const DisplayObject* last = nullptr;
    std::size_t last_pos = 0;
    tl->each_span_on(to, [&](std::size_t i) {
        const ChildSpan& s = tl->spans[i];
        if (from_valid && covers(s, from)) return;  // kept (or deliberately removed)
        if (!s.builds()) return;
        if (!hold) hold = timeline_;
        auto c = s.make_child();
        if (!c) return;
        bool still = last && last_pos < kids.size() && kids[last_pos].get() == last;
        last_pos = insert_span_child(i, c, still ? last_pos : 0);
        last = c.get();
    });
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
    // Adding starts a clip child, running its frame-1 scripts first. A child
    // just built has no parent and is held by the caller.
    if (!c->parent_ && !c->contains(this)) insert_new_child(c, pos);
    else add_child_at(c, pos);
    if (c->parent() == this) {
        c->span_owner_ = this;
        c->span_index_ = span_index;
    }
    return pos;
}

}  // namespace platform
