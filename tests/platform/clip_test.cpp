#include <gtest/gtest.h>

#include <tuple>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/stage.h"

using namespace platform;

namespace {

std::shared_ptr<Stage> make_stage() { return std::make_shared<Stage>(800, 480); }

ClipPtr make_clip(const std::string& name, int frames) { return std::make_shared<Clip>(name, frames); }

}  // namespace

TEST(ClipLabels, CurrentLabelIsNearestLabelAtOrBefore) {
    auto stage = make_stage();
    auto c = make_clip("c", 20);
    c->set_label(3, "a");
    c->set_label(10, "b");
    stage->add_child(c);
    struct Case {
        int frame;
        const char* current;
        const char* exact;
    };
    for (Case k : {Case{1, "", ""}, Case{3, "a", "a"}, Case{5, "a", ""}, Case{10, "b", "b"}, Case{20, "b", ""}}) {
        c->goto_and_stop(k.frame);
        EXPECT_EQ(c->current_label(), k.current) << "frame " << k.frame;
        EXPECT_EQ(c->frame_label(), k.exact) << "frame " << k.frame;
    }
    EXPECT_FALSE(c->goto_and_stop("missing"));
    EXPECT_FALSE(c->goto_and_stop(21));

    // Labels set while the playhead stands still are seen at once.
    c->goto_and_stop(12);
    EXPECT_EQ(c->current_label(), "b");
    c->set_label(11, "c");
    EXPECT_EQ(c->current_label(), "c");
    c->set_label(11, "d");
    EXPECT_EQ(c->current_label(), "d");
}

TEST(ClipSpans, KeepsRemovesAndRebuildsChildren) {
    auto stage = make_stage();
    auto c = make_clip("main", 10);
    int built_a = 0, built_b = 0;
    c->add_span({1, 5, [&] { ++built_a; return std::make_shared<Clip>("a", 3); }});
    c->add_span({4, 10, [&] { ++built_b; return std::make_shared<Clip>("b", 3); }});
    stage->add_child(c);
    c->stop();
    ASSERT_TRUE(c->child("a"));
    EXPECT_FALSE(c->child("b"));
    auto a_first = c->child("a");
    a_first->as_clip()->goto_and_stop(2);

    c->goto_and_stop(4);  // a kept (same instance, same frame), b built
    EXPECT_EQ(c->child("a"), a_first);
    EXPECT_EQ(c->child("a")->as_clip()->current_frame(), 2);
    ASSERT_TRUE(c->child("b"));
    EXPECT_EQ(built_a, 1);
    EXPECT_EQ(built_b, 1);
    // Declared order is display order.
    EXPECT_EQ(c->child_index(c->child("a").get()), 0u);

    c->goto_and_stop(8);  // a removed
    EXPECT_FALSE(c->child("a"));
    c->goto_and_stop(2);  // a rebuilt afresh at frame 1, b removed
    ASSERT_TRUE(c->child("a"));
    EXPECT_NE(c->child("a"), a_first);
    EXPECT_EQ(c->child("a")->as_clip()->current_frame(), 1);
    EXPECT_FALSE(c->child("b"));
    EXPECT_EQ(built_a, 2);
}

TEST(ClipSpans, ReparentedChildSurvivesLeavingItsFrame) {
    auto stage = make_stage();
    auto c = make_clip("main", 10);
    auto elsewhere = std::make_shared<DisplayObject>("strip");
    stage->add_child(elsewhere);
    c->add_span({1, 1, [] { return std::make_shared<Clip>("key1", 2); }});
    stage->add_child(c);
    auto key = c->child("key1");
    key->reparent(elsewhere, true);
    c->goto_and_stop(5);
    c->goto_and_stop(1);  // a new key1 is built on the frame; the moved one stays where it went
    EXPECT_EQ(elsewhere->child("key1"), key);
    ASSERT_TRUE(c->child("key1"));
    EXPECT_NE(c->child("key1"), key);
}

TEST(ClipScripts, ChildrenRunFrameOneBeforeParentAndChainsFollowGotos) {
    auto stage = make_stage();
    std::vector<std::string> order;
    auto c = make_clip("main", 10);
    c->add_span({1, 10, [&] {
                     auto k = std::make_shared<Clip>("kid", 5);
                     k->set_script(1, [&](Clip& self) {
                         order.push_back("kid1");
                         // A restore: a solved clip jumps on to its end frame.
                         self.goto_and_stop(5);
                     });
                     k->set_script(5, [&](Clip& self) { order.push_back("kid5"); self.stop(); });
                     return k;
                 }});
    c->set_script(1, [&](Clip& self) { order.push_back("main1"); self.stop(); });
    c->set_script(3, [&](Clip& self) { order.push_back("main3"); self.goto_and_stop(6); });
    c->set_script(6, [&](Clip&) { order.push_back("main6"); });
    stage->add_child(c);
    EXPECT_EQ(order, (std::vector<std::string>{"kid1", "kid5", "main1"}));
    order.clear();
    c->goto_and_stop(3);
    EXPECT_EQ(order, (std::vector<std::string>{"main3", "main6"}));
    EXPECT_EQ(c->current_frame(), 6);
    order.clear();
    c->goto_and_stop(6);  // already there: nothing runs
    EXPECT_TRUE(order.empty());
}

TEST(ClipScripts, LoopingScriptChainIsCut) {
    auto stage = make_stage();
    auto c = make_clip("loop", 2);
    int runs = 0;
    c->set_script(1, [&](Clip& self) { ++runs; self.goto_and_stop(2); });
    c->set_script(2, [&](Clip& self) { ++runs; self.goto_and_stop(1); });
    stage->add_child(c);
    EXPECT_LE(runs, Clip::kMaxScriptChain + 1);
    EXPECT_GT(runs, 2);
}

TEST(ClipScripts, ScriptMayRemoveItsOwnClip) {
    auto stage = make_stage();
    auto c = make_clip("self_removing", 3);
    c->set_script(2, [](Clip& self) { self.remove_from_parent(); });
    stage->add_child(c);
    std::weak_ptr<Clip> weak = c;
    c.reset();
    Scheduler s;
    s.set_stage(stage.get());
    s.advance(200);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(stage->num_children(), 0u);
}

TEST(ClipPlayback, LoopsSkipsOffDisplayAndAdvancesParentFirst) {
    auto stage = make_stage();
    Scheduler s;
    s.set_stage(stage.get());
    std::vector<std::string> order;
    auto parent = make_clip("p", 3);
    auto kid = make_clip("k", 4);
    parent->set_script(2, [&](Clip&) { order.push_back("p2"); });
    kid->set_script(2, [&](Clip&) { order.push_back("k2"); });
    parent->add_child(kid);
    auto off = make_clip("off", 3);  // never on the display
    stage->add_child(parent);
    s.advance_frame();
    EXPECT_EQ(order, (std::vector<std::string>{"p2", "k2"}));
    s.advance_frame();
    s.advance_frame();  // 3 -> loops to 1
    EXPECT_EQ(parent->current_frame(), 1);
    EXPECT_EQ(kid->current_frame(), 4);
    EXPECT_EQ(off->current_frame(), 1);

    parent->goto_and_stop(3);
    parent->next_frame();  // no wrap
    EXPECT_EQ(parent->current_frame(), 3);
    EXPECT_FALSE(parent->playing());
}

TEST(ClipPlayback, NewChildWaitsOneTickBeforeAdvancing) {
    auto stage = make_stage();
    Scheduler s;
    s.set_stage(stage.get());
    auto parent = make_clip("p", 4);
    parent->add_span({2, 4, [] { return std::make_shared<Clip>("late", 5); }});
    stage->add_child(parent);
    s.advance_frame();  // parent to 2, builds "late" at its frame 1
    ASSERT_TRUE(parent->child("late"));
    EXPECT_EQ(parent->child("late")->as_clip()->current_frame(), 1);
    s.advance_frame();
    EXPECT_EQ(parent->child("late")->as_clip()->current_frame(), 2);
}

// The stage keeps its list of clips between ticks: every change to the tree
// or to a clip's frame count in between must still be seen by the next tick.
TEST(ClipPlayback, ChangesBetweenTicksReachTheNextTick) {
    auto stage = make_stage();
    Scheduler s;
    s.set_stage(stage.get());
    auto a = make_clip("a", 3);
    auto b = make_clip("b", 1);
    stage->add_child(a);
    stage->add_child(b);
    s.advance_frame();
    EXPECT_EQ(a->current_frame(), 2);
    EXPECT_EQ(b->current_frame(), 1);

    b->set_script(4, [](Clip&) {});  // a one-frame clip grows: it now plays
    auto c = make_clip("c", 3);
    a->add_child(c);  // added under a clip already on the list
    s.advance_frame();
    EXPECT_EQ(b->current_frame(), 2);
    EXPECT_EQ(c->current_frame(), 2);

    stage->remove_child(a);  // off the display: neither it nor its child moves
    s.advance_frame();
    EXPECT_EQ(a->current_frame(), 3);
    EXPECT_EQ(c->current_frame(), 2);
    EXPECT_EQ(b->current_frame(), 3);

    // A clip destroyed by an earlier clip's script in the same tick is skipped.
    auto victim = make_clip("victim", 3);
    std::weak_ptr<Clip> gone = victim;
    stage->add_child_at(victim, 1);
    b->set_script(4, [&](Clip&) {
        stage->remove_child(victim);
        victim.reset();
    });
    s.advance_frame();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(b->current_frame(), 4);
}

// Stopped clips are passed over until something starts one: a clip started
// between ticks moves at the next, one started by a script earlier in the
// same tick moves in that tick, one started by a later clip waits a tick.
TEST(ClipPlayback, StartedClipsJoinTheTick) {
    auto stage = make_stage();
    Scheduler s;
    s.set_stage(stage.get());
    auto first = make_clip("first", 5);
    auto mid = make_clip("mid", 5);
    auto last = make_clip("last", 5);
    for (const auto& c : {first, mid, last}) stage->add_child(c);
    mid->stop();
    last->stop();
    s.advance_frame();
    EXPECT_EQ(first->current_frame(), 2);
    EXPECT_EQ(mid->current_frame(), 1);

    mid->play();
    s.advance_frame();
    EXPECT_EQ(mid->current_frame(), 2);

    first->set_script(4, [&](Clip&) { last->goto_and_play(1); });  // later in order: moves at once
    s.advance_frame();
    EXPECT_EQ(last->current_frame(), 2);

    first->stop();
    mid->set_script(4, [&](Clip&) { first->play(); });  // earlier in order: waits a tick
    s.advance_frame();
    EXPECT_EQ(first->current_frame(), 4);
    EXPECT_EQ(last->current_frame(), 3);
    s.advance_frame();
    EXPECT_EQ(first->current_frame(), 5);

    // Stopped by an earlier clip's script in the same tick: it stays put.
    first->set_script(1, [&](Clip&) { last->stop(); });
    s.advance_frame();
    EXPECT_EQ(first->current_frame(), 1);
    EXPECT_EQ(last->current_frame(), 4);
}

// Leaving a frame takes out only the span children not on the new one; the
// rest, and children added by code, keep their order, and the ones taken out
// are gone (not just unlinked) once the move is over.
TEST(ClipSpans, FrameChangesKeepOrderAroundCodeChildren) {
    auto stage = make_stage();
    auto c = make_clip("main", 3);
    c->stop();
    for (auto [name, first, last] : {std::tuple{"a", 1, 1}, std::tuple{"b", 1, 3}, std::tuple{"d", 2, 3},
                                     std::tuple{"e", 1, 1}}) {
        std::string n = name;
        c->add_span({first, last, [n] { return std::make_shared<Clip>(n, 1); }});
    }
    stage->add_child(c);
    c->add_child(make_clip("x", 1));  // by code: in front of the timeline's own
    auto names = [&] {
        std::string s;
        for (const auto& k : c->children()) s += k->name;
        return s;
    };
    EXPECT_EQ(names(), "abex");
    std::weak_ptr<DisplayObject> a = c->child("a"), e = c->child("e");
    auto b = c->child("b");

    c->goto_and_stop(2);
    EXPECT_EQ(names(), "bdx");
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(e.expired());
    EXPECT_EQ(c->child("b"), b);

    c->goto_and_stop(1);
    EXPECT_EQ(names(), "abex");
    EXPECT_EQ(c->child("b"), b);
    for (const auto& k : c->children()) EXPECT_EQ(k->parent(), c.get());
}

// A clip with many spans (a game's rooms: one frame each, among longer ones)
// builds each frame's children in declared order, as a short list does.
TEST(ClipSpans, ManySpansBuildInDeclaredOrderOnEveryFrame) {
    auto stage = make_stage();
    auto c = make_clip("main", 8);
    c->stop();
    struct Span {
        std::string name;
        int first, last;
    };
    std::vector<Span> spans;
    for (int k = 0; k < 40; ++k) {
        int first = 1 + (k * 5) % 8;
        int last = k % 3 == 0 ? std::min(8, first + k % 4) : first;  // every third spans several frames
        spans.push_back({"s" + std::to_string(k), first, last});
    }
    for (const auto& s : spans) {
        std::string n = s.name;
        c->add_span({s.first, s.last, [n] { return std::make_shared<Clip>(n, 1); }});
    }
    stage->add_child(c);
    for (int f : {1, 2, 5, 3, 8, 4, 1, 7, 6, 8}) {
        c->goto_and_stop(f);
        std::vector<std::string> want, got;
        for (const auto& s : spans)
            if (s.first <= f && f <= s.last) want.push_back(s.name);
        for (const auto& k : c->children()) got.push_back(k->name);
        EXPECT_EQ(got, want) << "frame " << f;
    }
    // A span added later joins the lookup.
    c->add_span({1, 8, [] { return std::make_shared<Clip>("late", 1); }});
    c->goto_and_stop(2);
    EXPECT_EQ(c->children().back()->name, "late");
}

namespace {

std::size_t count_ticking(const DisplayObject& o) {
    std::size_t n = o.as_clip() && o.as_clip()->total_frames() > 1 ? 1 : 0;
    for (const auto& c : o.children()) n += count_ticking(*c);
    return n;
}

// Every node's count of clips that move agrees with a walk of its subtree.
void expect_counts(const DisplayObject& o, const std::string& step) {
    EXPECT_EQ(o.ticking_clips(), count_ticking(o)) << step << ": " << o.name;
    for (const auto& c : o.children()) expect_counts(*c, step);
}

void playing_in_order(const DisplayObject& o, std::vector<std::string>& out) {
    if (auto* c = o.as_clip(); c && c->total_frames() > 1 && c->playing()) out.push_back(o.name);
    for (const auto& c : o.children()) playing_in_order(*c, out);
}

}  // namespace

// The tick walks only branches that hold clips that move: adding, removing,
// moving and re-ordering such branches, clips gaining or losing frames, and
// span children coming and going keep it in step with a walk of the whole
// tree, in the same order.
TEST(ClipPlayback, TickFollowsClipsDeepInPlainBranches) {
    auto stage = make_stage();
    Scheduler s;
    s.set_stage(stage.get());
    std::vector<std::string> moved;
    // Each clip tells when it moves to a frame from `from` on.
    auto clip = [&](const std::string& name, int frames, int from = 1) {
        auto c = make_clip(name, frames);
        for (int f = from; f <= std::max(frames, 4); ++f)
            c->set_script(f, [&moved, name](Clip&) { moved.push_back(name); });
        c->set_total_frames(frames);
        return c;
    };
    auto box = [](const std::string& name) { return std::make_shared<DisplayObject>(name); };
    auto box1 = box("box1"), box2 = box("box2"), box3 = box("box3");
    auto a = clip("a", 3), b = clip("b", 3), c = clip("c", 1), d = clip("d", 4);
    box1->add_child(a);
    box2->add_child(b);
    box1->add_child(box2);
    box3->add_child(c);
    auto holder = box("holder");
    d->add_span({1, 3, [&] { return clip("e", 3, 2); }});  // built during a tick: says nothing then
    holder->add_child(d);

    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"plain branch with clips added", [&] { stage->add_child(box1); }},
        {"branch with a one-frame clip added", [&] { stage->add_child(box3); }},
        {"one-frame clip grows", [&] { c->set_total_frames(3); }},
        {"clip moved to another branch", [&] { box3->add_child_at(b, 0); }},
        {"branch re-ordered", [&] { stage->set_child_index(box1, 1); }},
        {"emptied branch removed", [&] { stage->add_child(box2), box2->remove_from_parent(); }},
        {"clip shrinks to one frame", [&] { a->set_total_frames(1); }},
        {"branch built off the display added", [&] { box1->add_child(holder); }},
        {"stopped clip", [&] { b->stop(); }},
        {"nothing changed", [] {}},
        {"nothing changed again", [] {}},
        {"branch emptied", [&] { box3->remove_all_children(); }},
        {"clip grows off the display", [&] { a->remove_from_parent(), a->set_total_frames(5), box1->add_child(a); }},
    };
    for (const auto& [step, change] : steps) {
        change();
        expect_counts(*stage, step);
        for (const auto& o : {box1, box2, box3, holder}) expect_counts(*o, step);
        std::vector<std::string> want;
        playing_in_order(*stage, want);
        moved.clear();
        s.advance_frame();
        // Span children that leave during the tick before their turn do not move.
        std::erase_if(want, [&](const std::string& n) { return n == "e" && !d->child("e"); });
        EXPECT_EQ(moved, want) << step;
        expect_counts(*stage, step + ", after the tick");
    }
}
