// The Festowel level beyond its playthrough: the chest opens only with both
// the mural seen and the grape in the statue's hand, an item view opened from
// a hub returns to it with its hotspots armed, and play again starts every
// puzzle anew.
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

const std::string kDir = "14-festowel";

// The chest's code VII IV III: presses per dial.
void set_chest(LevelSession& s) {
    s.run("visit p13");
    s.run("tap lock_chest.b1 6");
    s.run("tap lock_chest.b2 3");
    s.run("tap lock_chest.b3 2");
}

TEST(FestowelLevel, ChestOpensOnlyWithTheMuralSeenAndTheGrapeInTheStatuesHand) {
    struct Case {
        const char* what;
        bool mural, grape, opens;
    };
    const std::vector<Case> cases{
        {"neither", false, false, false},
        {"the mural alone", true, false, false},
        {"the grape alone", false, true, false},
        {"both", true, true, true},
    };
    for (const auto& c : cases) {
        // the grape has just been taken from the number table
        LevelSession s(kDir, "visit p16");
        ASSERT_TRUE(s.var().get("grape_taken")) << c.what;
        if (c.mural) s.run("visit p16");
        if (c.grape) {
            s.run("visit p15");
            s.run("drag grape door1");
            s.run("idle");
        }
        set_chest(s);
        EXPECT_EQ(s.var().get("check10"), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_EQ(s.frame("lock_chest.b3"), 3) << c.what << ": an unsolved dial stays where it was set";
        }
    }
}

TEST(FestowelLevel, ScrollViewOpenedFromAHubReturnsThereWithItsHotspotsArmed) {
    LevelSession s(kDir, "visit p20");
    s.run("wait 600");  // the scroll flies into the bar
    ASSERT_TRUE(s.in_bar("clue1"));
    s.run("visit p2");
    s.run("tap invMc.mc.clue1");
    ASSERT_EQ(s.label(), "p8");
    s.run("expect hidden back_btn");
    s.run("expect hidden invMc.mc.clue1");
    s.run("idle");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p2");
    s.run("expect shows invMc.mc.clue1");
    s.run("expect shows left_btn");
    s.run("expect shows right_btn");
    s.run("tap mv10");
    EXPECT_EQ(s.label(), "p20");
    // the scroll is not used up by its view; seen again, it does not replay
    EXPECT_TRUE(s.in_bar("clue1"));
    s.run("tap invMc.mc.clue1");
    EXPECT_EQ(s.frame("anim_scroll"), 21);
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p20");
}

TEST(FestowelLevel, PlayAgainStartsEveryPuzzleAnew) {
    LevelSession s(kDir, "tap continueBtn");
    ASSERT_EQ(s.label(), "gover");
    s.run("tap playAgain");
    s.run("tap playbtn");
    s.run("tap nextbtn");
    s.run("idle");
    for (const char* flag : {"check1", "check4", "check8", "check9", "check10", "check11", "code_puzz1", "code_puzz2",
                             "anim_played1", "anim_played2", "grape_hitted", "gem1_hitted", "gem3_hitted", "key1_hitted",
                             "clue1_taken", "clue2_taken", "key1_taken"})
        EXPECT_FALSE(s.var().get(flag)) << flag;
    EXPECT_EQ(s.var().number("cframe"), 0);
    s.run("visit p18");
    EXPECT_EQ(s.frame("door1"), 1);
    s.run("expect hidden door1.gem1");
    s.run("visit p15");
    EXPECT_EQ(s.frame("door1"), 1);
    s.run("visit p7");
    EXPECT_EQ(s.frame("lock_great"), 1);
}

}  // namespace
