// The worked example of the level format, played through.
#include "harness.h"

using namespace enginetest;

// The level check after each move is an ASSERT because the next tap only makes sense in that room.
TEST(MiniLevel, PlaysFromTitleToScore) {
    Host h;
    ASSERT_EQ(h.load_fixture("mini.yaml"), "");
    EXPECT_FALSE(h.loader_anim->visible);
    EXPECT_EQ(h.label(), "start");
    h.start_play();
    ASSERT_EQ(h.label(), "p1");
    EXPECT_TRUE(h.sound.music_playing());
    h.tap("mv1");
    ASSERT_EQ(h.label(), "p3");
    EXPECT_TRUE(h.var()["check1"]);
    h.take("holder1.gem1");
    h.take("holder2.gem2");
    EXPECT_EQ(h.game().inventory().size(), 2u);
    EXPECT_TRUE(h.var()["gem1_taken"]);
    h.tap("back_btn");
    ASSERT_EQ(h.label(), "p1");
    h.tap("right_btn");
    ASSERT_EQ(h.label(), "p2");
    h.tap("mv2");
    ASSERT_EQ(h.label(), "p4");
    h.drag_onto("gem1", "door1");
    EXPECT_TRUE(h.var()["gem1_hitted"]);
    // The bar needs time to close the gap gem1 left before gem2 can be picked up from its settled
    // place.
    h.wait(600);
    h.drag_onto("gem2", "door1");
    h.wait(1000);
    // Has to hold before the next step, which takes key1 out of door1.
    ASSERT_EQ(h.find("door1")->as_clip()->current_label(), "end");
    h.take("door1.key1");
    EXPECT_TRUE(h.var()["key1_taken"]);
    h.tap("back_btn");
    h.tap("mv3");
    ASSERT_EQ(h.label(), "p5");
    h.drag_onto("key1", "door1");
    EXPECT_TRUE(h.var()["key1_hitted"]);
    h.wait(1000);
    ASSERT_EQ(h.label(), "p1");
    // No tap leads on from here: waiting alone has to bring p1 to gover.
    h.wait(3000);
    EXPECT_EQ(h.label(), "gover");
    h.wait(5);
    EXPECT_NE(h.find("score_txt")->as_text()->text, "");
}
