#include "platform/scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/log.h"
#include "platform/stage.h"
#include "platform/tween.h"

namespace platform {

void Scope::on_end(std::function<void()> cleanup) {
    if (ended_) {
        if (cleanup) cleanup();
        return;
    }
    cleanups_.push_back(std::move(cleanup));
}

void Scope::end() {
    if (ended_) return;
    ended_ = true;
    // A cleanup may register further cleanups; those run at once (ended_ is set).
    auto todo = std::move(cleanups_);
    cleanups_.clear();
    for (auto it = todo.rbegin(); it != todo.rend(); ++it)
        if (*it) (*it)();
}

Scheduler::Scheduler() : tweens_(std::make_unique<Tweener>(now_)) {}
Scheduler::~Scheduler() = default;

TimerId Scheduler::arm(std::int64_t due, std::int64_t period, std::function<void()> fn, Scope* scope) {
    TimerId id = next_seq_++;
    insert_timer(Timer{due, id, period, std::make_shared<std::function<void()>>(std::move(fn))});
    if (scope) scope->on_end([this, id] { cancel(id); });
    return id;
}

void Scheduler::insert_timer(Timer t) {
    // Soonest last: a timer goes behind everything due after it, and behind
    // those due with it but armed after it.
    auto later = [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due > b.due : a.id > b.id; };
    timers_.insert(std::upper_bound(timers_.begin(), timers_.end(), t, later), std::move(t));
}

TimerId Scheduler::delay(std::int64_t ms, std::function<void()> fn, Scope* scope) {
    return arm(now_ + std::max<std::int64_t>(0, ms), 0, std::move(fn), scope);
}

TimerId Scheduler::interval(std::int64_t ms, std::function<void()> fn, Scope* scope) {
    std::int64_t period = std::max<std::int64_t>(1, ms);
    return arm(now_ + period, period, std::move(fn), scope);
}

bool Scheduler::cancel(TimerId id) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool Scheduler::pending(TimerId id) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
}

std::size_t Scheduler::pending_delays() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.period == 0; }));
}

bool Scheduler::add_frame_handler(const std::string& key, std::function<void()> fn, Scope* scope) {
    if (has_frame_handler(key)) return false;
    const std::uint64_t serial = next_handler_serial_++;
    frame_handlers_.push_back({key, serial, std::make_shared<std::function<void()>>(std::move(fn))});
    ++handler_changes_;
    if (scope) {
        scope->on_end([this, serial] {
            // Remove only the handler this scope added, not a later one under the same key.
            auto it = std::find_if(frame_handlers_.begin(), frame_handlers_.end(),
                                   [&](const FrameHandler& f) { return f.serial == serial; });
            if (it != frame_handlers_.end()) drop_frame_handler(it);
        });
    }
    return true;
}

bool Scheduler::remove_frame_handler(const std::string& key) {
    auto it = std::find_if(frame_handlers_.begin(), frame_handlers_.end(),
                           [&](const FrameHandler& f) { return f.key == key; });
    if (it == frame_handlers_.end()) return false;
    drop_frame_handler(it);
    return true;
}

bool Scheduler::has_frame_handler(const std::string& key) const {
    return std::any_of(frame_handlers_.begin(), frame_handlers_.end(),
                       [&](const FrameHandler& f) { return f.key == key; });
}

int Scheduler::run_timers_due(std::int64_t t) {
    // Fire one at a time: each firing may arm or cancel others. A delay that
    // keeps re-arming itself at 0 ms would never let time move: cut it off.
    int fired = 0;
    for (; !timers_.empty() && timers_.back().due <= t; ++fired) {
        if (fired > kMaxFiredAtOnce) {
            log_error("scheduler: more than 100000 timers due at one moment; the rest wait");
            cut_off_at_ = t;
            return fired;
        }
        Timer& soonest = timers_.back();
        std::shared_ptr<std::function<void()>> fn;
        if (soonest.period > 0) {
            // An interval keeps its id, so it keeps its place among timers due with it.
            Timer again{soonest.due + soonest.period, soonest.id, soonest.period, soonest.fn};
            fn = soonest.fn;
            timers_.pop_back();
            insert_timer(std::move(again));
        } else {
            fn = std::move(soonest.fn);
            timers_.pop_back();
        }
        // Tweens first: a tween and a delay armed together see the tween settled.
        tweens_->update(t);
        (*fn)();
    }
    return fired;
}

std::int64_t Scheduler::next_step_due() const {
    if (cut_off_at_ < 0) return next_due();
    // Timers cut off at that moment wait for the next step; they are the soonest.
    for (auto it = timers_.rbegin(); it != timers_.rend(); ++it)
        if (it->due > cut_off_at_) return it->due;
    return -1;
}

void Scheduler::run_frame() {
    ++frames_;
    if (stage_) stage_->advance_clips();
    // The handlers present when the tick starts run in the order added; one
    // added during the tick waits for the next, one removed before its turn
    // does not run. The list stays in serial order, so when a handler changed
    // it, the next turn is found again by serial.
    const std::uint64_t limit = next_handler_serial_;
    ++running_frames_;
    std::size_t i = 0;
    while (i < frame_handlers_.size() && frame_handlers_[i].serial < limit) {
        const std::uint64_t last_run = frame_handlers_[i].serial;
        const std::uint64_t changes = handler_changes_;
        (*frame_handlers_[i].fn)();  // one removed while it runs is retired, not destroyed
        if (handler_changes_ == changes) {
            ++i;
        } else {
            i = static_cast<std::size_t>(
                std::upper_bound(frame_handlers_.begin(), frame_handlers_.end(), last_run,
                                 [](std::uint64_t s, const FrameHandler& f) { return s < f.serial; }) -
                frame_handlers_.begin());
        }
    }
    if (--running_frames_ == 0) retired_.clear();
}

void Scheduler::drop_frame_handler(std::vector<FrameHandler>::iterator it) {
    ++handler_changes_;
    if (running_frames_ > 0) retired_.push_back(std::move(it->fn));
    frame_handlers_.erase(it);
}

void Scheduler::advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(0, ms);
    cut_off_at_ = -1;
    // True while tweens and timers are settled at now_ and no code has run since:
    // bringing them up to now_ again would change nothing.
    bool settled = false;
    for (;;) {
        std::int64_t next_frame = frame_time(frames_ + 1);
        std::int64_t timer = next_step_due();
        std::int64_t t = next_frame;
        if (timer >= 0 && timer < t) t = timer;
        if (t > target) break;
        now_ = std::max(now_, t);
        cut_off_at_ = -1;
        bool ran = tweens_->update(now_);
        if (run_timers_due(now_) > 0) ran = true;
        settled = !ran;
        if (frame_time(frames_ + 1) <= now_) {
            if (ran) tweens_->update(now_);
            run_frame();
            settled = false;
            // Delays of 0 ms armed during the frame run in the same moment, after it.
            run_timers_due(now_);
        }
    }
    if (settled && now_ == target) return;
    const bool held = cut_off_at_ == now_ && now_ == target;  // those cut off wait for the next advance
    now_ = target;
    tweens_->update(now_);
    if (!held) run_timers_due(now_);
}

std::int64_t Scheduler::advance_frame() {
    std::int64_t before = now_;
    std::int64_t next_frame = frame_time(frames_ + 1);
    advance(next_frame - now_);
    return now_ - before;
}

}  // namespace platform
