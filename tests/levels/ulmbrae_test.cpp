// The Ulmbrae level beyond its playthrough: the great lock opens on its six
// set dials alone, an item view opened from a hub returns to it with the
// hotspots armed, the bottle never opens its view inside the box's, and play
// again starts everything anew.
#include <map>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

const std::string kDir = "07-ulmbrae";

TEST(UlmbraeLevel, GreatLockOpensOnlyWithItsSixDialsSetAndTheOthersOnOne) {
    // presses per dial; the dial pressed last is the last entry of the map's order
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> presses;
        bool opens;
    };
    const std::vector<std::pair<int, int>> right{{3, 3}, {6, 1}, {12, 2}, {15, 6}, {17, 5}, {23, 4}};
    auto with = [&](std::vector<std::pair<int, int>> extra) {
        std::vector<std::pair<int, int>> p = extra;
        p.insert(p.end(), right.begin(), right.end());
        return p;
    };
    const std::vector<Case> cases{
        {"the six dials set", right, true},
        {"an eighteenth dial moved off 1", with({{1, 1}}), false},
        {"the last dial moved off 1", with({{24, 1}}), false},
        {"dial 23 one short", {{3, 3}, {6, 1}, {12, 2}, {15, 6}, {17, 5}, {23, 3}}, false},
        {"dials 15 and 17 swapped", {{3, 3}, {6, 1}, {12, 2}, {15, 5}, {17, 6}, {23, 4}}, false},
    };
    for (const auto& c : cases) {
        LevelSession s(kDir);
        s.run("visit p4");
        s.run("visit p5");
        for (auto [dial, n] : c.presses)
            s.run("tap lock_great.b" + std::to_string(dial) + " " + std::to_string(n));
        EXPECT_EQ(s.var().get("check2"), c.opens) << c.what;
    }
}

TEST(UlmbraeLevel, ItemViewOpenedFromAHubReturnsThereWithItsHotspotsArmed) {
    LevelSession s(kDir);
    s.run("visit p6");
    s.run("tap holder_fruits.fruits1");
    s.run("visit p3");
    s.run("tap invMc.mc.fruits1");
    ASSERT_EQ(s.label(), "p10");
    s.run("expect hidden back_btn");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p3");
    s.run("expect shows invMc.mc.fruits1");
    s.run("expect shows left_btn");
    s.run("tap mv12");
    EXPECT_EQ(s.label(), "p4");
    // and reopened from a close-up, it returns there and sets its flag again
    s.run("tap invMc.mc.fruits1");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p4");
    s.run("expect shows back_btn");
}

TEST(UlmbraeLevel, BottlePressedInTheBoxViewIsDraggedAndTheBoxGoesOnlyOnceTheBottleIsTaken) {
    LevelSession s(kDir, "expect flag bottle1_taken");
    ASSERT_EQ(s.label(), "p24");
    EXPECT_TRUE(s.var().get("bottle1_taken"));
    s.run("tap invMc.mc.bottle1");
    EXPECT_EQ(s.label(), "p24") << "no item view opens inside another";
    s.run("expect sound dropfail");
    EXPECT_TRUE(s.in_bar("bottle1"));
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p23");
    s.run("wait 600");
    EXPECT_FALSE(s.in_bar("box1"));
    s.run("tap invMc.mc.bottle1");
    EXPECT_EQ(s.label(), "p26");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p23");
    EXPECT_TRUE(s.in_bar("bottle1"));
}

TEST(UlmbraeLevel, PlayAgainStartsEveryPuzzleAnew) {
    LevelSession s(kDir, "tap continueBtn");
    ASSERT_EQ(s.label(), "gover");
    s.run("tap playAgain");
    s.run("tap playbtn");
    s.run("tap nextbtn");
    s.run("idle");
    for (const char* flag : {"check2", "check7", "check16", "anim_played1", "hit1", "lens_hitted", "tri1_hitted",
                             "piece6_hitted", "hammer1_hitted", "bottle1_taken", "check8"})
        EXPECT_FALSE(s.var().get(flag)) << flag;
    s.run("expect shows hammer_on_floor");
    s.run("visit p25");
    EXPECT_LT(s.frame("clockwork"), 21) << "the clockwork runs again";
    s.run("idle");
    s.run("visit p21");
    EXPECT_EQ(s.frame("vase"), 1);
    s.run("visit p23");
    EXPECT_EQ(s.frame("door1"), 1);
    s.run("visit p16");
    EXPECT_EQ(s.frame("lock_small"), 1);
}

}  // namespace
