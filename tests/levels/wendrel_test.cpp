// Wendrel, beyond its playthrough: the peg table's start is proved solvable by
// a search (32 moves a board at the least) and solved by the moves found; the
// locks armed by views and animations, the count panel's spoiled attempt, the
// item views opened only outside each other, the iron kept while its piece
// waits, and the door lock shut until the frame is full.
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

using leveltest::LevelSession;

constexpr const char* kLevel = "06-wendrel";

struct Move {
    int from;  // node numbers, 1-based
    int to;
};

// Breadth-first search over the values standing on a board's nodes (pegs of
// one value are alike), on the nodes `board` only. Returns the shortest moves
// to a position where every node holds a peg of its own value or none, and
// sets `found`.
std::vector<Move> search_board(const std::vector<int>& board, std::map<int, int> start,
                               const std::vector<int>& node_values, const std::vector<std::vector<int>>& neighbours,
                               bool& found) {
    using Pos = std::map<int, int>;  // node -> peg value standing there (0 free)
    auto solved = [&](const Pos& p) {
        for (auto [node, v] : p)
            if (v != 0 && v != node_values[node - 1]) return false;
        return true;
    };
    std::map<Pos, std::pair<Pos, Move>> came_from;
    std::queue<Pos> open;
    came_from[start] = {{}, {0, 0}};
    open.push(start);
    found = false;
    while (!open.empty()) {
        Pos pos = open.front();
        open.pop();
        if (solved(pos)) {
            std::vector<Move> path;
            for (Pos at = pos; at != start; at = came_from[at].first) path.insert(path.begin(), came_from[at].second);
            found = true;
            return path;
        }
        for (int n : board) {
            if (pos[n] == 0) continue;
            for (int m : neighbours[n - 1]) {
                if (pos[m] != 0) continue;
                Pos next = pos;
                next[m] = pos[n];
                next[n] = 0;
                if (came_from.count(next)) continue;
                came_from[next] = {pos, {n, m}};
                open.push(next);
            }
        }
    }
    return {};
}

TEST(Wendrel, PegTableStartIsSolvableIn32MovesABoardAndTheMovesSolveIt) {
    YAML::Node data = leveltest::clip_data(kLevel, "p11", "pegs");
    auto piece_values = data["piece_values"].as<std::vector<int>>();
    auto node_values = data["node_values"].as<std::vector<int>>();
    auto neighbours = data["neighbours"].as<std::vector<std::vector<int>>>();
    auto start_nodes = data["start_nodes"].as<std::vector<int>>();
    ASSERT_EQ(node_values.size(), 24u);
    ASSERT_EQ(start_nodes.size(), piece_values.size());

    // The two boards are the two linked halves of the graph.
    for (int n = 1; n <= 24; ++n)
        for (int m : neighbours[n - 1]) EXPECT_EQ((n - 1) / 12, (m - 1) / 12) << "m" << n << " links to the other board";

    LevelSession s(kLevel);
    s.run("visit p11");
    std::map<int, int> peg_at;  // node -> piece number
    for (std::size_t k = 0; k < start_nodes.size(); ++k) peg_at[start_nodes[k]] = static_cast<int>(k) + 1;

    for (int b = 0; b < 2; ++b) {
        std::vector<int> board;
        std::map<int, int> start;
        for (int n = 12 * b + 1; n <= 12 * b + 12; ++n) {
            board.push_back(n);
            start[n] = peg_at.count(n) ? piece_values[peg_at[n] - 1] : 0;
        }
        bool found = false;
        auto moves = search_board(board, start, node_values, neighbours, found);
        ASSERT_TRUE(found) << "board " << b + 1 << " cannot be solved";
        EXPECT_EQ(moves.size(), 32u) << "board " << b + 1;

        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_FALSE(s.var()["code_puzz1"]) << "solved early, board " << b + 1 << " move " << i;
            int piece = peg_at[moves[i].from];
            peg_at.erase(moves[i].from);
            peg_at[moves[i].to] = piece;
            s.run("tap pegs.b" + std::to_string(piece));
            s.run("tap pegs.m" + std::to_string(moves[i].to));
        }
    }
    EXPECT_TRUE(s.var()["code_puzz1"]);
    s.run("idle");
    s.run("tap pegs.hammer");
    EXPECT_TRUE(s.var()["hammer_taken"]);
}

TEST(Wendrel, PegTableLightsOnlyFreeNeighboursAndForgetsTheSelectionAfterAMove) {
    LevelSession s(kLevel);
    s.run("visit p11");
    // b1 on m1: both neighbours hold pegs, so nothing lights; a node then does nothing.
    s.run("tap pegs.b1");
    s.run("tap pegs.m5");
    EXPECT_EQ(s.find("pegs.b1")->stage_bounds().centre().x, s.find("pegs.m1")->stage_bounds().centre().x);
    // b2 on m2 lights m5 and m6; m7 (unlit) does nothing, m5 takes it at once.
    s.run("tap pegs.b2");
    s.run("tap pegs.m7");
    EXPECT_NE(s.find("pegs.b2")->stage_bounds().centre().x, s.find("pegs.m7")->stage_bounds().centre().x);
    s.run("tap pegs.m5");
    EXPECT_EQ(s.find("pegs.b2")->stage_bounds().centre(), s.find("pegs.m5")->stage_bounds().centre());
    // Nothing is selected now: m2, free and next to b2, does not take it.
    s.run("tap pegs.m2");
    EXPECT_EQ(s.find("pegs.b2")->stage_bounds().centre(), s.find("pegs.m5")->stage_bounds().centre());
}

TEST(Wendrel, CabinetOpensOnlyOnceBothHalvesOfItsCodeHaveBeenSeenInEitherOrder) {
    for (const char* first : {"p4", "p5"}) {
        LevelSession s(kLevel);
        s.run(std::string("visit ") + first);
        s.run("visit p6");
        for (auto [dial, n] : std::vector<std::pair<int, int>>{{1, 6}, {2, 2}, {3, 3}, {4, 4}})
            s.run("tap lock_cabinet.b" + std::to_string(dial) + " " + std::to_string(n));
        EXPECT_FALSE(s.var()["check3"]) << first;
        s.run(std::string("visit ") + (std::string(first) == "p4" ? "p5" : "p4"));
        EXPECT_TRUE(s.var()["check1"] && s.var()["check2"]) << first;
        s.run("visit p6");
        EXPECT_EQ(s.frame("lock_cabinet.b1"), 1) << "dials start again on their first face";
        for (auto [dial, n] : std::vector<std::pair<int, int>>{{1, 6}, {2, 2}, {3, 3}, {4, 4}})
            s.run("tap lock_cabinet.b" + std::to_string(dial) + " " + std::to_string(n));
        EXPECT_TRUE(s.var()["check3"]) << first;
    }
}

TEST(Wendrel, ItemViewsOpenOnlyOutsideEachOtherAndTheKeyStaysUntilTheDrawerTakesIt) {
    // Up to the press that opens book1's view, with key1 still in the bar.
    LevelSession s(kLevel, "# The drawer lock waits for key1's animation, and then takes key1.");
    s.run("tap invMc.mc.book1");
    ASSERT_EQ(s.label(), "p16");
    s.run("expect sound dropfail");
    s.run("idle");
    // key1 pressed in book1's view is dragged, not opened; dropped there it is refused.
    s.run("drag key1 anim_book");
    EXPECT_EQ(s.label(), "p16");
    s.run("expect sound dropfail");
    EXPECT_TRUE(s.in_bar("key1"));
    s.run("tap closebtn");
    s.run("expect shows invMc.mc.book1");
    EXPECT_TRUE(s.in_bar("key1"));
    // The drawer set before key1's animation has played stays shut.
    s.run("visit p13");
    s.run("tap lock_drawer.b1 8");
    s.run("tap lock_drawer.b2 4");
    s.run("tap lock_drawer.b3 2");
    EXPECT_FALSE(s.var()["check8"]);
}

TEST(Wendrel, IronClosedBeforeItsPieceIsTakenComesBackAndTheDoorWaitsForTheFullFrame) {
    LevelSession s(kLevel, "# The iron's view: the hammer gives the last piece; closing takes the iron.");
    // The door lock set to its code before the frame is full stays shut.
    s.run("visit p22");
    s.run("tap lock_door.b1 9");
    s.run("tap lock_door.b2 8");
    EXPECT_FALSE(s.var()["check13"]);

    s.run("visit p17");
    s.run("tap holder_iron.iron");
    s.run("tap invMc.mc.iron");
    ASSERT_EQ(s.label(), "p20");
    s.run("drag hammer door1");
    EXPECT_TRUE(s.var()["hammer_hitted"]);
    s.run("idle");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p17");
    s.run("expect shows invMc.mc.iron");
    s.run("tap invMc.mc.iron");
    ASSERT_EQ(s.label(), "p20");
    EXPECT_EQ(s.find("door1")->as_clip()->current_label(), "end");
    s.run("tap door1.piece6");
    s.run("tap closebtn");
    EXPECT_FALSE(s.in_bar("iron"));

    // A piece that misses the frame, and an item that is no piece, are refused.
    s.run("visit p21");
    s.run("drag piece1 back_btn");
    EXPECT_FALSE(s.var()["piece1_hitted"]);
    EXPECT_TRUE(s.in_bar("piece1"));
    for (int k = 1; k <= 5; ++k) s.run("drag piece" + std::to_string(k) + " door1");
    EXPECT_FALSE(s.var()["check12"]);
    s.run("drag piece6 door1");
    EXPECT_TRUE(s.var()["check12"]) << "set by the drop, before the frame's run";
    s.run("idle");
    s.run("visit p22");
    EXPECT_EQ(s.frame("lock_door.b1"), 1);
    s.run("tap lock_door.b1 9");
    s.run("tap lock_door.b2 8");
    EXPECT_TRUE(s.var()["check13"]);
}

}  // namespace
