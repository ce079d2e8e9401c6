// Calbrith, beyond its playthrough: the peg board's chosen start is proved
// solvable by a search and solved by the moves found; the traps of its locks
// (switches that stay lit, dials whose target is their first frame) and the
// bag's item view closed before its paint is taken.
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

constexpr const char* kLevel = "03-calbrith";

struct Move {
    int piece;  // 1-based
    int node;   // 1-based
};

// Breadth-first search over the positions of the pieces; a piece moves to a
// free node of its node's neighbour list. Returns the shortest move list, or
// nothing when no position with every piece on a node of its own value is
// reachable (`found` false).
std::vector<Move> solve_graph(const std::vector<int>& start, const std::vector<int>& piece_values,
                              const std::vector<int>& node_values, const std::vector<std::vector<int>>& neighbours,
                              bool& found) {
    auto solved = [&](const std::vector<int>& pos) {
        for (std::size_t k = 0; k < pos.size(); ++k)
            if (node_values[pos[k] - 1] != piece_values[k]) return false;
        return true;
    };
    std::map<std::vector<int>, std::pair<std::vector<int>, Move>> came_from;
    std::queue<std::vector<int>> open;
    came_from[start] = {{}, {0, 0}};
    open.push(start);
    found = false;
    while (!open.empty()) {
        auto pos = open.front();
        open.pop();
        if (solved(pos)) {
            std::vector<Move> path;
            for (auto at = pos; at != start; at = came_from[at].first) path.insert(path.begin(), came_from[at].second);
            found = true;
            return path;
        }
        std::set<int> taken(pos.begin(), pos.end());
        for (std::size_t k = 0; k < pos.size(); ++k)
            for (int n : neighbours[pos[k] - 1]) {
                if (taken.count(n)) continue;
                auto next = pos;
                next[k] = n;
                if (came_from.count(next)) continue;
                came_from[next] = {pos, {static_cast<int>(k) + 1, n}};
                open.push(next);
            }
    }
    return {};
}

TEST(Calbrith, PegBoardStartIsUnsolvedAndTheSearchedMovesSolveIt) {
    YAML::Node data = leveltest::clip_data(kLevel, "p17", "pegs");
    auto piece_values = data["piece_values"].as<std::vector<int>>();
    auto node_values = data["node_values"].as<std::vector<int>>();
    auto neighbours = data["neighbours"].as<std::vector<std::vector<int>>>();

    LevelSession s(kLevel);
    s.run("visit p11");  // the board plan: the gate
    s.run("visit p17");
    // The start as the board reads it: each node holds the first piece whose
    // bounds overlap its own.
    std::vector<int> start(piece_values.size(), 0);
    for (std::size_t node = 1; node <= node_values.size(); ++node) {
        auto m = s.find("pegs.m" + std::to_string(node));
        ASSERT_TRUE(m);
        for (std::size_t k = 1; k <= piece_values.size(); ++k) {
            auto b = s.find("pegs.b" + std::to_string(k));
            ASSERT_TRUE(b);
            if (start[k - 1] == 0 && b->stage_bounds().intersects(m->stage_bounds())) {
                start[k - 1] = static_cast<int>(node);
                break;
            }
        }
    }
    for (std::size_t k = 0; k < start.size(); ++k) ASSERT_NE(start[k], 0) << "piece b" << k + 1 << " on no node";

    bool found = false;
    auto moves = solve_graph(start, piece_values, node_values, neighbours, found);
    ASSERT_TRUE(found) << "the peg board's start cannot be solved";
    ASSERT_FALSE(moves.empty()) << "the peg board starts solved";
    EXPECT_EQ(moves.size(), 14u);  // the walkthrough's route

    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_FALSE(s.var()["check9"]) << "solved early, at move " << i;
        s.run("tap pegs.b" + std::to_string(moves[i].piece));
        s.run("tap pegs.m" + std::to_string(moves[i].node));
        s.run("wait 400");
    }
    EXPECT_TRUE(s.var()["check9"]);
    s.run("idle");
    s.run("tap pegs.piece3");
    EXPECT_TRUE(s.var()["piece3_taken"]);
}

TEST(Calbrith, ALitSwitchStaysLitUntilTheConsoleIsLeft) {
    LevelSession s(kLevel);
    s.run("visit p13");
    s.run("tap lock_switch.b5 2");
    EXPECT_EQ(s.frame("lock_switch.b5"), 2);
    s.run("tap lock_four.b1 9");
    EXPECT_EQ(s.frame("lock_four.b1"), 6);
    // The way out of a wrong switch: leave the view and come back.
    s.run("visit p1");
    s.run("visit p13");
    EXPECT_EQ(s.frame("lock_switch.b5"), 1);
}

TEST(Calbrith, SwitchPanelSetBeforeTheDiceLockOpensOnAFurtherPress) {
    LevelSession s(kLevel);
    s.run("visit p4");
    s.run("visit p13");
    const std::vector<int> lit{1, 3, 6, 8, 11, 13, 16};
    for (int k : lit) s.run("tap lock_switch.b" + std::to_string(k));
    for (auto [dial, presses] : std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {3, 1}, {4, 4}})
        s.run("tap lock_four.b" + std::to_string(dial) + " " + std::to_string(presses));
    EXPECT_TRUE(s.var()["check2"]);
    s.run("idle");
    EXPECT_FALSE(s.var()["check3"]) << "a gate that comes to hold opens nothing by itself";
    // One press on a switch already lit keeps it lit, so the panel opens.
    s.run("tap lock_switch.b16");
    EXPECT_TRUE(s.var()["check3"]);
}

TEST(Calbrith, BarSafeDialsWhoseTargetIsTheirFirstFrameMustStayUntouched) {
    LevelSession s(kLevel);
    s.run("visit p9");
    s.run("visit p8");
    const std::vector<std::pair<int, int>> presses{{1, 1}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {7, 2}, {9, 2}};
    // Dial 2 pressed once can never show one bar again in this visit.
    s.run("tap lock_nine.b2 4");
    EXPECT_EQ(s.frame("lock_nine.b2"), 4);
    for (auto [dial, n] : presses) s.run("tap lock_nine.b" + std::to_string(dial) + " " + std::to_string(n));
    EXPECT_FALSE(s.var()["check7"]);
    // Leaving and coming back turns every dial to its first frame.
    s.run("tap back_btn");
    s.run("visit p8");
    EXPECT_EQ(s.frame("lock_nine.b2"), 1);
    for (auto [dial, n] : presses) s.run("tap lock_nine.b" + std::to_string(dial) + " " + std::to_string(n));
    EXPECT_TRUE(s.var()["check7"]);
}

TEST(Calbrith, BagClosedBeforeItsPaintIsTakenComesBackAndOffersThePaintAgain) {
    LevelSession s(kLevel);
    s.run("visit p20");
    s.run("tap holder_bag1.bag1");
    s.run("visit p23");
    s.run("tap holder_knife.knife");
    s.run("tap invMc.mc.bag1");
    ASSERT_EQ(s.label(), "p21");
    s.run("drag knife door1");
    EXPECT_TRUE(s.var()["knife_hitted"]);
    s.run("idle");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p23");
    s.run("expect shows invMc.mc.bag1");
    s.run("tap invMc.mc.bag1");
    ASSERT_EQ(s.label(), "p21");
    EXPECT_EQ(s.find("door1")->as_clip()->current_label(), "end");
    s.run("tap door1.color2");
    EXPECT_TRUE(s.var()["color2_taken"]);
    s.run("tap closebtn");
    EXPECT_FALSE(s.in_bar("bag1"));
    EXPECT_TRUE(s.in_bar("color2"));
}

}  // namespace
