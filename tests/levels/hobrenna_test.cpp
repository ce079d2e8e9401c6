// The Hobrenna level beyond the playthrough: every code the cottage shows is
// the code its lock or panel takes (the box lid's switches read up as frame 2),
// and play again after the front door brings back an untouched cottage with no
// box in the bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "level_session.h"

namespace {

const char* kLevel = "15-hobrenna";

using leveltest::glyphs;
YAML::Node clips(const std::string& room) { return leveltest::room_clips(kLevel, room); }
YAML::Node parts_of(const std::string& room, const std::string& clip) { return leveltest::clip_parts(kLevel, room, clip); }
std::vector<std::string> targets(const std::string& room, const std::string& clip) {
    return leveltest::clip_targets(kLevel, room, clip);
}

TEST(HobrennaLevel, EveryCodeShownInTheCottageIsTheCodeItsLockTakes) {
    // The lid paints a switch down as "0" (frame 1) and up as "1" (frame 2).
    std::vector<std::string> lid;
    for (const auto& g : glyphs(parts_of("p8", "board6"), "lid")) lid.push_back(g == "1" ? "2" : "1");
    std::vector<std::string> green;
    for (const char* room : {"p10", "p11", "p12", "p13"}) {
        const auto one = glyphs(clips(room), "g");
        ASSERT_EQ(one.size(), 1u) << room;
        green.push_back(one[0]);
    }
    struct Case {
        const char* what;
        std::vector<std::string> shown;
        std::vector<std::string> taken;
    } cases[] = {
        {"blueprint / tool locker", glyphs(clips("p4"), "bp"), targets("p5", "Symbol7copy8_64")},
        {"crank hatch / iron chest", glyphs(parts_of("p6", "door1"), "code"), targets("p7", "xzxzc_12")},
        {"box lid / switch cabinet", lid, targets("p9", "Symbol2copy16_96")},
        {"windows, pegboard, skylight / green safe", green, targets("p14", "ZXCCC_67")},
        {"mantelpiece / workbench", glyphs(clips("p15"), "c"), targets("p16", "ZzX_75")},
        {"tally slate / press machine", glyphs(clips("p17"), "t"), targets("p18", "XZZZZC_78")},
        {"calendar / chest of drawers", glyphs(clips("p19"), "d"), targets("p20", "Symbol5copy15_101")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.shown.empty()) << c.what;
        EXPECT_EQ(c.shown, c.taken) << c.what;
    }
}

TEST(HobrennaLevel, PlayAgainAfterTheFrontDoorBringsBackAnUntouchedCottage) {
    leveltest::LevelSession s(kLevel, "wait 5");
    ASSERT_TRUE(s.var()["key1_hitted"]);
    leveltest::expect_fresh_game_after_play_again(s);
    if (HasFatalFailure()) return;
    // The blueprint must be seen again before the tool locker opens.
    ASSERT_TRUE(s.run("visit p5"));
    for (const char* line : {"tap Symbol7copy8_64.b1 6", "tap Symbol7copy8_64.b2 2", "tap Symbol7copy8_64.b3 4",
                             "tap Symbol7copy8_64.b4 3", "tap Symbol7copy8_64.b5 5"})
        ASSERT_TRUE(s.run(line));
    EXPECT_FALSE(s.var()["check2"]);
    ASSERT_TRUE(s.run("visit p7"));
    ASSERT_TRUE(s.run("expect shows holder_piece2.piece2"));
    ASSERT_TRUE(s.run("visit p6"));
    ASSERT_TRUE(s.run("expect frame door1 1"));
}

}  // namespace
