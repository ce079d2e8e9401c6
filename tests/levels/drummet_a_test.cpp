// Drummet A, beyond its playthrough: the sixteen tiles' chosen start is read
// from the layout, proved solvable by a search and solved by the swaps found;
// the final door takes the toy1 of the bar, not the toy painted on it under
// the same name; the harp case's dial whose target is its first frame.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

constexpr const char* kLevel = "05-drummet-a";
constexpr int kTiles = 16;

// Swaps that bring every tile home, found by putting the right tile into each
// slot in turn; start[s] is the tile lying on marker s (1-based).
std::vector<std::pair<int, int>> swaps_home(std::vector<int> start) {
    std::vector<std::pair<int, int>> out;
    for (int slot = 1; slot < static_cast<int>(start.size()); ++slot) {
        if (start[slot] == slot) continue;
        int other = slot + 1;
        while (start[other] != slot) ++other;
        out.push_back({start[slot], slot});  // the two tiles tapped
        std::swap(start[slot], start[other]);
    }
    return out;
}

TEST(DrummetA, TileSwapStartIsScrambledAndTheSwapsFoundSolveIt) {
    LevelSession s(kLevel);
    for (auto [view, icon] : std::vector<std::pair<std::string, std::string>>{{"p4", "icon1"}, {"p8", "icon2"}, {"p18", "icon3"}}) {
        s.run("visit " + view);
        s.run("tap holder_" + icon + "." + icon);
    }
    s.run("visit p12");
    for (const char* icon : {"icon1", "icon2", "icon3"}) s.run(std::string("drag ") + icon + " door1");
    ASSERT_EQ(s.frame("door1"), 2) << "the third icon shows the tiles";

    // The start as the check sees it: which marker each tile overlaps.
    std::vector<int> start(kTiles + 1, 0);
    for (int t = 1; t <= kTiles; ++t) {
        auto tile = s.find("door1.b" + std::to_string(t));
        ASSERT_TRUE(tile);
        int on = 0;
        for (int m = 1; m <= kTiles; ++m) {
            auto marker = s.find("door1.m" + std::to_string(m));
            ASSERT_TRUE(marker);
            if (tile->stage_bounds().intersects(marker->stage_bounds())) {
                EXPECT_EQ(on, 0) << "tile b" << t << " overlaps two markers";
                on = m;
            }
        }
        ASSERT_NE(on, 0) << "tile b" << t << " overlaps no marker";
        ASSERT_EQ(start[on], 0) << "two tiles on marker m" << on;
        start[on] = t;
    }
    int home = 0;
    for (int m = 1; m <= kTiles; ++m) home += start[m] == m;
    EXPECT_EQ(home, 0) << "every tile starts away from home";

    auto swaps = swaps_home(start);
    EXPECT_EQ(swaps.size(), 12u);  // the walkthrough's count: four cycles of four
    for (auto [a, b] : swaps) {
        EXPECT_FALSE(s.var()["code_puzz1"]);
        s.run("tap door1.b" + std::to_string(a));
        s.run("tap door1.b" + std::to_string(b));
        s.run("wait 500");
    }
    EXPECT_TRUE(s.var()["code_puzz1"]);
    s.run("idle");
    s.run("tap door1.green4");
    EXPECT_TRUE(s.var()["green4_taken"]);
}

TEST(DrummetA, DoorTakesTheToyFromTheBarAndKeepsTheToyPaintedOnIt) {
    LevelSession s(kLevel, "drag toy1 door1");
    ASSERT_EQ(s.label(), "p23");
    ASSERT_TRUE(s.in_bar("toy1"));
    auto painted = s.find("door1.toy1");
    ASSERT_TRUE(painted);
    platform::DisplayPtr carried;
    for (const auto& it : s.game().inventory())
        if (it->name == "toy1") carried = it;
    ASSERT_TRUE(carried);
    ASSERT_NE(carried, painted);

    s.run("drag toy1 door1");
    EXPECT_TRUE(s.var()["toy1_hitted"]);
    EXPECT_FALSE(s.in_bar("toy1"));
    EXPECT_GT(s.frame("door1"), 1) << "the door plays";
    EXPECT_EQ(s.find("door1.toy1"), painted) << "the painted toy is not moved or taken";
    EXPECT_TRUE(painted->visible);
    EXPECT_EQ(painted->parent(), s.find("door1").get());
    s.run("wait 4000");
    EXPECT_EQ(s.label(), "gover");
}

TEST(DrummetA, HarpCaseMiddleDialPressedOnceCannotComeBackUntilTheCaseIsLeft) {
    LevelSession s(kLevel);
    s.run("visit p15");
    s.run("visit p16");
    s.run("tap lock_green6.b2");
    s.run("tap lock_green6.b1 2");
    s.run("tap lock_green6.b3 19");
    EXPECT_EQ(s.frame("lock_green6.b3"), 20);
    EXPECT_FALSE(s.var()["check12"]);
    s.run("tap back_btn");
    s.run("visit p16");
    EXPECT_EQ(s.frame("lock_green6.b2"), 1);
    s.run("tap lock_green6.b1 2");
    s.run("tap lock_green6.b3 19");
    EXPECT_TRUE(s.var()["check12"]);
}

}  // namespace
