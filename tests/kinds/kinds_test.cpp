// The first level's small-clip kinds, played as a player plays them, on the
// fixture level kinds.yaml (hub p1: p3..p6; hub p2: p7..p11).
#include <gtest/gtest.h>

#include "tests/engine/harness.h"

using namespace enginetest;

namespace {

const std::map<std::string, std::pair<std::string, std::string>> kWay = {
    {"p3", {"p1", "mv1"}}, {"p4", {"p1", "mv2"}}, {"p5", {"p1", "mv3"}},  {"p6", {"p1", "mv4"}},
    {"p7", {"p2", "mv5"}}, {"p8", {"p2", "mv6"}}, {"p9", {"p2", "mv7"}}, {"p10", {"p2", "mv8"}},
};

class Kinds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("kinds.yaml"), "");
        h.start_play();
        ASSERT_EQ(h.label(), "p1");
    }

    // Walks to a view the way a player does: back to the hub, across, in.
    void enter(const std::string& view) {
        if (h.label() != "p1" && h.label() != "p2") h.tap("back_btn");
        if (view == "p1" || view == "p2") {
            if (h.label() != view) h.tap(view == "p1" ? "left_btn" : "right_btn");
        } else {
            const auto& [hub, spot] = kWay.at(view);
            if (h.label() != hub) h.tap(hub == "p1" ? "left_btn" : "right_btn");
            h.tap(spot);
        }
        ASSERT_EQ(h.label(), view);
    }
    platform::Clip* clip(const std::string& path) {
        auto o = h.find(path);
        return o ? o->as_clip() : nullptr;
    }
    int frame(const std::string& path) {
        auto* c = clip(path);
        return c ? c->current_frame() : -1;
    }
    void press(const std::string& path, int times = 1) {
        for (int i = 0; i < times; ++i) h.tap(path);
    }
    bool in_bar(const std::string& item) { return h.inv_item(item) != nullptr; }
    // Picks up the three gems: two from p5, one from the one-dial lock.
    void collect_gems() {
        enter("p5");
        h.take("holder_gem2.gem2");
        h.take("holder_gem3.gem3");
        enter("p3");
        press("lock.b1", 4);
        h.wait(600);
        h.take("lock.gem1");
    }
    void fill_socket_and_take_key2() {
        collect_gems();
        enter("p6");
        for (const char* g : {"gem1", "gem2", "gem3"}) {
            h.drag_onto(g, "door1");
            h.wait(600);
        }
        h.take("door1.key2");
        ASSERT_TRUE(h.var()["key2_taken"]);
    }

    Host h;
};

TEST_F(Kinds, OneDialLockOpensOnTheFourthPressAndOffersItsRewardUntilTaken) {
    enter("p3");
    press("lock.b1", 3);
    EXPECT_EQ(frame("lock.b1"), 4);
    EXPECT_FALSE(h.var()["check2"]);
    press("lock.b1");
    EXPECT_TRUE(h.var()["check2"]);
    EXPECT_FALSE(h.game().input_on()) << "the run switches input off on frame 2";
    h.wait(600);
    EXPECT_EQ(clip("lock")->current_label(), "end");
    EXPECT_TRUE(h.game().input_on());
    EXPECT_TRUE(h.shown("lock.gem1"));

    // Left untaken, the reward is there again on the next entry.
    enter("p1");
    enter("p3");
    EXPECT_EQ(clip("lock")->current_label(), "end");
    ASSERT_TRUE(h.shown("lock.gem1"));
    h.take("lock.gem1");
    EXPECT_TRUE(in_bar("gem1"));
    enter("p1");
    enter("p3");
    EXPECT_EQ(clip("lock")->current_label(), "end");
    EXPECT_FALSE(h.shown("lock.gem1"));
}

TEST_F(Kinds, DialsOvershootStayOnTheirLastFrameAndTheGateKeepsTheLockShut) {
    enter("p4");
    press("lock.b1");
    press("lock.b2", 2);
    EXPECT_EQ(frame("lock.b1"), 2);
    EXPECT_EQ(frame("lock.b2"), 3);
    EXPECT_FALSE(h.var()["check3"]) << "every dial on target, but p5 was never visited";

    // Past the target a dial only goes on, and its last frame holds.
    press("lock.b1", 3);
    press("lock.b2", 2);
    EXPECT_EQ(frame("lock.b1"), 3);
    EXPECT_EQ(frame("lock.b2"), 3);
    EXPECT_FALSE(h.var()["check3"]);

    // Coming back starts every dial over; with the gate open the lock opens on
    // the press that completes the code, and consumes its clue key1.
    enter("p5");
    h.take("holder_key1.key1");
    ASSERT_TRUE(in_bar("key1"));
    enter("p4");
    EXPECT_EQ(frame("lock.b1"), 1);
    EXPECT_EQ(frame("lock.b2"), 1);
    press("lock.b1");
    press("lock.b2");
    EXPECT_FALSE(h.var()["check3"]);
    press("lock.b2");
    EXPECT_TRUE(h.var()["check3"]);
    EXPECT_FALSE(in_bar("key1"));
    h.wait(600);
    EXPECT_EQ(clip("lock")->current_label(), "end");
    EXPECT_TRUE(h.game().input_on());
}

TEST_F(Kinds, ALockWhoseClueIsNotInTheBarStillOpens) {
    enter("p5");  // the gate's visit, leaving key1 where it lies
    enter("p4");
    press("lock.b1");
    press("lock.b2", 2);
    EXPECT_TRUE(h.var()["check3"]);
    EXPECT_TRUE(h.game().inventory().empty());
}

TEST_F(Kinds, DropTargetOpensOnItsItemAndRestoresOnReentry) {
    enter("p5");
    h.take("holder_coin1.coin1");
    h.take("holder_gem2.gem2");
    enter("p7");
    h.drag_onto("gem2", "door1");
    EXPECT_EQ(h.sounds("dropfail"), 1);
    EXPECT_EQ(frame("door1"), 1);
    EXPECT_TRUE(in_bar("gem2"));

    h.drag_onto("coin1", "door1");
    EXPECT_EQ(h.sounds("drop"), 1);
    EXPECT_TRUE(h.var()["coin1_hitted"]);
    EXPECT_FALSE(in_bar("coin1"));
    EXPECT_TRUE(clip("door1")->playing());
    EXPECT_FALSE(h.game().input_on());
    h.wait(600);
    EXPECT_EQ(clip("door1")->current_label(), "end");
    EXPECT_TRUE(h.game().input_on());

    enter("p2");
    enter("p7");
    EXPECT_EQ(clip("door1")->current_label(), "end") << "open again at once, no run";
    EXPECT_TRUE(h.game().input_on());
    h.take("door1.coin2");
    EXPECT_TRUE(h.var()["coin2_taken"]);
    enter("p2");
    enter("p7");
    EXPECT_EQ(clip("door1")->current_label(), "end");
    EXPECT_FALSE(h.shown("door1.coin2"));
}

TEST_F(Kinds, SocketShowsExactlyThePlacedMembersAndOpensOnTheLast) {
    collect_gems();
    enter("p5");
    h.take("holder_key1.key1");
    enter("p6");
    EXPECT_FALSE(h.shown("door1.gem1"));
    h.drag_onto("gem1", "door1");
    h.wait(600);
    h.drag_onto("gem3", "door1");
    h.wait(600);
    h.drag_onto("key1", "door1");
    EXPECT_EQ(h.sounds("dropfail"), 1) << "key1 is no member of the gem set";
    EXPECT_EQ(frame("door1"), 1);
    EXPECT_FALSE(clip("door1")->playing()) << "two of three placed: no run yet";

    enter("p1");
    enter("p6");
    EXPECT_EQ(frame("door1"), 1);
    EXPECT_TRUE(h.shown("door1.gem1"));
    EXPECT_FALSE(h.shown("door1.gem2"));
    EXPECT_TRUE(h.shown("door1.gem3"));

    h.drag_onto("gem2", "door1");
    EXPECT_TRUE(clip("door1")->playing());
    h.wait(600);
    EXPECT_EQ(clip("door1")->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.key2"));
    enter("p1");
    enter("p6");
    EXPECT_EQ(clip("door1")->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.key2")) << "the reward waits until it is taken";
}

TEST_F(Kinds, FreeTileSwapSelectsMovesAfterTheDelaysAndSolves) {
    enter("p8");
    auto b1 = h.find("door1.b1"), b2 = h.find("door1.b2"), b3 = h.find("door1.b3");
    ASSERT_TRUE(b1 && b2 && b3);
    // A second tap on the selected tile deselects it.
    press("door1.b1");
    EXPECT_EQ(b1->filters.size(), 1u);
    EXPECT_TRUE(b1->filters[0].inner);
    press("door1.b1");
    EXPECT_TRUE(b1->filters.empty());
    h.wait(500);
    EXPECT_FALSE(h.var()["check4"]);

    const double x1 = b1->x, x2 = b2->x;
    press("door1.b1");
    press("door1.b2");
    EXPECT_EQ(b2->filters.size(), 1u);
    h.wait(50);
    press("door1.b3");  // ignored while the pair is on its way
    EXPECT_TRUE(b3->filters.empty());
    EXPECT_DOUBLE_EQ(b1->x, x1);
    h.wait(51 + 300);   // 101 ms to the exchange, 0.3 s of movement
    EXPECT_DOUBLE_EQ(b1->x, x2);
    EXPECT_DOUBLE_EQ(b2->x, x1);
    EXPECT_FALSE(b1->filters.empty()) << "released only 402 ms after the second tap";
    EXPECT_FALSE(h.var()["check4"]);
    h.wait(1);
    EXPECT_TRUE(b1->filters.empty());
    EXPECT_TRUE(b2->filters.empty());
    EXPECT_TRUE(h.var()["check4"]) << "every tile on its own marker";
    h.wait(600);
    EXPECT_EQ(clip("door1")->current_label(), "end");
    enter("p2");
    enter("p8");
    EXPECT_EQ(clip("door1")->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.coin3"));
}

TEST_F(Kinds, RingTileSwapExchangesOnlyTilesInNeighbouringSlots) {
    // Slots 1..4 hold b2, b3, b4, b1; slot 4 and slot 1 are neighbours.
    enter("p9");
    auto tile = [&](int k) { return h.find("door1.b" + std::to_string(k)); };
    const double slot_x[5] = {0, tile(2)->x, tile(3)->x, tile(4)->x, tile(1)->x};

    press("door1.b2");  // slot 1
    press("door1.b4");  // slot 3: no neighbour
    h.wait(201);
    EXPECT_FALSE(tile(2)->filters.empty());
    h.wait(1);
    EXPECT_TRUE(tile(2)->filters.empty()) << "a refused pair is released 202 ms after the second tap";
    EXPECT_DOUBLE_EQ(tile(2)->x, slot_x[1]);
    EXPECT_DOUBLE_EQ(tile(4)->x, slot_x[3]);

    press("door1.b1");  // slot 4
    press("door1.b2");  // slot 1
    h.wait(500);
    EXPECT_DOUBLE_EQ(tile(1)->x, slot_x[1]);
    EXPECT_DOUBLE_EQ(tile(2)->x, slot_x[4]);

    // Neighbourhood follows the slots the tiles occupy now: b2 sits in slot 4.
    press("door1.b2");
    press("door1.b3");  // slot 2
    h.wait(500);
    EXPECT_DOUBLE_EQ(tile(2)->x, slot_x[4]);
    press("door1.b2");
    press("door1.b4");  // slot 3
    h.wait(500);
    press("door1.b3");
    press("door1.b2");
    h.wait(500);
    for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(tile(k)->x, slot_x[k]) << "tile " << k;
    EXPECT_FALSE(h.var()["check5"]) << "every tile home, but the gate (a visit to p5) is shut";

    enter("p5");
    enter("p9");
    EXPECT_DOUBLE_EQ(tile(1)->x, slot_x[4]) << "tiles start over where the layout puts them";
    for (auto [a, b] : {std::pair{1, 2}, {4, 2}, {3, 2}}) {
        press("door1.b" + std::to_string(a));
        press("door1.b" + std::to_string(b));
        h.wait(500);
    }
    EXPECT_TRUE(h.var()["check5"]);
    EXPECT_EQ(clip("door1")->current_label(), "end");
}

TEST_F(Kinds, HubDoorsReturnToTheHubWhereTheExitRunEndsTheLevelOnce) {
    fill_socket_and_take_key2();
    enter("p10");
    h.drag_onto("key2", "door1");
    EXPECT_TRUE(h.var()["key2_hitted"]);
    EXPECT_TRUE(h.game().input_on()) << "the return run keeps input on";
    h.wait(300);
    ASSERT_EQ(h.label(), "p1") << "frame 8 sends the main clip to the hub";
    // The hub started its exit door from "start"; by frame 4 input is off
    // and the right arrow hidden, from frame 10 input is back.
    ASSERT_NE(clip("fdoor1"), nullptr);
    EXPECT_GE(frame("fdoor1"), 3);
    h.frames(3);
    EXPECT_FALSE(h.game().input_on());
    EXPECT_FALSE(h.shown("right_btn"));
    h.frames(9);
    EXPECT_EQ(frame("fdoor1"), 12);
    EXPECT_TRUE(h.game().input_on());

    // Leaving the hub does not cancel the pending level end; coming back
    // plays the exit run again, which arms a second one.
    h.tap("mv1");
    ASSERT_EQ(h.label(), "p3");
    h.tap("back_btn");
    ASSERT_EQ(h.label(), "p1");
    EXPECT_TRUE(h.shown("right_btn")) << "shown again until the new run reaches its frame 4";
    h.frames(15);
    EXPECT_EQ(frame("fdoor1"), 12);
    h.wait(1500);
    ASSERT_EQ(h.label(), "gover");
    const double score = h.var().number("gameScore");
    h.wait(5);
    h.tap("playAgain");
    ASSERT_EQ(h.label(), "start");
    h.wait(2000);
    EXPECT_EQ(h.label(), "start") << "the second level end belongs to the finished game";
    EXPECT_FALSE(h.var()["key2_hitted"]);
    (void)score;
}

TEST_F(Kinds, LeavingTheKeyViewDuringTheReturnRunStillStartsTheExitDoor) {
    fill_socket_and_take_key2();
    enter("p10");
    h.drag_onto("key2", "door1");
    h.frames(2);
    h.tap("back_btn");
    ASSERT_EQ(h.label(), "p2");
    h.tap("left_btn");
    ASSERT_EQ(h.label(), "p1");
    EXPECT_GE(frame("fdoor1"), 3) << "key2_hitted holds, so the hub plays its exit door";
    h.wait(2000);
    EXPECT_EQ(h.label(), "gover");
}

TEST_F(Kinds, APairStillMovingWhenTheViewIsLeftGoesWithTheView) {
    enter("p8");
    const double start_x = h.find("door1.b1")->x;
    press("door1.b1");
    press("door1.b2");
    h.wait(150);  // on its way
    h.tap("back_btn");
    h.wait(600);
    enter("p8");
    EXPECT_DOUBLE_EQ(h.find("door1.b1")->x, start_x);
    EXPECT_TRUE(h.find("door1.b1")->filters.empty());
    EXPECT_FALSE(h.var()["check4"]);
    // The new build takes taps at once.
    press("door1.b1");
    EXPECT_FALSE(h.find("door1.b1")->filters.empty());
}

TEST_F(Kinds, HoldersPicturesAndPresets) {
    enter("p6");
    EXPECT_TRUE(h.shown("key_far"));
    enter("p5");
    auto key = h.find("holder_key1.key1");
    ASSERT_TRUE(key && key->shown());
    EXPECT_TRUE(key->hand_cursor);
    const platform::Point where = h.centre(key);
    h.tap_at(where);
    h.frames(1);
    h.tap_at(h.centre(key));  // the flight switches input off: no second pick
    h.tap_at(where);
    h.wait(400);
    EXPECT_EQ(h.sounds("click"), 1);
    EXPECT_EQ(h.game().inventory().size(), 1u);
    h.take("box.holder_coin4.coin4");
    EXPECT_TRUE(h.var()["coin4_taken"]) << "a holder inside another clip offers its item the same way";

    enter("p1");
    enter("p5");
    EXPECT_FALSE(h.shown("holder_key1.key1"));
    enter("p6");
    EXPECT_FALSE(h.shown("key_far"));

    // Presets: see-through still catches presses; see-through without input
    // lets them through; invisible; input off and stopped.
    enter("p5");
    auto at = [&](const std::string& path) { return h.stage->hit(h.centre(h.find(path))); };
    EXPECT_EQ(at("glass"), h.find("glass"));
    EXPECT_EQ(h.find("glass")->alpha, 0);
    EXPECT_EQ(at("pane"), h.find("under2"));
    EXPECT_FALSE(h.shown("ghost"));
    h.frames(5);
    EXPECT_EQ(frame("pointer"), 1);
    EXPECT_FALSE(h.find("pointer")->mouse_enabled);
}

}  // namespace
