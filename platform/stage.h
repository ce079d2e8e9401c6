#pragma once
// The stage: root of the display tree, one pointer, hit testing and dragging.
//
// Input rules:
// - press: pointer down; the target is the topmost object under the pointer
//   that takes input; the event bubbles from the target up to the stage.
// - release: pointer up; dispatched like press, so a stage listener hears every
//   up. click: down and up with the same target.
// - pointer_move: bubbles from the object under the pointer; the stage always hears it.
// - roll_out / roll_over: when the object under the pointer changes, the
//   objects left get roll_out (innermost first) and those entered get
//   roll_over (outermost first). A released touch also rolls out.
// - stage_leave: pointer left the stage; everything rolled over rolls out.
// - A dragged object follows the pointer with its registration point (its
//   local 0,0) locked to it; it is skipped by hit testing while dragged.
#include <memory>
#include <vector>

#include "platform/display_object.h"

namespace platform {

class Scheduler;

class Stage : public DisplayObject {
public:
    Stage(double width, double height);
    Stage* as_stage() override { return this; }

    double stage_width() const { return width_; }
    double stage_height() const { return height_; }
    Rect area() const { return {0, 0, width_, height_}; }

    // Pointer input in stage coordinates.
    void pointer_down(Point p);
    void pointer_up(Point p, bool touch_released = false);
    void pointer_move(Point p);
    void pointer_leave();
    // A quick tap at p as a finger gives it: move, press and release, with
    // nothing between them but their own handlers. With `only_on`, the tap
    // happens only when what is under p lies inside that object. Returns
    // what was under p when the tap began.
    DisplayPtr tap(Point p, const DisplayObject* only_on = nullptr);
    Point pointer() const { return pointer_; }
    bool pointer_is_down() const { return down_; }
    // The control the pointer holds down: the pressed object or its nearest
    // ancestor with the hand cursor or a press/click listener, while the
    // pointer is still over it and it is not being dragged. Null otherwise,
    // and for an object that takes the whole stage (a screen-wide catcher).
    DisplayPtr held_control() const;

    // Topmost object under p that takes input, or the stage itself.
    DisplayPtr hit(Point p) const;

    void start_drag(const DisplayPtr& obj);  // centre (registration point) locked
    void stop_drag();
    DisplayPtr dragged() const { return dragged_.lock(); }

    // One frame: advances playing clips on the display, parent before children.
    void advance_clips();

private:
    // `rolled`: the pointer's rollover already stands on `target`'s path.
    void press(Point p, const DisplayPtr& target, bool rolled = false);
    // Pointer up; `under` is what is under p when the caller already knows.
    void release(Point p, bool touch_released, DisplayPtr under);
    // Rolls over and tells of the move onto `under`, found at p.
    void move_over(Point p, const DisplayPtr& under);
    void dispatch_bubbling(EventType type, const DisplayPtr& target, Point p);
    void update_rollover(const DisplayPtr& now_under, Point p);
    void follow_drag();

    double width_;
    double height_;
    Point pointer_;
    bool down_ = false;
    std::weak_ptr<DisplayObject> press_target_;
    // What the pointer is over, outermost first. The raw pointer is compared
    // only while the weak one is alive.
    struct Over {
        std::weak_ptr<DisplayObject> weak;
        const DisplayObject* raw = nullptr;
        bool is(const DisplayObject* o) const { return raw == o && !weak.expired(); }
    };
    std::vector<Over> over_chain_;
    std::weak_ptr<DisplayObject> dragged_;
    // The multi-frame clips on the display in tick order (the raw pointer is
    // read only while the weak one is alive), rebuilt when they may have changed
    // (see DisplayObject::ticking_generation).
    using TickedClip = std::pair<std::weak_ptr<DisplayObject>, Clip*>;
    void tick_clip(const TickedClip& entry);
    std::vector<TickedClip> clips_;
    std::vector<Clip*> found_;  // the walk's own list, kept for its storage
    std::uint64_t clips_generation_ = 0;
    bool clips_known_ = false;
    // Indices into clips_ of those playing when last looked at, in tick order.
    std::vector<std::size_t> playing_;
    std::uint64_t playing_generation_ = 0;
    bool playing_known_ = false;
    bool advancing_ = false;
};

// Which objects a point hits, for tests and the front end.
DisplayPtr hit_object(const DisplayObject& root, Point stage_point, const DisplayObject* skip);

// True where both objects draw into some common pixel (shapes as drawn:
// ellipses as ellipses, everything else as its box).
bool pixel_overlap(const DisplayObject& a, const DisplayObject& b);

}  // namespace platform
