// What a player sees must be readable and reachable. Each level is played by
// its playthrough, and after every step the screen is drawn by the real
// renderer with its real fonts (layout_check.cpp):
// - every text drawn (text fields, captions, glyphs, and the faces of stopped
//   clips' other frames) lies inside its box, no letter cut by the box, a mask
//   or the screen edge, and no word split for want of width; it is set at
//   kMinTextPx or larger (stage pixels of the 800 x 480 stage); it is not
//   drawn over by anything drawn after it, nor wholly hidden under a control;
//   and it is not an instance name ("key2" under a key tells a player nothing);
// - a text shown for a moment (a message after a solve, a run's "Opening...")
//   is not drawn over either: every frame whose texts change is looked at;
// - no part of a puzzle a player taps (a dial, switch, key, tile) and no mark
//   of a clue (what a level's `clues` name) lies under a control (the fixed
//   buttons, the bar, the arrows) or under other art drawn over it;
// - each line drawn between two nodes of a search board passes over no other
//   node, two lines that run on straight meet at their node's centre, and a
//   ring's track passes over the slots its button turns and no other;
// - in a level drawn with pictures, every object its views show is a picture
//   (a look's `art`, or a backdrop), not a bare shape, and no hotspot or clip
//   of a hub or close-up carries a caption unless its look says why;
// - two items of a level that play different parts do not look the same: the
//   same picture and colour is allowed only when both carry a caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "layout_check.h"
#include "level_list.h"

namespace {

namespace fs = std::filesystem;
using leveltest::layout_faults;
using leveltest::LayoutRun;

std::string all_of(const std::vector<std::string>& faults) {
    std::string all;
    for (const auto& f : faults) all += "  " + f + "\n";
    return all;
}

class Layout : public ::testing::TestWithParam<std::string> {};

TEST_P(Layout, EveryTextReadsEveryPartShowsAndEveryItemStandsApart) {
    // Every shipped level is drawn with pictures and held to every rule.
    const fs::path dir = fs::path(ESCAPE_SOURCE_DIR) / "levels" / GetParam();
    const auto faults = layout_faults({dir / "level.yaml", dir / "playthrough.play", true});
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults in " << GetParam() << ":\n" << all_of(faults);
}

INSTANTIATE_TEST_SUITE_P(Levels, Layout, ::testing::ValuesIn(leveltest::level_dirs_with("playthrough.play")),
                         leveltest::level_test_name);

// Small levels that break each rule once, beside what keeps to it: the check
// names every fault and nothing that keeps to the rules.
struct FixtureCase {
    const char* level;  // under tests/levels/fixtures, with its .play beside it
    bool pictures;
    std::vector<const char*> faults;  // what each fault found says
    std::vector<const char*> fine;    // what no fault may name
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.level; }

class LayoutFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LayoutFixture, NamesEveryFaultAndNothingElse) {
    const FixtureCase& c = GetParam();
    const fs::path dir = fs::path(ESCAPE_TEST_DIR) / "fixtures";
    const auto faults =
        layout_faults({dir / (std::string(c.level) + ".yaml"), dir / (std::string(c.level) + ".play"), c.pictures});
    const std::string all = all_of(faults);
    for (const char* says : c.faults)
        EXPECT_NE(all.find(says), std::string::npos) << "no fault saying \"" << says << "\" in\n" << all;
    for (const char* name : c.fine) EXPECT_EQ(all.find(name), std::string::npos) << "a fault names " << name << ":\n" << all;
    EXPECT_EQ(faults.size(), c.faults.size()) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LayoutFixture,
    ::testing::Values(
        // A join over a node, a straight run that misses its node's centre, a
        // line piece on no join; a dial under the pause button, drawn over and
        // taking its taps; a clue's mark under art; a run's caption covered.
        // m1-m2-m3 meeting at m2's centre and the clear dial b1 are fine.
        FixtureCase{"layout_faults",
                    false,
                    {"p4/board: the line from m1 to m3 passes over m2",
                     "p4/board: the lines m3-m4 and m4-m5 run on as one line from m3 to m5 that passes over m4",
                     "p4/board: dot9 draws a line where the board has no join",
                     "part lock.b2 lies under gameMc.pauseBtn",
                     "part lock.b2 lies under the control gameMc.pauseBtn",
                     "a mark of the clue to p2/lock, gameMc.note.sign2, lies under gameMc.shelf",
                     "\"Opening...\" of gameMc.lock is covered by gameMc.shelf"},
                    {"m1-m2", "lock.b1 ", "sign1", "dot1", "dot2"}},
        // A bare shape and a room object's caption with no reason; the door's
        // picture, the backdrops and the sign with its reason are fine.
        FixtureCase{"picture_faults",
                    true,
                    {"gameMc.crate is drawn as a bare shape (rect), not a picture",
                     "gameMc.mv1 carries the caption \"Study\""},
                    {"gameMc.door", "gameMc.sign", "room_"}},
        // A picture whose box reaches under a title's letters and one beside
        // them; the door and the shelf a few pixels below the title are fine.
        FixtureCase{"title_faults",
                    false,
                    {"the title \"Hall\" touches gameMc.clock drawn over it",
                     "the title \"Shelf\" touches gameMc.lamp drawn over it"},
                    {"gameMc.mv1", "gameMc.shelf", "room_"}}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.level); });

}  // namespace
