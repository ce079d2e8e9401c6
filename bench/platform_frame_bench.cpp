// One logical frame of the platform layer on a synthetic busy tree: more
// clips, running tweens, timers and frame handlers than any room view holds,
// so the figure bounds what the clock itself costs per frame.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/stage.h"
#include "platform/tween.h"

namespace {

using platform::Clip;
using platform::ClipPtr;

// A looping clip of `frames` frames with labels, per-frame looks, a frame
// script and children that live on frame spans (rebuilt as it plays through).
ClipPtr make_animated(const std::string& name, int frames, int depth) {
    auto c = std::make_shared<Clip>(name, frames);
    c->own_rect = {0, 0, 40, 40};
    c->look.shape = platform::Shape::round_rect;
    for (int f = 1; f <= frames; f += 5) {
        c->set_label(f, "l" + std::to_string(f));
        platform::Look look;
        look.shape = platform::Shape::rect;
        look.fill = 0x102030u * static_cast<unsigned>(f);
        c->frame_looks[f] = look;
    }
    c->set_script(frames, [](Clip& self) { self.goto_and_play(1); });
    c->set_script(frames / 2, [](Clip& self) { self.alpha = self.alpha > 0.5 ? 0.4 : 1.0; });
    if (depth > 0) {
        int half = frames / 2;
        c->add_span({1, half, [name, depth] { return make_animated(name + "a", 10, depth - 1); }});
        c->add_span({half + 1, frames, [name, depth] { return make_animated(name + "b", 10, depth - 1); }});
        c->add_span({1, frames, [name] {
                         auto s = std::make_shared<Clip>(name + "s", 1);
                         s->own_rect = {0, 0, 10, 10};
                         return s;
                     }});
    }
    return c;
}

std::size_t count_objects(const platform::DisplayObject& o) {
    std::size_t n = 1;
    for (const auto& c : o.children()) n += count_objects(*c);
    return n;
}

struct BusyTree {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    platform::Scheduler scheduler;
    platform::Scope scope;
    std::vector<ClipPtr> movers;
    int ticks_seen = 0;

    BusyTree() {
        scheduler.set_stage(stage.get());
        auto view = std::make_shared<Clip>("view", 1);
        stage->add_child(view);
        // 40 animated clips two levels deep: about 240 clips, half rebuilt per cycle.
        for (int i = 0; i < 40; ++i) {
            auto c = make_animated("c" + std::to_string(i), 20 + i % 7, 2);
            c->x = (i % 10) * 80;
            c->y = (i / 10) * 100;
            view->add_child(c);
        }
        // 30 stopped clips (dials, items at rest) and 30 moving ones.
        for (int i = 0; i < 60; ++i) {
            auto c = std::make_shared<Clip>("s" + std::to_string(i), 10);
            c->own_rect = {0, 0, 50, 50};
            view->add_child(c);
            if (i < 30) {
                c->goto_and_stop(1 + i % 10);
            } else {
                movers.push_back(c);
                start_tween(c, i);
            }
        }
        // Timers of the kinds levels and the shell arm: a clock, blinking and short delays.
        scheduler.interval(1000, [] {}, &scope);
        scheduler.interval(100, [this] { rearm_delay(); }, &scope);
        for (int i = 0; i < 5; ++i)
            scheduler.add_frame_handler("watch" + std::to_string(i),
                                        [this, view] {
                                            auto c = view->child_at(ticks_seen % view->num_children());
                                            if (auto* clip = c ? c->as_clip() : nullptr) benchmark::DoNotOptimize(clip->current_label());
                                            ++ticks_seen;
                                        },
                                        &scope);
        scheduler.advance(1000);  // settle start-up work
    }
    ~BusyTree() {
        scope.end();
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
    }

    void start_tween(const ClipPtr& c, int i) {
        platform::TweenSpec spec;
        spec.to = {{platform::Prop::x, (i * 37) % 800 * 1.0}, {platform::Prop::alpha, (i % 2) ? 0.2 : 1.0}};
        spec.duration_ms = 300 + (i % 5) * 100;
        spec.ease = static_cast<platform::Ease>(i % 4);
        if (i % 3 == 0) spec.bezier_control = platform::Point{400, 0};
        std::weak_ptr<Clip> weak = c;
        spec.on_complete = [this, weak, i] {
            if (auto c = weak.lock()) start_tween(c, i + 1);
        };
        scheduler.tweens().start(c, std::move(spec), &scope);
    }
    void rearm_delay() {
        scheduler.delay(0, [] {}, &scope);
        scheduler.delay(301, [] {}, &scope);
    }
};

void BM_PlatformBusyTree(benchmark::State& state) {
    BusyTree tree;
    for (auto _ : state) tree.scheduler.advance_frame();
    state.counters["objects"] = static_cast<double>(count_objects(*tree.stage));
}

}  // namespace

BENCHMARK(BM_PlatformBusyTree)->Name("logical_frame/platform_busy_tree")->Unit(benchmark::kMillisecond);
