/*
 * Moves numeric properties of display objects to given end values over time. Starting a tween
 * turns its spec into one channel per listed property, each with the value read at that moment;
 * every update then turns elapsed time into progress from 0 to 1, eases it and writes the blended
 * values. Starting, killing and updating all work on one shared list, so completion callbacks wait
 * until an update has finished with that list.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/scheduler.h"

namespace platform {

double apply_ease(Ease e, double p) {
    // circ_in needs this range: above 1 it would take the root of a negative number.
    p = std::clamp(p, 0.0, 1.0);
    switch (e) {
        case Ease::linear: return p;
        case Ease::quad_out: return -p * (p - 2);
        case Ease::circ_in: return -(std::sqrt(1 - p * p) - 1);
        case Ease::bounce_in: {
            // Bounce in is the mirror of bounce out.
            auto bounce_out = [](double t) {
                // The four arcs meet at 1. At t = 1 / 2.75 this one gives 1, and the next starts
                // at 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
                if (t < 1 / 2.75) return 7.5625 * t * t;
                if (t < 2 / 2.75) {
                    t -= 1.5 / 2.75;
                    return 7.5625 * t * t + 0.75;
                }
                if (t < 2.5 / 2.75) {
                    t -= 2.25 / 2.75;
                    return 7.5625 * t * t + 0.9375;
                }
                t -= 2.625 / 2.75;
                return 7.5625 * t * t + 0.984375;
            };
            return 1 - bounce_out(1 - p);
        }
    }
    return p;
}

double Tweener::read(const DisplayObject& o, Prop p) {
    switch (p) {
        case Prop::x: return o.x;
        case Prop::y: return o.y;
        case Prop::width: return o.width();
        case Prop::height: return o.height();
        case Prop::alpha: return o.alpha;
        case Prop::scale_x: return o.scale_x;
        case Prop::scale_y: return o.scale_y;
    }
    return 0;
}

void Tweener::write(DisplayObject& o, Prop p, double v) {
    switch (p) {
        case Prop::x: o.x = v; break;
        case Prop::y: o.y = v; break;
        case Prop::width: o.set_width(v); break;
        case Prop::height: o.set_height(v); break;
        case Prop::alpha: o.alpha = v; break;
        case Prop::scale_x: o.scale_x = v; break;
        case Prop::scale_y: o.scale_y = v; break;
    }
}

Tweener::Id Tweener::start(const DisplayPtr& target, TweenSpec spec, Scope* scope) {
    if (!target) return 0;
    // A new tween of a property replaces the running tween of that property.
    for (auto& t : tweens_) {
        if (t.raw != target.get()) continue;
        // Only the properties both tweens share are taken away: an older tween of x and y that
        // meets a new one of x goes on moving y and still completes.
        auto& ch = t.channels;
        ch.erase(std::remove_if(ch.begin(), ch.end(),
                                [&](const Channel& c) {
                                    return std::any_of(spec.to.begin(), spec.to.end(),
                                                       [&](const auto& pv) { return pv.first == c.prop; });
                                }),
                 ch.end());
    }
    // A tween left without channels goes without its on_complete being run.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& t) { return t.raw == target.get() && t.channels.empty(); }),
                  tweens_.end());
    Tween t;
    t.id = next_id_++;
    t.target = target;
    t.raw = target.get();
    t.start = clock_;
    t.bezier_from = {target->x, target->y};
    // Reading the current value lets a replacement continue from where the old tween had got to,
    // without a jump.
    for (const auto& [prop, to] : spec.to) t.channels.push_back({prop, read(*target, prop), to});
    if (spec.motion_blur) target->motion_blur = true;
    t.spec = std::move(spec);
    Id id = t.id;
    tweens_.push_back(std::move(t));
    // Captures the id, not the tween, because elements of tweens_ move. If the tween has already
    // finished, kill() finds nothing to remove.
    if (scope) scope->on_end([this, id] { kill(id); });
    return id;
}

// The target keeps the values last written, and on_complete is not called.
void Tweener::kill(Id id) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id; }),
                  tweens_.end());
}

void Tweener::kill_tweens_of(const DisplayObject* target) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.raw == target; }),
                  tweens_.end());
}

bool Tweener::running(const DisplayObject* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.raw == target; });
}

void Tweener::apply(Tween& t, DisplayObject& target, double f) {
    const Channel* cx = nullptr;
    const Channel* cy = nullptr;
    const bool curve = t.spec.bezier_control.has_value();
    for (const auto& c : t.channels) {
        // On a curve, x and y wait until the loop has found both; other properties still blend in
        // a straight line.
        if (curve && c.prop == Prop::x) cx = &c;
        else if (curve && c.prop == Prop::y) cy = &c;
        else write(target, c.prop, c.from + (c.to - c.from) * f);
    }
    if (curve) {
        // Quadratic bezier from the start through the control point to the end.
        Point p0 = t.bezier_from, p1 = *t.spec.bezier_control;
        // An axis without a channel is not written below, so the curve leaves it alone.
        Point p2{cx ? cx->to : p0.x, cy ? cy->to : p0.y};
        double u = 1 - f;
        // From 0 to 100 with the control at 80, f = 0.5 gives 0 + 40 + 25 = 65, where a straight
        // line would give 50.
        if (cx) target.x = u * u * p0.x + 2 * u * f * p1.x + f * f * p2.x;
        if (cy) target.y = u * u * p0.y + 2 * u * f * p1.y + f * f * p2.y;
    }
}

bool Tweener::update_all(std::int64_t now) {
    std::vector<std::function<void()>> done;
    bool ended = false;
    for (auto& t : tweens_) {
        // A duration of zero or less ends at the first update and avoids the division. Otherwise a
        // start of 1000 and a duration of 400 give 0.25 at 1100.
        double p = t.spec.duration_ms <= 0 ? 1.0 : static_cast<double>(now - t.start) / t.spec.duration_ms;
        p = std::clamp(p, 0.0, 1.0);
        // Writing a property never frees its object: a live target is used
        // without taking a reference to it.
        DisplayObject* target = t.target.expired() ? nullptr : t.raw;
        if (target) apply(t, *target, apply_ease(t.spec.ease, p));
        if (p >= 1.0) {
            if (target && t.spec.motion_blur) target->motion_blur = false;
            // The tween is dropped below, so its callback can be taken.
            if (t.spec.on_complete) done.push_back(std::move(t.spec.on_complete));
            t.channels.clear();
            t.raw = nullptr;  // marks it finished
        }
        // A tween whose target has died is dropped even before its time is up, and then its
        // callback does not run.
        if (!target || p >= 1.0) ended = true;
    }
    if (ended)
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                     [](const Tween& t) { return t.raw == nullptr || t.target.expired(); }),
                      tweens_.end());
    // A callback may start or kill tweens, which would upset the loop above if it ran there.
    for (auto& fn : done) fn();
    return !done.empty();
}

}  // namespace platform
