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

TimerId Scheduler::delay(std::int64_t ms, std::function<void()> fn, Scope* scope) {
    TimerId id = next_seq_++;
    timers_[id] = Timer{now_ + std::max<std::int64_t>(0, ms), id, 0, std::make_shared<std::function<void()>>(std::move(fn))};
    if (scope) scope->on_end([this, id] { cancel(id); });
    return id;
}

TimerId Scheduler::interval(std::int64_t ms, std::function<void()> fn, Scope* scope) {
    TimerId id = next_seq_++;
    std::int64_t period = std::max<std::int64_t>(1, ms);
    timers_[id] = Timer{now_ + period, id, period, std::make_shared<std::function<void()>>(std::move(fn))};
    if (scope) scope->on_end([this, id] { cancel(id); });
    return id;
}

bool Scheduler::cancel(TimerId id) { return timers_.erase(id) != 0; }
bool Scheduler::pending(TimerId id) const { return timers_.count(id) != 0; }

std::size_t Scheduler::pending_delays() const {
    std::size_t n = 0;
    for (const auto& [id, t] : timers_)
        if (t.period == 0) ++n;
    return n;
}

std::int64_t Scheduler::next_due() const {
    std::int64_t best = -1;
    for (const auto& [id, t] : timers_)
        if (best < 0 || t.due < best) best = t.due;
    return best;
}

bool Scheduler::add_frame_handler(const std::string& key, std::function<void()> fn, Scope* scope) {
    if (has_frame_handler(key)) return false;
    frame_handlers_.push_back({key, std::make_shared<std::function<void()>>(std::move(fn))});
    if (scope) {
        auto h = frame_handlers_.back().fn;
        scope->on_end([this, key, h] {
            // Remove only the handler this scope added, not a later one under the same key.
            auto it = std::find_if(frame_handlers_.begin(), frame_handlers_.end(),
                                   [&](const FrameHandler& f) { return f.key == key && f.fn == h; });
            if (it != frame_handlers_.end()) frame_handlers_.erase(it);
        });
    }
    return true;
}

bool Scheduler::remove_frame_handler(const std::string& key) {
    auto it = std::find_if(frame_handlers_.begin(), frame_handlers_.end(),
                           [&](const FrameHandler& f) { return f.key == key; });
    if (it == frame_handlers_.end()) return false;
    frame_handlers_.erase(it);
    return true;
}

bool Scheduler::has_frame_handler(const std::string& key) const {
    return std::any_of(frame_handlers_.begin(), frame_handlers_.end(),
                       [&](const FrameHandler& f) { return f.key == key; });
}

void Scheduler::run_timers_due(std::int64_t t) {
    // Fire one at a time: each firing may arm or cancel others. A delay that
    // keeps re-arming itself at 0 ms would never let time move: cut it off.
    for (int fired = 0;; ++fired) {
        if (fired > 100000) {
            log_error("scheduler: more than 100000 timers due at one moment; the rest wait");
            return;
        }
        const Timer* best = nullptr;
        for (const auto& [id, tm] : timers_)
            if (tm.due <= t && (!best || tm.due < best->due || (tm.due == best->due && tm.seq < best->seq)))
                best = &tm;
        if (!best) return;
        TimerId id = best->seq;
        auto fn = best->fn;
        if (best->period > 0) {
            Timer& tm = timers_[id];
            tm.due += tm.period;
            tm.seq = id;  // intervals keep their arming order
        } else {
            timers_.erase(id);
        }
        // Tweens first: a tween and a delay armed together see the tween settled.
        tweens_->update(t);
        (*fn)();
    }
}

void Scheduler::run_frame() {
    ++frames_;
    if (stage_) stage_->advance_clips();
    // The handlers are taken at the start (a handler may add or remove some);
    // the list's storage is kept from tick to tick. A tick run from inside a
    // handler finds it taken and makes its own.
    std::vector<std::shared_ptr<std::function<void()>>> todo;
    todo.swap(frame_todo_);
    todo.clear();
    for (const auto& f : frame_handlers_) todo.push_back(f.fn);
    for (const auto& fn : todo) {
        bool still = std::any_of(frame_handlers_.begin(), frame_handlers_.end(),
                                 [&](const FrameHandler& f) { return f.fn == fn; });
        if (still) (*fn)();
    }
    todo.clear();
    frame_todo_.swap(todo);
}

void Scheduler::advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(0, ms);
    for (;;) {
        std::int64_t next_frame = frame_time(frames_ + 1);
        std::int64_t timer = next_due();
        std::int64_t t = next_frame;
        if (timer >= 0 && timer < t) t = timer;
        if (t > target) break;
        now_ = std::max(now_, t);
        tweens_->update(now_);
        run_timers_due(now_);
        if (frame_time(frames_ + 1) <= now_) {
            tweens_->update(now_);
            run_frame();
            // Delays of 0 ms armed during the frame run in the same moment, after it.
            run_timers_due(now_);
        }
    }
    now_ = target;
    tweens_->update(now_);
    run_timers_due(now_);
}

std::int64_t Scheduler::advance_frame() {
    std::int64_t before = now_;
    std::int64_t next_frame = frame_time(frames_ + 1);
    advance(next_frame - now_);
    return now_ - before;
}

}  // namespace platform
