/*
 * Checks how a stage turns pointer calls into events on a tree of display objects, and how that
 * tree converts coordinates and looks up its children. The input tests hang named boxes on a fresh
 * stage, feed it moves, presses and releases in stage coordinates, and compare either the object
 * that was hit or a log of events. The log is compared as a whole list, so the order of events is
 * part of what is tested, and a test clears it between stages of its story. The last two tests use
 * no pointer at all: they check geometry, path lookup and pixel overlap directly.
 */
#include <gtest/gtest.h>

#include "platform/clip.h"
#include "platform/stage.h"

using namespace platform;

namespace {

// The rectangle starts at 0,0 in the object's own space, so x and y place its top left corner in
// the parent, and a negative scale mirrors the box to the left of x.
DisplayPtr box(const std::string& name, double x, double y, double w, double h) {
    auto o = std::make_shared<DisplayObject>(name);
    o->x = x;
    o->y = y;
    o->own_rect = {0, 0, w, h};
    o->look.shape = Shape::rect;
    return o;
}

struct Fixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 480);
    std::vector<std::string> log;
    // The name is that of the object listening, copied now, not that of the event's target. A
    // press on a child that bubbles up is therefore logged again under the parent's name. The key
    // is the same each time, so call this once per object and event type: a second listener under
    // a taken key is refused.
    void listen(const DisplayPtr& o, EventType t) {
        o->add_listener(t, "log", [this, t, name = o->name](Event&) { log.push_back(name + ":" + event_name(t)); });
    }
};

}  // namespace

TEST_F(Fixture, HitTestingHonoursVisibilityAlphaSwitchesAndMasks) {
    auto back = box("back", 0, 0, 100, 100);
    auto front = box("front", 0, 0, 100, 100);
    stage->add_child(back);
    stage->add_child(front);
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* expect;
    };
    // The cases run in order on the same two boxes, and a setter also undoes what the case before
    // it changed. Moving or dropping one changes what the later ones test.
    std::vector<Case> cases = {
        {"front on top", [&] {}, "front"},
        {"alpha 0 still takes input", [&] { front->alpha = 0; }, "front"},
        {"invisible takes none", [&] { front->alpha = 1; front->visible = false; }, "back"},
        {"mouse disabled passes through", [&] { front->visible = true; front->mouse_enabled = false; }, "back"},
    };
    for (auto& c : cases) {
        c.set();
        auto h = stage->hit({50, 50});
        EXPECT_EQ(h->name, c.expect) << c.what;
    }

    // A container with children switched off stands in for them; a mask clips input.
    auto panel = std::make_shared<DisplayObject>("panel");
    auto btn = box("btn", 200, 0, 50, 50);
    panel->add_child(btn);
    stage->add_child(panel);
    EXPECT_EQ(stage->hit({210, 10})->name, "btn");
    // The panel has no rectangle of its own, yet it is hit here, because the button under the
    // point counts as part of it.
    panel->mouse_children = false;
    EXPECT_EQ(stage->hit({210, 10})->name, "panel");
    panel->mouse_enabled = false;
    EXPECT_EQ(stage->hit({210, 10})->name, "stage");
    panel->mouse_enabled = panel->mouse_children = true;
    // The button covers x 200 to 250 and the mask ends at 205, so 202 reaches the button while 230
    // is on the button but cut off.
    panel->mask = Rect{0, 0, 205, 50};
    EXPECT_EQ(stage->hit({202, 10})->name, "btn");
    EXPECT_EQ(stage->hit({230, 10})->name, "stage");
}

TEST_F(Fixture, HitTestingThroughScaledFlippedNestedAndStandInObjects) {
    // A room drawn at twice its size, with the kinds of object a level stacks up.
    auto room = std::make_shared<DisplayObject>("room");
    // With this offset and scale a point in the room lands on the stage at 100 + 2x, 50 + 2y. The
    // shelf's far corner at 50, 25 is thus at 200, 100.
    room->x = 100;
    room->y = 50;
    room->scale_x = room->scale_y = 2;
    auto shelf = box("shelf", 0, 0, 50, 25);  // stage 100..200 x 50..100
    auto lid = box("lid", 60, 0, 40, 40);     // stage 220..300 x 50..130, drawn round
    lid->look.shape = Shape::ellipse;
    auto cage = std::make_shared<DisplayObject>("cage");  // stands in for its bars
    cage->y = 40;
    cage->mouse_children = false;
    cage->add_child(box("bar", 0, 0, 10, 10));  // stage 100..120 x 130..150
    auto ghost = box("ghost", 20, 0, 10, 10);   // stage 140..160 x 130..150, hidden
    ghost->visible = false;
    cage->add_child(ghost);
    auto window = std::make_shared<DisplayObject>("window");
    window->mask = Rect{0, 70, 20, 10};         // stage 100..140 x 190..210
    window->add_child(box("view", 0, 60, 40, 30));
    for (auto& o : {shelf, lid, cage, window}) room->add_child(o);
    stage->add_child(room);
    auto flipped = box("flipped", 500, 0, 50, 50);  // mirrored: stage 450..500
    flipped->scale_x = -1;
    stage->add_child(flipped);
    struct Case {
        Point p;
        const char* expect;
    };
    // The shelf's right edge is outside it: 199 hits, 200 does not. At 225, 55 the point is in the
    // lid's box but 35 from its centre both ways with a radius of 40, so it misses the ellipse.
    // The hidden ghost gives the cage no area at 150, 140. The view spans 100 to 180 by 170 to
    // 230, so 160, 200 and 120, 180 miss only because of the window's mask.
    const std::vector<Case> cases = {
        {{150, 75}, "shelf"},  {{199, 99}, "shelf"},  {{200, 75}, "stage"},    {{225, 55}, "stage"},
        {{260, 90}, "lid"},    {{110, 140}, "cage"},  {{150, 140}, "stage"},   {{120, 200}, "view"},
        {{160, 200}, "stage"}, {{120, 180}, "stage"}, {{475, 25}, "flipped"}, {{425, 25}, "stage"},
    };
    for (const auto& c : cases) EXPECT_EQ(stage->hit(c.p)->name, c.expect) << c.p.x << "," << c.p.y;
    lid->mouse_enabled = false;
    EXPECT_EQ(stage->hit({260, 90})->name, "stage");
    stage->start_drag(shelf);  // the held shelf is under the pointer but not a target
    EXPECT_EQ(stage->hit(stage->pointer())->name, "stage");
    // The search can start below the stage, but the point is still given in stage coordinates:
    // read in the room's own space, 110, 140 would lie beyond everything in it.
    EXPECT_EQ(hit_object(*room, {110, 140}, nullptr)->name, "cage");
}

TEST_F(Fixture, PressReleaseClickBubbleAndClickNeedsTheSameTarget) {
    auto parent = std::make_shared<DisplayObject>("parent");
    auto a = box("a", 0, 0, 50, 50);
    auto b = box("b", 100, 0, 50, 50);
    parent->add_child(a);
    parent->add_child(b);
    stage->add_child(parent);
    for (auto& o : {DisplayPtr(a), DisplayPtr(parent)}) {
        listen(o, EventType::press);
        listen(o, EventType::click);
    }
    // This one logs the target instead of the listener, which shows where a release landed even on
    // b, which has no listener of its own.
    stage->add_listener(EventType::release, "up", [&](Event& e) { log.push_back("stage:release@" + e.target->name); });
    stage->pointer_down({10, 10});
    stage->pointer_up({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"a:press", "parent:press", "stage:release@a", "a:click", "parent:click"}));
    log.clear();
    stage->pointer_down({10, 10});
    stage->pointer_up({110, 10});  // up elsewhere: release, no click on a; parent gets no click either
    EXPECT_EQ(log, (std::vector<std::string>{"a:press", "parent:press", "stage:release@b"}));
}

TEST_F(Fixture, KeyedListenersRunOnceAndMayRemoveThemselves) {
    auto a = box("a", 0, 0, 50, 50);
    stage->add_child(a);
    int n = 0;
    EXPECT_TRUE(a->add_listener(EventType::press, "h", [&](Event&) { ++n; }));
    // The key is taken, so this is refused and the first handler stays. Had it replaced or joined
    // the first, n would jump by 100.
    EXPECT_FALSE(a->add_listener(EventType::press, "h", [&](Event&) { n += 100; }));
    stage->pointer_down({1, 1});
    EXPECT_EQ(n, 1);
    // The handler holds a strong reference to the object that stores it, and taking itself off is
    // what ends that cycle.
    a->add_listener(EventType::click, "once", [&, a](Event&) { ++n; a->remove_listener(EventType::click, "once"); });
    stage->pointer_up({1, 1});
    stage->pointer_down({1, 1});
    stage->pointer_up({1, 1});
    // The first press makes 1, the first click 2 and removes its own listener, the second press
    // makes 3, and the second click finds nobody.
    EXPECT_EQ(n, 3);
}

TEST_F(Fixture, HandlerWhoseClipLeavesDuringDispatchIsSafe) {
    auto parent = std::make_shared<DisplayObject>("parent");
    auto a = box("a", 0, 0, 50, 50);
    parent->add_child(a);
    stage->add_child(parent);
    bool parent_heard = false;
    a->add_listener(EventType::press, "remove", [&](Event& e) { e.current_target->remove_from_parent(); });
    parent->add_listener(EventType::press, "heard", [&](Event&) { parent_heard = true; });
    // From here the parent holds the only reference this test leaves to the box, so the handler
    // drops it in the middle of its own dispatch.
    a.reset();
    stage->pointer_down({5, 5});
    EXPECT_EQ(parent->num_children(), 0u);
    EXPECT_TRUE(parent_heard);  // the chain was fixed when the press began

    // A listener half way up takes the whole room off the stage while the
    // press is below it: the room (owned by nothing else now) and the stage still hear it.
    auto room = std::make_shared<DisplayObject>("room");
    auto shelf = std::make_shared<DisplayObject>("shelf");
    shelf->add_child(box("book", 0, 0, 50, 50));
    room->add_child(shelf);
    stage->add_child(room);
    std::vector<std::string> heard;
    shelf->add_listener(EventType::press, "clear", [&](Event& e) {
        heard.push_back(e.current_target->name + "@" + e.target->name);
        stage->remove_all_children();
    });
    // The casts give the room and the stage one pointer type for the list. Raw pointers also add
    // no owner, which the resets below depend on.
    for (auto* o : {static_cast<DisplayObject*>(room.get()), static_cast<DisplayObject*>(stage.get())})
        o->add_listener(EventType::press, "heard", [&](Event& e) { heard.push_back(e.current_target->name + "@" + e.target->name); });
    room.reset();
    shelf.reset();
    stage->pointer_down({5, 5});
    EXPECT_EQ(heard, (std::vector<std::string>{"shelf@book", "room@book", "stage@book"}));
}

TEST_F(Fixture, RollOverOutAndLeavingTheStage) {
    auto a = box("a", 0, 0, 50, 50);
    auto b = box("b", 100, 0, 50, 50);
    stage->add_child(a);
    stage->add_child(b);
    for (auto& o : {a, b}) {
        listen(o, EventType::roll_over);
        listen(o, EventType::roll_out);
    }
    stage->pointer_move({10, 10});
    stage->pointer_move({20, 10});
    stage->pointer_move({110, 10});
    stage->pointer_leave();
    EXPECT_EQ(log, (std::vector<std::string>{"a:roll_over", "a:roll_out", "b:roll_over", "b:roll_out"}));
    log.clear();
    stage->pointer_move({10, 10});
    stage->pointer_down({10, 10});
    // A lifted finger leaves no pointer behind, so a rolls out on the release itself, without a
    // move or a leave.
    stage->pointer_up({10, 10}, /*touch_released=*/true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:roll_over", "a:roll_out"}));
}

TEST_F(Fixture, RollingFollowsTheObjectsUnderAStillPointer) {
    auto panel = std::make_shared<DisplayObject>("panel");
    auto a = box("a", 0, 0, 50, 50);
    auto b = box("b", 50, 0, 50, 50);
    panel->add_child(a);
    panel->add_child(b);
    stage->add_child(panel);
    // The panel listens too, which shows that rolling follows the whole path from outer to inner:
    // entering a logs the panel first, and going from a to b logs nothing for it.
    for (auto& o : {panel, a, b}) {
        listen(o, EventType::roll_over);
        listen(o, EventType::roll_out);
    }
    stage->pointer_move({10, 10});
    stage->pointer_move({20, 10});  // still over a: nothing rolls
    stage->pointer_move({60, 10});  // a to b inside the panel: the panel stays rolled over
    EXPECT_EQ(log, (std::vector<std::string>{"panel:roll_over", "a:roll_over", "a:roll_out", "b:roll_over"}));
    log.clear();
    // The object under the pointer is swapped for another without the pointer moving.
    auto c = box("c", 50, 0, 50, 50);
    listen(c, EventType::roll_over);
    b->remove_from_parent();
    panel->add_child(c);
    // The position is the same as before. Only the path of objects under it differs, and that
    // difference is what rolls.
    stage->pointer_move({60, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"b:roll_out", "c:roll_over"}));
    log.clear();
    // Taken off and put back: the same object, so it never left.
    c->remove_from_parent();
    panel->add_child(c);
    stage->pointer_move({61, 10});
    EXPECT_TRUE(log.empty());
    // The path is kept while nobody listens, for whoever listens later.
    auto quiet = box("quiet", 200, 0, 50, 50);
    stage->add_child(quiet);
    stage->pointer_move({210, 10});
    stage->pointer_move({300, 10});
    stage->pointer_move({210, 10});
    // Leaving the panel for the quiet box logged a roll out of the panel, which is not part of
    // what follows.
    log.clear();
    listen(quiet, EventType::roll_out);
    stage->pointer_move({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"quiet:roll_out", "panel:roll_over", "a:roll_over"}));
}

TEST_F(Fixture, ATapIsAMovePressAndReleaseAndLandsOnlyWhereAllowed) {
    auto back = box("back", 0, 0, 100, 100);
    auto lid = box("lid", 0, 0, 100, 100);
    stage->add_child(back);
    stage->add_child(lid);
    for (auto& o : {back, lid})
        for (auto t : {EventType::roll_over, EventType::press, EventType::release, EventType::click}) listen(o, t);
    // Runs one input from a clean start and returns a copy of its log. The leave at the end
    // empties the rolled path so the next run rolls over again. It adds nothing to the log, since
    // nobody here listens for roll out.
    auto played = [&](const std::function<void()>& input) {
        log.clear();
        input();
        stage->pointer_leave();
        return log;
    };
    auto by_hand = played([&] {
        stage->pointer_move({50, 50});
        stage->pointer_down({50, 50});
        stage->pointer_up({50, 50});
    });
    EXPECT_EQ(by_hand, (std::vector<std::string>{"lid:roll_over", "lid:press", "lid:release", "lid:click"}));
    EXPECT_EQ(played([&] { EXPECT_EQ(stage->tap({50, 50}), lid); }), by_hand);

    // The lid hides itself as the pointer comes over it: the press goes to what is below.
    lid->add_listener(EventType::roll_over, "hide", [&](Event&) { lid->visible = false; });
    auto hidden_by_hand = played([&] {
        stage->pointer_move({50, 50});
        stage->pointer_down({50, 50});
        stage->pointer_up({50, 50});
    });
    // The listener hid the lid during the run, so it must be shown again before the next one, or
    // the tap would start from a different scene.
    lid->visible = true;
    EXPECT_EQ(hidden_by_hand, (std::vector<std::string>{"lid:roll_over", "back:roll_over", "back:press", "back:release",
                                                        "back:click"}));
    EXPECT_EQ(played([&] { stage->tap({50, 50}); }), hidden_by_hand);
    lid->visible = true;
    lid->remove_listener(EventType::roll_over, "hide");

    // The lid goes on release: the pointer is then over what is below.
    lid->add_listener(EventType::release, "hide", [&](Event&) { lid->visible = false; });
    // Press and release both hit the lid, so it still gets the click although it is already hidden
    // by then. The back is rolled over only after that.
    EXPECT_EQ(played([&] { stage->tap({50, 50}); }),
              (std::vector<std::string>{"lid:roll_over", "lid:press", "lid:release", "lid:click", "back:roll_over"}));
    lid->visible = true;
    lid->remove_listener(EventType::release, "hide");

    // The lid goes as it is pressed: the release is over what is below, so nothing is clicked.
    lid->add_listener(EventType::press, "hide", [&](Event&) { lid->visible = false; });
    auto pressed_away = played([&] {
        stage->pointer_move({50, 50});
        stage->pointer_down({50, 50});
        stage->pointer_up({50, 50});
    });
    lid->visible = true;
    // The back hears the release before its roll over: the rolled path is brought up to date after
    // the release has gone out.
    EXPECT_EQ(pressed_away,
              (std::vector<std::string>{"lid:roll_over", "lid:press", "back:release", "back:roll_over"}));
    EXPECT_EQ(played([&] { stage->tap({50, 50}); }), pressed_away);
    lid->visible = true;
    lid->remove_listener(EventType::press, "hide");

    // Meant for the back but the lid covers it: nothing happens.
    EXPECT_EQ(played([&] { EXPECT_EQ(stage->tap({50, 50}, back.get()), lid); }), std::vector<std::string>{});
    EXPECT_FALSE(stage->pointer_is_down());
}

TEST_F(Fixture, DragLocksTheRegistrationPointToThePointer) {
    auto holder = std::make_shared<DisplayObject>("holder");
    holder->x = 100;
    holder->y = 50;
    holder->scale_x = holder->scale_y = 2;
    auto item = box("item", 0, 0, 20, 20);
    holder->add_child(item);
    stage->add_child(holder);
    stage->start_drag(item);
    stage->pointer_move({300, 250});
    // The pointer is taken into the holder's space: (300 - 100) / 2 is 100, and (250 - 50) / 2 is
    // 100. The item's own origin goes there, wherever it lay before the drag.
    EXPECT_DOUBLE_EQ(item->x, 100);
    EXPECT_DOUBLE_EQ(item->y, 100);
    // The item now covers 300 to 340 by 250 to 290 on the stage, so the point is on it and would
    // hit it if it were not held.
    EXPECT_EQ(stage->hit({305, 255})->name, "stage");  // the dragged item is not a target
    stage->stop_drag();
    stage->pointer_move({0, 0});
    EXPECT_DOUBLE_EQ(item->x, 100);
}

TEST(DisplayTree, ReparentKeepsScreenPositionAndBoundsConvert) {
    auto stage = std::make_shared<Stage>(800, 480);
    auto a = std::make_shared<DisplayObject>("a");
    a->x = 100;
    a->y = 100;
    auto b = std::make_shared<DisplayObject>("b");
    b->x = 300;
    b->y = 10;
    b->scale_x = b->scale_y = 0.5;
    auto item = box("item", 10, 20, 40, 40);
    a->add_child(item);
    stage->add_child(a);
    stage->add_child(b);
    Rect before = item->stage_bounds();
    // The item sits at 110, 120 on the stage. Under b, which is at 300, 10 and half size, that
    // takes a position of -380, 220 and a scale of 2, so the new parent changes the item's own
    // numbers while its bounds on the stage stay the same.
    item->reparent(b, true);
    EXPECT_EQ(item->parent(), b.get());
    Rect after = item->stage_bounds();
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    EXPECT_NEAR(after.w, before.w, 1e-9);
    Point g = b->local_to_global({10, 10});
    EXPECT_EQ(g, (Point{305, 15}));
    EXPECT_EQ(b->global_to_local(g), (Point{10, 10}));
    // Names of one length told apart, the first of a name found, a path
    // through a missing or empty part finds nothing.
    auto b1 = box("b1", 0, 0, 1, 1), c1 = box("c1", 0, 0, 1, 1), twin = box("c1", 0, 0, 1, 1);
    for (auto& o : {b1, c1, twin}) item->add_child(o);
    struct Case {
        const char* path;
        DisplayPtr expect;
    };
    // Both c1 and its twin have the same name and the one added first is found. The names c and
    // c11 check that a part must match in full, neither as a prefix nor with letters left over.
    const std::vector<Case> cases = {
        {"b.item", item},   {"a.item", nullptr},   {"b.item.b1", b1}, {"b.item.c1", c1},
        {"b.item.c", nullptr}, {"b.item.c11", nullptr}, {"b..item", nullptr}, {"b.item.", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(stage->find_path(c.path), c.expect) << c.path;
    EXPECT_EQ(item->child("c1"), c1);
    item->set_width(80);
    EXPECT_NEAR(item->width(), 80, 1e-9);
}

TEST(DisplayTree, PixelOverlapSeesEllipsesAsDrawn) {
    auto stage = std::make_shared<Stage>(800, 480);
    auto disc = box("disc", 0, 0, 100, 100);
    disc->look.shape = Shape::ellipse;
    // The disc has its centre at 50, 50 and a radius of 50. The nearest point of this box, 90, 90,
    // is about 56.6 away, so the bounding boxes overlap from 90 to 100 but no drawn pixels do.
    auto corner = box("corner", 90, 90, 20, 20);  // inside the disc's box, outside the disc
    auto inside = box("inside", 40, 40, 20, 20);
    stage->add_child(disc);
    stage->add_child(corner);
    stage->add_child(inside);
    EXPECT_TRUE(disc->hit_test_object(*corner));
    EXPECT_FALSE(pixel_overlap(*disc, *corner));
    EXPECT_TRUE(pixel_overlap(*disc, *inside));
    // A hidden object draws nothing, so it overlaps nothing even though its place has not changed.
    inside->visible = false;
    EXPECT_FALSE(pixel_overlap(*disc, *inside));
}
