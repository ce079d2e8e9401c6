/*
 * Moves a virtual clock by hand and checks what runs at each moment: delays, intervals, frame
 * handlers and property tweens, and how a Scope ends them. Callbacks run inside advance or
 * advance_frame, so a test arms its work, moves the clock and then compares logs or counters that
 * its lambdas captured by reference. Those captured locals must outlive the last advance that can
 * still reach them. Much of what is pinned down is order: between timers due together, between
 * tweens and timers, and between handlers when the list changes during a tick.
 */
#include <gtest/gtest.h>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/stage.h"
#include "platform/tween.h"

using namespace platform;

TEST(Scheduler, DelaysFireInDueOrderTiesInArmingOrder) {
    Scheduler s;
    std::vector<int> fired;
    s.delay(50, [&] { fired.push_back(1); });
    s.delay(10, [&] { fired.push_back(2); });
    s.delay(50, [&] { fired.push_back(3); });
    s.delay(10, [&] { fired.push_back(4); });
    // Stops one millisecond short of the 50 ms pair. The next advance lands exactly on 50, so a
    // delay is due at its time and not only after it, and 1 fires before 3 because it was armed
    // first.
    s.advance(49);
    EXPECT_EQ(fired, (std::vector<int>{2, 4}));
    s.advance(1);
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 1, 3}));
}

TEST(Scheduler, ZeroDelayIsNeverSynchronous) {
    Scheduler s;
    bool ran = false;
    s.delay(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    // Moves no time at all, yet runs what is already due.
    s.advance(0);
    EXPECT_TRUE(ran);
}

TEST(Scheduler, OneMsDelayArmedInAFrameScriptRunsAfterTheFrameIsBuilt) {
    auto stage = std::make_shared<Stage>(800, 480);
    Scheduler s;
    s.set_stage(stage.get());
    auto c = std::make_shared<Clip>("main", 3);
    bool child_existed = false;
    c->add_span({2, 3, [] { return std::make_shared<Clip>("btn", 1); }});
    c->set_script(1, [](Clip& self) { self.stop(); });
    c->set_script(2, [&](Clip& self) {
        self.stop();
        // The lookup sits in the delay rather than in the script body, so it sees the display list
        // as it stands 1 ms later, when the span of frames 2 to 3 must have built its button.
        s.delay(1, [&] { child_existed = self.child("btn") != nullptr; });
    });
    stage->add_child(c);
    c->goto_and_stop(2);
    s.advance(1);
    EXPECT_TRUE(child_existed);
}

TEST(Scheduler, TweensSettleBeforeDelaysDueAtTheSameTime) {
    Scheduler s;
    auto o = std::make_shared<DisplayObject>("o");
    TweenSpec spec;
    spec.to = {{Prop::x, 100}};
    spec.duration_ms = 300;
    s.tweens().start(o, spec);
    // A start value that the tween never passes through tells a callback that did not run from one
    // that saw x at its beginning.
    double seen = -1;
    // Due exactly when the 300 ms tween ends. Reading 100 here requires the tween to write its
    // final value before timers of that same moment run.
    s.delay(300, [&] { seen = o->x; });
    double seen_after = -1;
    s.delay(301, [&] { seen_after = o->x; });
    s.advance(400);
    EXPECT_DOUBLE_EQ(seen, 100);
    EXPECT_DOUBLE_EQ(seen_after, 100);
    EXPECT_EQ(s.tweens().count(), 0u);
}

TEST(Scheduler, IntervalsRepeatAndCancel) {
    Scheduler s;
    int ticks = 0;
    TimerId id = s.interval(1000, [&] { ++ticks; });
    // Ticks fall at 1000, 2000 and 3000. The fourth would be due at 4000, so the cancel at 3500
    // comes between two ticks.
    s.advance(3500);
    EXPECT_EQ(ticks, 3);
    s.cancel(id);
    s.advance(5000);
    EXPECT_EQ(ticks, 3);
}

TEST(Scheduler, FrameTicksAtThirtyPerSecondThenHandlersInOrder) {
    Scheduler s;
    std::vector<std::string> order;
    s.add_frame_handler("a", [&] { order.push_back("a"); });
    s.add_frame_handler("b", [&] { order.push_back("b"); });
    // A key that is already taken is refused and the first handler stays. If this one had been
    // added or had taken over, "again" would show in the log, which must hold 30 ticks times 2
    // handlers, 60 entries.
    EXPECT_FALSE(s.add_frame_handler("a", [&] { order.push_back("again"); }));
    s.advance(1000);
    EXPECT_EQ(s.frame_count(), 30u);
    EXPECT_EQ(order.size(), 60u);
    EXPECT_EQ(order[0], "a");
    EXPECT_EQ(order[1], "b");
}

TEST(Scope, EndingStopsEverythingItStarted) {
    auto stage = std::make_shared<Stage>(800, 480);
    Scheduler s;
    s.set_stage(stage.get());
    auto o = std::make_shared<DisplayObject>("o");
    o->own_rect = {0, 0, 10, 10};
    stage->add_child(o);
    int delays = 0, intervals = 0, frames = 0, presses = 0, cleanups = 0;
    {
        Scope scope;
        s.delay(100, [&] { ++delays; }, &scope);
        s.interval(10, [&] { ++intervals; }, &scope);
        s.add_frame_handler("f", [&] { ++frames; }, &scope);
        o->add_listener(EventType::press, "p", [&](Event&) { ++presses; }, &scope);
        stage->add_listener(EventType::release, "r", [&](Event&) {}, &scope);
        TweenSpec spec;
        spec.to = {{Prop::x, 500}};
        spec.duration_ms = 1000;
        s.tweens().start(o, spec, &scope);
        scope.on_end([&] { ++cleanups; });
        s.advance(50);
        // The scope is ended by hand and then destroyed at the closing brace, so a cleanup count
        // of 1 also shows that the on_end callback is not run a second time.
        scope.end();
    }
    // The interval and the frame handler may rightly have run during the first 50 ms, so the later
    // checks compare with these snapshots and not with zero. The delay was due at 100 and must not
    // have run at all.
    int intervals_then = intervals, frames_then = frames;
    double x_then = o->x;
    s.advance(2000);
    stage->pointer_down({5, 5});
    EXPECT_EQ(delays, 0);
    EXPECT_EQ(intervals, intervals_then);
    EXPECT_EQ(frames, frames_then);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(cleanups, 1);
    EXPECT_DOUBLE_EQ(o->x, x_then);
    EXPECT_FALSE(stage->has_listeners(EventType::release));
    EXPECT_FALSE(s.has_frame_handler("f"));
}

TEST(Tweens, NewTweenOfAPropertyReplacesTheRunningOne) {
    Scheduler s;
    auto o = std::make_shared<DisplayObject>("o");
    bool first_done = false;
    TweenSpec a;
    a.to = {{Prop::x, 100}, {Prop::alpha, 0}};
    a.duration_ms = 1000;
    a.on_complete = [&] { first_done = true; };
    s.tweens().start(o, a);
    s.advance(500);
    // Takes over x at 500 ms and finishes at 600, while the first tween keeps alpha until 1000.
    // Replacement therefore works per property, and the first tween still completes, because one
    // of its channels was left to run.
    TweenSpec b;
    b.to = {{Prop::x, -50}};
    b.duration_ms = 100;
    b.ease = Ease::linear;
    s.tweens().start(o, b);
    s.advance(1000);
    EXPECT_DOUBLE_EQ(o->x, -50);
    EXPECT_DOUBLE_EQ(o->alpha, 0);  // the alpha channel ran on
    EXPECT_TRUE(first_done);
}

TEST(Tweens, EasingsAndBezierEndpoints) {
    for (Ease e : {Ease::linear, Ease::quad_out, Ease::circ_in, Ease::bounce_in}) {
        EXPECT_NEAR(apply_ease(e, 0), 0, 1e-9);
        EXPECT_NEAR(apply_ease(e, 1), 1, 1e-9);
    }
    EXPECT_GT(apply_ease(Ease::quad_out, 0.5), 0.5);
    EXPECT_LT(apply_ease(Ease::circ_in, 0.5), 0.5);

    Scheduler s;
    auto o = std::make_shared<DisplayObject>("o");
    TweenSpec spec;
    spec.to = {{Prop::x, 100}, {Prop::y, 0}};
    // With the start at (0, 0), control at (50, 100) and end at (100, 0), the quadratic curve at t
    // = 0.5 gives x = 0.5 * 50 + 0.25 * 100 = 50 and y = 0.5 * 100 = 50.
    spec.bezier_control = Point{50, 100};
    spec.ease = Ease::linear;
    spec.duration_ms = 100;
    s.tweens().start(o, spec);
    s.advance(50);
    EXPECT_NEAR(o->x, 50, 1e-6);
    EXPECT_NEAR(o->y, 50, 1e-6);  // halfway along the curve
    s.advance(50);
    EXPECT_NEAR(o->x, 100, 1e-6);
    EXPECT_NEAR(o->y, 0, 1e-6);
}

TEST(Tweens, KillAndTargetGone) {
    Scheduler s;
    auto o = std::make_shared<DisplayObject>("o");
    TweenSpec spec;
    spec.to = {{Prop::x, 100}};
    bool done = false;
    spec.on_complete = [&] { done = true; };
    s.tweens().start(o, spec);
    // Killing a tween drops it without calling on_complete.
    s.tweens().kill_tweens_of(o.get());
    s.advance(1000);
    EXPECT_FALSE(done);
    s.tweens().start(o, spec);
    // Releases the test's reference while the tween is running. With done still false and the
    // count at zero, the tween was dropped rather than finished.
    o.reset();
    s.advance(1000);
    EXPECT_FALSE(done);
    EXPECT_EQ(s.tweens().count(), 0u);
}

// What one tick's handlers do to the list of handlers, and who runs in that
// tick and the next.
TEST(Scheduler, HandlersChangingTheListDuringATick) {
    struct Case {
        const char* what;
        std::function<void(Scheduler&, std::vector<std::string>&)> in_a;  // run by handler "a"
        std::vector<std::string> first_tick;
        std::vector<std::string> second_tick;
    };
    // The key is captured by value because the handler outlives this call, whereas the log is
    // shared with the test and must outlive the scheduler's last tick.
    auto adder = [](Scheduler& s, std::vector<std::string>& log, const std::string& key) {
        s.add_frame_handler(key, [&log, key] { log.push_back(key); });
    };
    const std::vector<Case> cases = {
        {"nothing", [](Scheduler&, std::vector<std::string>&) {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"removes a later one", [](Scheduler& s, std::vector<std::string>&) { s.remove_frame_handler("b"); },
         {"a", "c"}, {"a", "c"}},
        {"adds one", [&](Scheduler& s, std::vector<std::string>& log) { adder(s, log, "d"); },
         {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"replaces a later one",
         [&](Scheduler& s, std::vector<std::string>& log) {
             // The old handler has to go first, since adding under a taken key is refused. The new
             // one joins at the end and waits for the next tick, hence a, c and then a, c, b.
             s.remove_frame_handler("b");
             adder(s, log, "b");
         },
         {"a", "c"}, {"a", "c", "b"}},
        {"removes itself", [](Scheduler& s, std::vector<std::string>&) { s.remove_frame_handler("a"); },
         {"a", "b", "c"}, {"b", "c"}},
        {"removes itself and those before the next",
         [](Scheduler& s, std::vector<std::string>&) {
             // Two entries at or before the running position vanish at once. Handler c must still
             // run exactly once in this tick, which a plain index into a shrinking list would get
             // wrong.
             s.remove_frame_handler("a");
             s.remove_frame_handler("b");
         },
         {"a", "c"}, {"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scheduler s;
        std::vector<std::string> log;
        // Limits the change to the first tick, so that the second shows the settled list.
        bool once = false;
        s.add_frame_handler("a", [&] {
            if (!once) {
                once = true;
                c.in_a(s, log);
            }
            log.push_back("a");  // still alive here even when it removed itself
        });
        adder(s, log, "b");
        adder(s, log, "c");
        s.advance_frame();
        EXPECT_EQ(log, c.first_tick);
        log.clear();
        s.advance_frame();
        EXPECT_EQ(log, c.second_tick);
    }
}

TEST(Scheduler, ScopeRemovesOnlyTheHandlerItAdded) {
    Scheduler s;
    int first = 0, second = 0;
    {
        Scope scope;
        s.add_frame_handler("f", [&] { ++first; }, &scope);
        s.advance_frame();
        // Frees the key and gives it to a handler outside the scope. When the scope ends at the
        // brace it must not remove by key alone, or the second handler would be lost.
        s.remove_frame_handler("f");
        s.add_frame_handler("f", [&] { ++second; });
    }
    s.advance_frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(s.has_frame_handler("f"));
}

TEST(Scheduler, IntervalsAndDelaysDueTogetherKeepArmingOrder) {
    Scheduler s;
    std::vector<std::string> fired;
    s.interval(100, [&] { fired.push_back("i100"); });
    s.delay(200, [&] { fired.push_back("d200"); });
    s.interval(50, [&] { fired.push_back("i50"); });
    // Captured by reference and filled in only after the delay below is armed; the callback reads
    // it at 100 ms, when it holds the real id.
    TimerId doomed = 0;
    s.delay(100, [&] {
        fired.push_back("d100");
        EXPECT_TRUE(s.cancel(doomed));  // due now too, but armed later: it has not fired
        s.delay(0, [&] { fired.push_back("d100+0"); });
    });
    doomed = s.delay(100, [&] { fired.push_back("doomed"); });
    EXPECT_EQ(s.next_due(), 50);
    s.advance(200);
    // An interval keeps its original place among ties: at 100, i50 still precedes d100, which was
    // armed later, and at 200 the order is i100, d200, i50. The zero delay armed at 100 runs
    // within that same moment, after the timers already due.
    EXPECT_EQ(fired, (std::vector<std::string>{"i50", "i100", "i50", "d100", "d100+0", "i50", "i100", "d200",
                                               "i50"}));
    EXPECT_EQ(s.pending_count(), 2u);
    EXPECT_EQ(s.pending_delays(), 0u);
    // An absolute time, not a distance: the clock is at 200 and i50 comes next at 250.
    EXPECT_EQ(s.next_due(), 250);
}

TEST(Scheduler, ZeroDelayThatRearmsItselfIsCutOff) {
    Scheduler s;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        // Each run arms the next at the same moment, so the due work never runs out by itself.
        s.delay(0, again);
    };
    s.delay(0, again);
    bool other = false;
    s.delay(1, [&] { other = true; });
    s.advance(0);  // returns instead of spinning at this moment
    EXPECT_EQ(runs, 100001);
    // The re-armed zero delay left over by the cut-off and the 1 ms delay.
    EXPECT_EQ(s.pending_delays(), 2u);
    s.advance(1);  // time still moves on
    EXPECT_TRUE(other);
    EXPECT_EQ(s.now_ms(), 1);
}
