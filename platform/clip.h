#pragma once
// Timeline clips: a display object with numbered frames.
//
// Contract:
// - Frames are numbered from 1 to total_frames(). Labels sit on frames; the
//   current label is the label of the current frame or else of the nearest
//   labelled frame before it ("" when none).
// - A clip starts on frame 1, playing. It enters frame 1 when it is first
//   added to a parent: its frame-1 children are built (and enter their own
//   frame 1, scripts included) before its own frame-1 script runs.
// - Children declared with add_span() live on a frame span. Going from frame a
//   to frame b keeps the span children whose span covers both (the same
//   instance), removes those not on b and builds those of b that were not on a,
//   afresh at their frame 1. A span child removed or re-parented by code is no
//   longer the span's: it survives leaving the span, and the span does not
//   rebuild it while the clip stays inside the span.
// - Arriving at a frame, by playing or by a go-to, runs that frame's script; a
//   script that goes elsewhere runs that frame's script in turn (the chain is
//   cut, with a log line, past kMaxScriptChain). A go-to to the current frame
//   rebuilds nothing and runs no script.
// - Playing clips on the display advance once per frame tick; playing past the
//   last frame loops to frame 1. Clips off the display do not advance. Parents
//   advance before their children, children in display order (see Stage).
// - next_frame() stops and goes one frame on without wrapping.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_object.h"

namespace platform {

class Clip;
using FrameScript = std::function<void(Clip&)>;
using ChildBuilder = std::function<DisplayPtr()>;

// Makes a span child from shared data (a template) placed against `origin`.
using ChildMaker = DisplayPtr (*)(const void* source, Point origin);

struct ChildSpan {
    int first = 1;
    int last = 1;
    ChildBuilder build;
    // Instead of `build`: make(source.get(), origin). Spans built from shared
    // data this way cost no closure each time their clip is built.
    ChildMaker make = nullptr;
    std::shared_ptr<const void> source{};
    Point origin{};

    bool builds() const { return make || build; }
    DisplayPtr make_child() const { return make ? make(source.get(), origin) : build(); }
};

// A clip's labels, frame scripts and child spans. Clips built from one
// template share one; a clip whose own code changes any of them gets its own
// copy first, so the others and the template never see the change.
struct Timeline {
    int frames = 1;  // reaches the last frame named below
    std::map<int, std::string> labels;
    std::map<int, std::shared_ptr<const FrameScript>> scripts;
    std::vector<ChildSpan> spans;

    void set_label(int frame, const std::string& label);
    void set_script(int frame, std::shared_ptr<const FrameScript> script);
    void add_span(ChildSpan span);

    // Calls f(i) for each span covering `frame`, in span order. A long list
    // (a game's rooms, one frame each) is looked up by frame, not walked.
    template <class F>
    void each_span_on(int frame, F&& f) const;

private:
    static constexpr std::size_t kIndexFrom = 24;
    void index_spans() const;
    // Spans on a single frame, by frame, and the other spans; in span order.
    mutable std::map<int, std::vector<std::size_t>> single_;
    mutable std::vector<std::size_t> longer_;
    mutable std::size_t indexed_ = 0;  // spans[0, indexed_) are in the index
};

template <class F>
void Timeline::each_span_on(int frame, F&& f) const {
    // Spans that f adds are not visited: adding a span builds its child itself.
    const std::size_t n = spans.size();
    if (n < kIndexFrom) {
        for (std::size_t i = 0; i < n; ++i)
            if (spans[i].first <= frame && frame <= spans[i].last) f(i);
        return;
    }
    if (indexed_ != n) index_spans();
    static const std::vector<std::size_t> kNone;
    auto at = single_.find(frame);
    const auto& one = at == single_.end() ? kNone : at->second;
    // Both lists are in span order: merged, so are the calls.
    std::size_t a = 0, b = 0, na = one.size(), nb = longer_.size();
    while (a < na || b < nb) {
        std::size_t i;
        if (b >= nb || (a < na && one[a] < longer_[b])) {
            i = one[a++];
        } else {
            i = longer_[b++];
            if (spans[i].first > frame || frame > spans[i].last) continue;
        }
        f(i);
    }
}

// Per-frame looks, read like a map. Copies share the entries until one of
// them is written to.
class FrameLooks {
public:
    using Map = std::map<int, Look>;
    using const_iterator = Map::const_iterator;

    const Map& map() const { return map_ ? *map_ : kEmpty; }
    bool empty() const { return map().empty(); }
    std::size_t size() const { return map().size(); }
    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator find(int frame) const { return map().find(frame); }
    const_iterator upper_bound(int frame) const { return map().upper_bound(frame); }
    std::size_t count(int frame) const { return map().count(frame); }
    Look& operator[](int frame) { return edit()[frame]; }
    FrameLooks& operator=(const Map& m);
    Map& edit();

private:
    static const Map kEmpty;
    std::shared_ptr<Map> map_;
};

class Clip : public DisplayObject {
public:
    static constexpr int kMaxScriptChain = 64;

    explicit Clip(std::string n = {}, int total_frames = 1);
    // A clip on a timeline it shares with others (see Timeline).
    Clip(std::string n, std::shared_ptr<const Timeline> shared);
    Clip* as_clip() override { return this; }

    // --- timeline data ---
    int total_frames() const { return total_frames_; }
    void set_total_frames(int n);
    void set_label(int frame, const std::string& label);
    std::optional<int> frame_of(const std::string& label) const;
    const std::map<int, std::string>& labels() const { return timeline().labels; }
    void set_script(int frame, FrameScript script);
    // A script shared with other clips (built from the same template).
    void set_script(int frame, std::shared_ptr<const FrameScript> script);
    bool has_script(int frame) const { return timeline().scripts.count(frame) != 0; }
    void add_span(ChildSpan span);
    // Per-frame looks: the drawn look is the entry at or before the current frame, else `look`.
    FrameLooks frame_looks;
    const Look& effective_look() const;

    // --- playhead ---
    int current_frame() const { return current_; }
    const std::string& current_label() const;
    const std::string& frame_label() const;  // label of exactly the current frame, or ""
    bool playing() const { return playing_; }
    void play() { set_playing(); }
    void stop() { playing_ = false; }
    // False (and a log line) when the label is unknown or the frame out of range.
    bool goto_and_stop(int frame);
    bool goto_and_stop(const std::string& label);
    bool goto_and_play(int frame);
    bool goto_and_play(const std::string& label);
    void next_frame();
    void prev_frame();
    // One frame tick (called by the stage for playing clips on the display).
    void advance();
    bool started() const { return started_; }
    // Bumped whenever a stopped clip starts playing, so the stage can keep its
    // list of playing clips between frame ticks.
    static std::uint64_t play_generation() { return play_generation_; }

protected:
    void on_added() override;

private:
    void set_playing() {
        if (!playing_) ++play_generation_;
        playing_ = true;
    }
    void start();
    void grow_to(int frames);
    bool go(int frame);
    void enter(int frame);
    void enter_held(int frame);  // enter() for a clip its caller holds
    void sync_children(int from, int to, bool from_valid);
    // Returns where the child went.
    std::size_t insert_span_child(std::size_t span_index, const DisplayPtr& child, std::size_t scan_from = 0);

    const Timeline& timeline() const { return timeline_ ? *timeline_ : kNoTimeline; }
    // The timeline to change: this clip's own, copied first when it is shared.
    Timeline& own_timeline();

    static const Timeline kNoTimeline;
    int total_frames_ = 1;
    int current_ = 1;
    bool playing_ = true;
    bool started_ = false;
    bool started_children_ = false;  // frame children exist for current_
    bool own_timeline_ = false;      // timeline_ is this clip's alone
    // current_label(): the frame it was found for (0: to look up) and the label.
    mutable int label_frame_ = 0;
    mutable const std::string* label_ = nullptr;
    std::shared_ptr<const Timeline> timeline_;
    static inline std::uint64_t play_generation_ = 0;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace platform
