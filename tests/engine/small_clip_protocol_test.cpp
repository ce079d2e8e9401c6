// The small-clip protocol as the engine runs it: gates, the reward run with
// input switching and its Offer ending, restoring from Var on re-entry, and a
// front stage in front of a puzzle.
#include "harness.h"

using namespace enginetest;

namespace {

struct Protocol : ::testing::Test {
    Host h;
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("engine.yaml"), "");
        h.start_play();
    }
    void to_lock() {  // p1 -> p2 -> p12
        h.tap("zoom1");
        h.tap("mv5");
        ASSERT_EQ(h.label(), "p12");
    }
    void lock_to_hub() {
        h.tap("back_btn");
        h.tap("back_btn");
        ASSERT_EQ(h.label(), "p1");
    }
    void visit_panel_room() {  // p1 -> p3 -> p13 and back
        h.tap("right_btn");
        h.tap("mv6");
        ASSERT_EQ(h.label(), "p13");
        h.tap("back_btn");
        h.tap("left_btn");
        ASSERT_EQ(h.label(), "p1");
    }
    platform::Clip* clip(const std::string& p) { return h.find(p)->as_clip(); }
};

}  // namespace

TEST_F(Protocol, GatedLockOpensOnlyOnAPressWhileTheGateHolds) {
    to_lock();
    h.tap("lock1.b1");
    h.tap("lock1.b1");
    EXPECT_EQ(clip("lock1.b1")->current_frame(), 3);
    EXPECT_FALSE(h.var()["check6"]);  // check5 missing
    lock_to_hub();
    visit_panel_room();
    EXPECT_TRUE(h.var()["check5"]);
    to_lock();
    EXPECT_EQ(clip("lock1.b1")->current_frame(), 1);  // unfinished progress starts over
    h.tap("lock1.b1");
    h.tap("lock1.b1");
    EXPECT_TRUE(h.var()["check6"]);
    EXPECT_EQ(clip("lock1")->current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.frames(3);
    EXPECT_TRUE(h.game().input_on());
    h.frames(2);
    EXPECT_EQ(clip("lock1")->current_label(), "end");
    EXPECT_FALSE(clip("lock1")->playing());
    ASSERT_TRUE(h.shown("lock1.prize"));
    // Left untaken, the reward is offered again on the next entry.
    lock_to_hub();
    to_lock();
    EXPECT_EQ(clip("lock1")->current_label(), "end");
    EXPECT_TRUE(h.shown("lock1.prize"));
    h.take("lock1.prize");
    EXPECT_TRUE(h.var()["prize_taken"]);
    lock_to_hub();
    to_lock();
    EXPECT_EQ(clip("lock1")->current_label(), "end");
    EXPECT_FALSE(h.shown("lock1.prize"));
}

TEST_F(Protocol, GateComingToHoldOpensNothingByItself) {
    to_lock();
    h.tap("lock1.b1");
    h.tap("lock1.b1");  // on target, gate shut
    h.var().set("check5");
    h.frames(30);
    EXPECT_FALSE(h.var()["check6"]);
    EXPECT_EQ(clip("lock1")->current_frame(), 1);
}

TEST_F(Protocol, FrontStageShowsPlacedSlotsThenThePuzzle) {
    h.tap("right_btn");
    h.tap("right_btn");
    h.take("h17.icon1");
    h.take("h18.icon2");
    h.tap("left_btn");
    h.tap("mv6");
    ASSERT_EQ(h.label(), "p13");
    EXPECT_FALSE(h.shown("panel.icon1"));
    h.drag_onto("icon1", "panel");
    EXPECT_TRUE(h.var()["icon1_hitted"]);
    EXPECT_TRUE(h.shown("panel.icon1"));
    h.tap("back_btn");
    h.tap("mv6");
    EXPECT_TRUE(h.shown("panel.icon1"));
    EXPECT_FALSE(h.shown("panel.icon2"));
    EXPECT_EQ(clip("panel")->current_frame(), 1);
    h.wait(600);
    h.drag_onto("icon2", "panel");
    EXPECT_EQ(clip("panel")->current_frame(), 2);
    EXPECT_FALSE(clip("panel")->playing());
    h.tap("panel.b1");
    EXPECT_TRUE(h.var()["check7"]);
    EXPECT_EQ(clip("panel")->current_frame(), 3);
    EXPECT_TRUE(h.game().input_on());  // this run switches no input
    // Left in the middle of its run, it shows "end" on the next entry.
    h.tap("back_btn");
    h.tap("mv6");
    EXPECT_EQ(clip("panel")->current_label(), "end");
    EXPECT_TRUE(h.var()["check9"]);  // its Flag ending ran on the restored last frame
}
