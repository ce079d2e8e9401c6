#pragma once
// The one clock. Nothing in the game reads the wall clock: the front end feeds
// real elapsed time into advance(), tests feed virtual time.
//
// Order of work (documented once, relied on everywhere):
// - Time moves in steps to the next due moment: a timer's due time or a frame
//   tick (30 per second, tick k at floor(k * 1000 / 30) ms).
// - At each moment t: (1) every running tween is brought up to t (completion
//   callbacks run here); (2) every delay and interval due at or before t fires,
//   in due order, ties in the order armed; (3) if a frame tick is due at t, the
//   stage advances its playing clips and then the frame handlers run, in the
//   order added.
// - A delay armed while work runs at t, with 0 ms, fires later in the same
//   moment, after the current work: never synchronously inside the arming call.
// - A Scope records what is started on its behalf (delays, intervals, tweens,
//   frame handlers, listeners, cleanups); end() stops all of it at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Stage;
class Tweener;
class Scheduler;

using TimerId = std::uint64_t;

class Scope {
public:
    Scope() = default;
    ~Scope() { end(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    void on_end(std::function<void()> cleanup);
    // Runs every cleanup once, newest first; later registrations on an ended
    // scope run at once.
    void end();
    bool ended() const { return ended_; }
    std::size_t pending_cleanups() const { return cleanups_.size(); }

private:
    std::vector<std::function<void()>> cleanups_;
    bool ended_ = false;
};

class Scheduler {
public:
    static constexpr int kFrameRate = 30;

    Scheduler();
    ~Scheduler();

    void set_stage(Stage* stage) { stage_ = stage; }
    Stage* stage() const { return stage_; }
    Tweener& tweens() { return *tweens_; }

    std::int64_t now_ms() const { return now_; }
    std::uint64_t frame_count() const { return frames_; }

    // Lets `ms` of time pass, doing all work due up to now + ms.
    void advance(std::int64_t ms);
    // Runs until the next frame tick has been processed; returns the ms passed.
    std::int64_t advance_frame();

    TimerId delay(std::int64_t ms, std::function<void()> fn, Scope* scope = nullptr);
    TimerId interval(std::int64_t ms, std::function<void()> fn, Scope* scope = nullptr);
    bool cancel(TimerId id);
    bool pending(TimerId id) const;
    std::size_t pending_count() const { return timers_.size(); }
    std::size_t pending_delays() const;  // one-shot delays only
    std::int64_t next_due() const { return timers_.empty() ? -1 : timers_.back().due; }  // -1 when nothing is armed

    // Frame handlers are keyed: adding an existing key changes nothing.
    bool add_frame_handler(const std::string& key, std::function<void()> fn, Scope* scope = nullptr);
    bool remove_frame_handler(const std::string& key);
    bool has_frame_handler(const std::string& key) const;

private:
    struct Timer {
        std::int64_t due;
        TimerId id;           // also the arming order among timers due together
        std::int64_t period;  // 0 for one-shot
        std::shared_ptr<std::function<void()>> fn;
    };
    struct FrameHandler {
        std::string key;
        std::uint64_t serial;  // order added, never reused
        std::shared_ptr<std::function<void()>> fn;
    };
    std::int64_t frame_time(std::uint64_t k) const { return static_cast<std::int64_t>(k) * 1000 / kFrameRate; }
    TimerId arm(std::int64_t due, std::int64_t period, std::function<void()> fn, Scope* scope);
    void insert_timer(Timer t);
    // Returns how many timers fired.
    int run_timers_due(std::int64_t t);
    // The next moment a timer is due, leaving out those cut off at cut_off_at_.
    std::int64_t next_step_due() const;
    static constexpr int kMaxFiredAtOnce = 100000;
    void run_frame();

    Stage* stage_ = nullptr;
    std::unique_ptr<Tweener> tweens_;
    std::int64_t now_ = 0;
    std::uint64_t frames_ = 0;  // ticks done; the next is at frame_time(frames_ + 1)
    std::uint64_t next_seq_ = 1;
    std::int64_t cut_off_at_ = -1;  // the moment timers were last cut off in this advance, or -1
    // Soonest last (by due time, then arming order): the clock looks at the
    // soonest every step, and firing it is a pop.
    std::vector<Timer> timers_;
    std::vector<FrameHandler> frame_handlers_;  // in serial order
    std::uint64_t next_handler_serial_ = 1;
    std::uint64_t handler_changes_ = 0;  // bumped by every add and removal
    // Handlers removed while a tick runs them are kept until the tick ends.
    int running_frames_ = 0;
    std::vector<std::shared_ptr<std::function<void()>>> retired_;
    void drop_frame_handler(std::vector<FrameHandler>::iterator it);
};

}  // namespace platform
