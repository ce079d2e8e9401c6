// The Lostrach tile wall: its gate and its parking cell, which the playthrough
// (that sees the window seat first and never parks a tile at the end) cannot
// show. The slides come from the playthrough, so both follow one start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

constexpr const char* kLevel = "18-lostrach";
constexpr const char* kGrid = "cxbvbbb_15";

std::vector<std::string> slides() {
    std::ifstream in((std::filesystem::path(ESCAPE_SOURCE_DIR) / "levels" / kLevel / "playthrough.play").string());
    const std::string prefix = std::string("tap ") + kGrid + ".";
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0 && line.find(".b") != std::string::npos) out.push_back(line.substr(4));
    return out;
}

void slide(leveltest::LevelSession& s, const std::string& tile) {
    ASSERT_TRUE(s.run("tap " + tile));
    ASSERT_TRUE(s.run("wait 350"));
}

// Ordered before the window seat was seen, the wall stays shut; the tile on
// m43 then parks below (unsolved: a tile stands on the parking cell) and comes
// back up, and that second check opens the wall.
TEST(LostrachTileWall, OpensOnlyOnAMoveAfterTheGateWithTheParkingCellEmpty) {
    const auto list = slides();
    ASSERT_GT(list.size(), 2u);
    leveltest::LevelSession s(kLevel);
    ASSERT_TRUE(s.run("visit p8"));
    for (const auto& t : list) slide(s, t);
    EXPECT_FALSE(s.var()["check3"]);
    EXPECT_EQ(s.frame(kGrid), 1);

    s.var().set("check2");  // as the window seat would, without leaving the wall
    const std::string last = list.back();  // it came up from the parking cell onto m43
    slide(s, last);
    EXPECT_FALSE(s.var()["check3"]) << "a tile on the parking cell must keep the wall shut";
    slide(s, last);
    EXPECT_TRUE(s.var()["check3"]);
    ASSERT_TRUE(s.run("idle"));
    EXPECT_EQ(s.frame(kGrid), 17);
    ASSERT_TRUE(s.run("expect shows " + std::string(kGrid) + ".flower2"));

    // Solved, the wall comes back solved, its tiles gone.
    ASSERT_TRUE(s.run("visit p1"));
    ASSERT_TRUE(s.run("visit p8"));
    EXPECT_EQ(s.frame(kGrid), 17);
    EXPECT_FALSE(s.find(std::string(kGrid) + "." + last.substr(last.find('.') + 1)));
}

// A tap within a slide's lock is ignored, also on another tile; leaving the
// wall puts every tile back on its start.
TEST(LostrachTileWall, TapsDuringASlideAreIgnoredAndLeavingRestoresTheStart) {
    const auto list = slides();
    leveltest::LevelSession s(kLevel);
    ASSERT_TRUE(s.run("visit p7"));
    ASSERT_TRUE(s.run("visit p8"));
    ASSERT_TRUE(s.run("tap " + list[0]));
    ASSERT_TRUE(s.run("tap " + list[1]));  // ignored: the first slide still runs
    ASSERT_TRUE(s.run("wait 350"));
    // Leaving loses the moves: the whole list from the start still orders the wall.
    ASSERT_TRUE(s.run("visit p1"));
    ASSERT_TRUE(s.run("visit p8"));
    for (const auto& t : list) slide(s, t);
    EXPECT_TRUE(s.var()["check3"]);
}

}  // namespace
