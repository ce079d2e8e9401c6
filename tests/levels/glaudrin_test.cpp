// The Glaudrin level's clues and traps beyond the playthrough: every code the
// house shows is the code its lock or panel takes, the ball cabinet's dial
// whose target is the resting face is spoiled by a press until the view is
// shown again, the cabinet's gate is the ninth ball rather than the finished
// box, and play again after the castle gate brings back an untouched house.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "level_session.h"

namespace {

const char* kLevel = "13-glaudrin";

using leveltest::glyphs;
YAML::Node clips(const std::string& room) { return leveltest::room_clips(kLevel, room); }
YAML::Node parts_of(const std::string& room, const std::string& clip) { return leveltest::clip_parts(kLevel, room, clip); }
std::vector<std::string> targets(const std::string& room, const std::string& clip) {
    return leveltest::clip_targets(kLevel, room, clip);
}

// A code split over two views: the faces the first leaves as "?" come from the second.
std::vector<std::string> merged(std::vector<std::string> a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] == "?") a[i] = b[i];
    return a;
}

TEST(GlaudrinLevel, EveryCodeShownInTheHouseIsTheCodeItsLockTakes) {
    struct Case {
        const char* what;
        std::vector<std::string> shown;
        std::vector<std::string> taken;
    } cases[] = {
        {"box rim / ball cabinet", glyphs(parts_of("p4", "board6"), "lid"), targets("p5", "xzxcc_7")},
        {"wall of tiles / tile chest", glyphs(clips("p6"), "face"), targets("p10", "Symbol2copy17_84")},
        {"star chart and coat stand / clock case", merged(glyphs(clips("p8"), "chart"), glyphs(clips("p9"), "tag")),
         targets("p13", "CZCZXCC_67")},
        {"iron plate / strongbox", glyphs(parts_of("p12", "door1"), "code"), targets("p17", "Symbol5copy14_11")},
        {"tally board / button box", glyphs(clips("p14"), "tally"), targets("p15", "Symbol10copy2_88")},
        {"flower frieze / flower lock", glyphs(clips("p16"), "petal"), targets("p7", "vvv_73")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.shown.empty()) << c.what;
        EXPECT_EQ(c.shown, c.taken) << c.what;
    }
    // Each half of the clock's code is shown in its own view, neither complete alone.
    EXPECT_EQ(glyphs(clips("p8"), "chart")[2], "?");
    EXPECT_EQ(glyphs(clips("p9"), "tag")[0], "?");
}

TEST(GlaudrinLevel, BallCabinetSolvesOnTheNinthBallAndOnlyWithItsSixthDialUntouched) {
    // All nine balls placed, the box view closed before the box finished opening.
    leveltest::LevelSession s(kLevel, "tap invMc.mc.ball9");
    for (const char* line : {"tap invMc.mc.ball9", "wait 400"}) ASSERT_TRUE(s.run(line));
    for (int k = 1; k <= 9; ++k) {
        ASSERT_TRUE(s.run("drag ball" + std::to_string(k) + " board6.boxmc")) << k;
        if (k < 9) {
            ASSERT_TRUE(s.run("wait 400"));
        }
    }
    ASSERT_TRUE(s.var()["ball10_hitted"]);
    ASSERT_TRUE(s.run("tap closebtn"));
    ASSERT_TRUE(s.run("wait 400"));
    EXPECT_FALSE(s.var()["seen1"]);
    ASSERT_TRUE(s.in_bar("boxmc"));

    // A press on b6 (target: the resting face) spoils the code.
    const char* code[] = {"tap xzxcc_7.b1 2", "tap xzxcc_7.b2 3", "tap xzxcc_7.b3 4", "tap xzxcc_7.b4 2",
                          "tap xzxcc_7.b5 1", "tap xzxcc_7.b7 4", "tap xzxcc_7.b8 3", "tap xzxcc_7.b9 4"};
    ASSERT_TRUE(s.run("tap xzxcc_7.b6"));
    for (const char* line : code) ASSERT_TRUE(s.run(line));
    EXPECT_FALSE(s.var()["check1"]);
    // Shown again, every dial rests on its first face; the gate already holds.
    ASSERT_TRUE(s.run("visit p1"));
    ASSERT_TRUE(s.run("visit p5"));
    for (const char* line : code) ASSERT_TRUE(s.run(line));
    EXPECT_TRUE(s.var()["check1"]);
    EXPECT_FALSE(s.var()["seen1"]);
    EXPECT_FALSE(s.in_bar("boxmc"));
    ASSERT_TRUE(s.run("idle"));
    ASSERT_TRUE(s.run("tap xzxcc_7.pink1"));
    ASSERT_TRUE(s.run("wait 400"));
    EXPECT_TRUE(s.var()["pink1_taken"]);
}

TEST(GlaudrinLevel, PlayAgainAfterTheCastleGateBringsBackAnUntouchedHouse) {
    leveltest::LevelSession s(kLevel, "wait 5");
    ASSERT_TRUE(s.var()["prince_hitted"]);
    leveltest::expect_fresh_game_after_play_again(s);
    if (HasFatalFailure()) return;
    // The visited flags must be earned again: the flower lock stays shut.
    ASSERT_TRUE(s.run("visit p7"));
    for (const char* line : {"tap vvv_73.b1 1", "tap vvv_73.b2 2", "tap vvv_73.b3 4", "tap vvv_73.b4 3"}) ASSERT_TRUE(s.run(line));
    EXPECT_FALSE(s.var()["check11"]);
    ASSERT_TRUE(s.run("expect shows Symbol102_76.ball4"));
    ASSERT_TRUE(s.run("visit p2"));
    ASSERT_TRUE(s.run("expect shows Symbol140_82"));
}

}  // namespace
