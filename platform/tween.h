#pragma once
// Tweens: display properties moved from their value at start to a target over
// a duration, on the scheduler's clock.
//
// - Progress p runs from 0 to 1 with elapsed time; an easing maps p to the
//   fraction applied. Quadratic ease-out is the default.
// - Position may follow a quadratic bezier through a control point.
// - A new tween of a property of a target replaces the running tween of that
//   property (the old one stops where it is, without its callback).
// - Targets are held weakly: a tween whose target is gone ends silently.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display_object.h"
#include "platform/geometry.h"

namespace platform {

class Scope;

enum class Ease { linear, quad_out, circ_in, bounce_in };
double apply_ease(Ease e, double p);

enum class Prop { x, y, width, height, alpha, scale_x, scale_y };

struct TweenSpec {
    std::vector<std::pair<Prop, double>> to;   // property and its end value
    std::int64_t duration_ms = 300;
    Ease ease = Ease::quad_out;
    std::optional<Point> bezier_control;       // x/y follow a curve through this control point
    bool motion_blur = false;                  // flag the target as blurred while it runs
    std::function<void()> on_complete;
};

class Tweener {
public:
    using Id = std::uint64_t;
    explicit Tweener(const std::int64_t& clock) : clock_(clock) {}

    Id start(const DisplayPtr& target, TweenSpec spec, Scope* scope = nullptr);
    void kill(Id id);
    void kill_tweens_of(const DisplayObject* target);
    bool running(const DisplayObject* target) const;
    std::size_t count() const { return tweens_.size(); }
    // Brings every tween up to `now`; completion callbacks run after all are
    // updated. Returns whether any callback ran.
    bool update(std::int64_t now) { return !tweens_.empty() && update_all(now); }

private:
    struct Channel {
        Prop prop;
        double from;
        double to;
    };
    struct Tween {
        Id id;
        std::weak_ptr<DisplayObject> target;
        DisplayObject* raw;  // dereferenced only while `target` is alive
        std::int64_t start;
        TweenSpec spec;
        std::vector<Channel> channels;
        Point bezier_from;
    };
    bool update_all(std::int64_t now);
    static double read(const DisplayObject& o, Prop p);
    static void write(DisplayObject& o, Prop p, double v);
    static void apply(Tween& t, DisplayObject& target, double fraction);

    const std::int64_t& clock_;
    Id next_id_ = 1;
    std::vector<Tween> tweens_;
};

}  // namespace platform
