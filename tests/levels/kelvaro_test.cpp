// The Kelvaro level's chosen layouts and its state record: the peg track's
// start, read off the board as the game builds it, is solved by the move list
// of the walkthrough panel (which the playthrough also plays), and play again
// after the front door brings back an untouched house.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "level_session.h"
#include "platform/stage.h"

namespace {

const char* kLevel = "09-kelvaro";
constexpr int kPegs = 10;

struct Track {
    std::vector<std::pair<int, int>> cells;   // row, column
    std::vector<std::vector<int>> neighbours;  // by cell index
    std::vector<int> start, target;            // cell of each peg
    int index(int r, int c) const {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == std::make_pair(r, c)) return static_cast<int>(i);
        return -1;
    }
};

// The track as the set-up sees it: the cells on the clip, and each peg on the
// cell whose hit area it draws over.
Track read_track(leveltest::LevelSession& s) {
    Track t;
    auto pegs = s.find("pegs");
    std::regex cell("m([1-5])(10|[1-9])");
    for (const auto& ch : pegs->children()) {
        std::smatch m;
        if (std::regex_match(ch->name, m, cell)) t.cells.push_back({std::stoi(m[1]), std::stoi(m[2])});
    }
    t.neighbours.resize(t.cells.size());
    for (std::size_t i = 0; i < t.cells.size(); ++i) {
        auto [r, c] = t.cells[i];
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            int n = t.index(r + dr, c + dc);
            if (n >= 0) t.neighbours[i].push_back(n);
        }
    }
    auto name = [&](int i) { return "m" + std::to_string(t.cells[i].first) + std::to_string(t.cells[i].second); };
    for (int k = 1; k <= kPegs; ++k) {
        auto peg = pegs->child("b" + std::to_string(k));
        int on = -1, count = 0;
        for (std::size_t i = 0; i < t.cells.size(); ++i)
            if (platform::pixel_overlap(*peg, *pegs->child(name(static_cast<int>(i)))->child("hitmc"))) {
                on = static_cast<int>(i);
                ++count;
            }
        EXPECT_EQ(count, 1) << "peg b" << k << " stands on " << count << " cells";
        t.start.push_back(on);
    }
    for (int v : leveltest::clip_data(kLevel, "p4", "pegs")["targets"].as<std::vector<int>>())
        t.target.push_back(t.index(v / 100 ? v / 100 : v / 10, v / 100 ? v % 100 : v % 10));
    return t;
}

}  // namespace

TEST(KelvaroLevel, PegTrackStartIsUnsolvedAndTheWalkthroughMovesSolveIt) {
    leveltest::LevelSession s(kLevel);
    ASSERT_TRUE(s.run("visit p4"));
    Track t = read_track(s);
    ASSERT_EQ(t.cells.size(), 30u);
    ASSERT_EQ(t.target.size(), static_cast<std::size_t>(kPegs));
    for (int c : t.target) ASSERT_GE(c, 0);
    EXPECT_NE(t.start, t.target);

    // The walkthrough lists the moves as peg-cell pairs ("2-21 ... 10-510"),
    // on the lines from the peg track to its reward.
    YAML::Node level = YAML::LoadFile(leveltest::level_file(kLevel));
    std::regex pair("\\b(10|[1-9])-([1-5])(10|[1-9])\\b");
    std::vector<std::pair<int, int>> moves;  // peg, cell
    bool in_pegs = false;
    for (const auto& line : level["walkthrough"]) {
        std::string text = line.as<std::string>();
        if (text.find("Peg track") != std::string::npos) in_pegs = true;
        if (!in_pegs) continue;
        for (std::sregex_iterator it(text.begin(), text.end(), pair), e; it != e; ++it)
            moves.push_back({std::stoi((*it)[1]), t.index(std::stoi((*it)[2]), std::stoi((*it)[3]))});
        if (text.find("circle 4") != std::string::npos) break;
    }
    ASSERT_EQ(moves.size(), 32u);
    std::vector<int> at = t.start;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        auto [peg, to] = moves[i];
        ASSERT_GE(to, 0) << "move " << i + 1 << " names no cell of the track";
        const auto& nb = t.neighbours[at[peg - 1]];
        ASSERT_NE(std::find(nb.begin(), nb.end(), to), nb.end()) << "move " << i + 1 << ": not a neighbouring cell";
        ASSERT_EQ(std::find(at.begin(), at.end(), to), at.end()) << "move " << i + 1 << ": the cell is taken";
        at[peg - 1] = to;
    }
    EXPECT_EQ(at, t.target);
}

TEST(KelvaroLevel, PlayAgainAfterTheFrontDoorBringsBackAnUntouchedHouse) {
    leveltest::LevelSession s(kLevel, "wait 5");
    ASSERT_EQ(s.label(), "gover");
    ASSERT_TRUE(s.var()["seen1"]);
    ASSERT_TRUE(s.run("wait 5"));
    ASSERT_TRUE(s.run("tap playAgain"));
    for (const auto& f : s.var().flag_names()) EXPECT_FALSE(s.var()[f]) << f;
    EXPECT_EQ(s.var().number("cframe"), 0);
    ASSERT_TRUE(s.run("tap playbtn"));
    ASSERT_TRUE(s.run("tap nextbtn"));
    ASSERT_TRUE(s.run("idle"));
    ASSERT_TRUE(s.run("expect shows plate_picture"));
    EXPECT_TRUE(s.game().inventory().empty());
    // The visited flags must be earned again: the coloured lock stays shut.
    ASSERT_TRUE(s.run("visit p15"));
    for (const char* line : {"tap lock.b1 5", "tap lock.b2 2", "tap lock.b3 7", "tap lock.b4 8"}) ASSERT_TRUE(s.run(line));
    EXPECT_FALSE(s.var()["check5"]);
    ASSERT_TRUE(s.run("visit p12"));
    ASSERT_TRUE(s.run("expect shows Symbol96_126.plate1"));
}

TEST(KelvaroLevel, NoItemViewOpensOverAnotherAndTheirItemsAreRefusedThere) {
    // The plate and a circle carried at once: circle 2 needs neither plate nor birds.
    leveltest::LevelSession s(kLevel);
    for (const char* line : {"visit p12", "tap Symbol96_126.plate1", "wait 400", "visit p7", "visit p13"})
        ASSERT_TRUE(s.run(line));
    const int faces[] = {2, 5, 2, 4, 4, 3, 4, 3, 5, 2, 4, 2, 4, 3, 2, 5};
    for (int k = 0; k < 16; ++k)
        ASSERT_TRUE(s.run("tap lock.b" + std::to_string(k + 1) + " " + std::to_string(faces[k] - 1)));
    for (const char* line : {"expect flag check20", "idle", "tap lock.circle2", "wait 400"}) ASSERT_TRUE(s.run(line));

    // In the plate view a circle is only dragged: no box view, and the plate refuses it.
    ASSERT_TRUE(s.run("tap invMc.mc.plate1"));
    ASSERT_EQ(s.label(), "p5");
    ASSERT_TRUE(s.run("drag circle2 door1"));
    EXPECT_EQ(s.label(), "p5");
    EXPECT_TRUE(s.run("expect sound dropfail"));
    EXPECT_TRUE(s.in_bar("circle2"));
    EXPECT_FALSE(s.var()["circle2_hitted"]);
    ASSERT_TRUE(s.run("tap closebtn"));
    EXPECT_EQ(s.label(), "p13");
    EXPECT_TRUE(s.run("expect shows invMc.mc.plate1"));

    // In the box view the plate is only dragged too, and the box refuses it.
    ASSERT_TRUE(s.run("tap invMc.mc.circle2"));
    ASSERT_EQ(s.label(), "p14");
    ASSERT_TRUE(s.run("wait 600"));
    ASSERT_TRUE(s.run("drag plate1 board6.boxmc"));
    EXPECT_EQ(s.label(), "p14");
    EXPECT_TRUE(s.run("expect sound dropfail"));
    EXPECT_TRUE(s.in_bar("plate1"));
    EXPECT_FALSE(s.var()["plate1_hitted"]);
    ASSERT_TRUE(s.run("drag circle2 board6.boxmc"));
    EXPECT_TRUE(s.var()["circle2_hitted"]);
    ASSERT_TRUE(s.run("tap closebtn"));
    ASSERT_TRUE(s.run("wait 400"));
    EXPECT_EQ(s.label(), "p13");
    EXPECT_TRUE(s.in_bar("boxmc"));
    EXPECT_FALSE(s.var()["seen1"]);
}
