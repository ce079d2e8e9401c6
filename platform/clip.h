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

class Clip : public DisplayObject {
public:
    static constexpr int kMaxScriptChain = 64;

    explicit Clip(std::string n = {}, int total_frames = 1);
    Clip* as_clip() override { return this; }

    // --- timeline data ---
    int total_frames() const { return total_frames_; }
    void set_total_frames(int n);
    void set_label(int frame, const std::string& label);
    std::optional<int> frame_of(const std::string& label) const;
    const std::map<int, std::string>& labels() const { return labels_; }
    void set_script(int frame, FrameScript script);
    // A script shared with other clips (built from the same template).
    void set_script(int frame, std::shared_ptr<const FrameScript> script);
    bool has_script(int frame) const { return scripts_.count(frame) != 0; }
    void add_span(ChildSpan span);
    void reserve_spans(std::size_t n) { spans_.reserve(n); }
    // Per-frame looks: the drawn look is the entry at or before the current frame, else `look`.
    std::map<int, Look> frame_looks;
    const Look& effective_look() const;

    // --- playhead ---
    int current_frame() const { return current_; }
    std::string current_label() const;
    std::string frame_label() const;  // label of exactly the current frame, or ""
    bool playing() const { return playing_; }
    void play() { playing_ = true; }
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

protected:
    void on_added() override;

private:
    void start();
    void grow_to(int frames);
    bool go(int frame);
    void enter(int frame);
    void sync_children(int from, int to, bool from_valid);
    // Returns where the child went.
    std::size_t insert_span_child(std::size_t span_index, const DisplayPtr& child, std::size_t scan_from = 0);

    int total_frames_ = 1;
    int current_ = 1;
    bool playing_ = true;
    bool started_ = false;
    bool started_children_ = false;  // frame children exist for current_
    std::map<int, std::string> labels_;
    std::map<int, std::shared_ptr<const FrameScript>> scripts_;
    std::vector<ChildSpan> spans_;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace platform
