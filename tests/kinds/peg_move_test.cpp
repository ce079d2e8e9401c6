// Peg moves: only lit free neighbours take a piece, the board solves only
// while its gate holds, grid and graph boards, and the start layout checked
// when the level loads.
#include <memory>
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds the board `pegs` and a tap reveal whose flag hit1 can gate it; p3 is elsewhere.
std::string peg_level(const std::string& board) {
    return kindtest::hub_level(93, "Pegs", "hit1, coin1_taken, piece3_taken, check5") +
           kindtest::closeup(2, board + R"(
      - name: reveal1
        kind: TapReveal
        at: [600, 60, 120, 120]
        look: {shape: rect, fill: 0x887766}
        frames: 6
        data: {spot: 1, run: {input_off: 2, input_on: 5, last: 6}, ending: {offer: coin1}}
        parts:
          - {name: hit1, on: [1, 1], at: [30, 30, 60, 60], look: {shape: ellipse, fill: 0x333333}}
          - {name: coin1, on: [6, 6], at: [35, 35, 50, 50], look: {art: fluent/coin}}
)") + kindtest::closeup(3, "", "    visited: check5\n") + "drops: []\n";
}

// A T of four cells: m11 m12 m13 in a row, m22 under m12.
std::string cell(const std::string& name, int x, int y) {
    return "          - {name: " + name + ", at: [" + std::to_string(x) + ", " + std::to_string(y) +
           ", 70, 70], look: {shape: rect, fill: 0x222222}, parts: [{name: hitmc, at: [15, 15, 40, 40], look: {shape: ellipse, fill: 0x444444}}]}\n";
}
std::string peg(const std::string& name, int x, int y, int size = 50) {
    return "          - {name: " + name + ", at: [" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(size) + ", " + std::to_string(size) + "], look: {shape: ellipse, fill: 0xc08040}}\n";
}
const std::string kCells = cell("m11", 40, 40) + cell("m12", 140, 40) + cell("m13", 240, 40) + cell("m22", 140, 140);

std::string grid_board(const std::string& data_extra, const std::string& pieces, const std::string& targets = "[13, 11]") {
    return R"(
      - name: pegs
        kind: PegMove
        at: [100, 50, 400, 280]
        look: {shape: rect, fill: 0x303030}
        frames: 14
        data:
          board: grid
          targets: )" + targets + R"(
          solved: check9
          run: {input_off: 2, input_on: 13, last: 14}
          ending: {offer: piece3}
)" + data_extra + R"(
        parts:
)" + kCells + pieces + "          - {name: piece3, on: [14, 14], at: [175, 200, 50, 50], look: {art: fluent/puzzle-piece}}\n";
}

const std::string kStartPieces = peg("b1", 50, 50) + peg("b2", 250, 50);

std::string grid_level(const std::string& extra = "          gate: [hit1]\n") {
    std::string lvl = peg_level(grid_board(extra, kStartPieces));
    // The solved flag is declared with the others.
    lvl.replace(lvl.find("check5]"), 7, "check5, check9]");
    return lvl;
}

platform::DisplayPtr at(Host& h, const std::string& name) { return h.find("pegs." + name); }
bool lit(Host& h, const std::string& cell_name) { return !at(h, cell_name)->filters.empty(); }
bool on(Host& h, const std::string& piece, const std::string& cell_name) {
    auto p = at(h, piece), c = at(h, cell_name);
    return p->x == c->x && p->y == c->y;
}
// One move: tap the piece, tap the cell, let the tween and the check pass.
void move(Host& h, const std::string& piece, const std::string& cell_name) {
    h.tap("pegs." + piece);
    h.tap("pegs." + cell_name);
    h.wait(320);
}

}  // namespace

TEST(PegMove, GridTakesPiecesOnlyToLitFreeNeighbours) {
    Host h;
    ASSERT_EQ(h.load_text(grid_level()), "");
    h.start_play();
    h.tap("mv1");
    ASSERT_TRUE(on(h, "b1", "m11"));

    h.tap("pegs.b1");
    EXPECT_TRUE(lit(h, "m12"));
    EXPECT_FALSE(lit(h, "m13"));
    EXPECT_FALSE(lit(h, "m22"));
    EXPECT_TRUE(at(h, "m12")->filters.front().inner);

    EXPECT_TRUE(lit(h, "b1")) << "the selected piece shows it is the one";
    EXPECT_FALSE(at(h, "b1")->filters.front().inner);

    h.tap("pegs.m22");  // free but not a neighbour
    h.tap("pegs.b2");   // selecting another piece moves the lights
    EXPECT_FALSE(lit(h, "m12") && lit(h, "m22"));
    EXPECT_TRUE(lit(h, "m12"));
    EXPECT_TRUE(lit(h, "b2"));
    EXPECT_FALSE(lit(h, "b1"));
    h.tap("pegs.b1");
    h.tap("pegs.m13");  // occupied: b2 takes the press as a selection
    h.wait(320);
    EXPECT_TRUE(on(h, "b1", "m11"));
    EXPECT_TRUE(on(h, "b2", "m13"));

    h.tap("pegs.b1");
    h.tap("pegs.m12");
    // During the tween presses are ignored: nothing lights, nothing moves.
    h.wait(100);
    h.tap("pegs.b1");
    EXPECT_FALSE(lit(h, "m11"));
    h.wait(220);
    EXPECT_TRUE(on(h, "b1", "m12"));
    EXPECT_FALSE(lit(h, "m12"));
    EXPECT_FALSE(lit(h, "m11"));  // lights out after the move
    EXPECT_FALSE(lit(h, "b1"));
    h.tap("pegs.b1");
    EXPECT_TRUE(lit(h, "m11"));
    EXPECT_FALSE(lit(h, "m13"));
    EXPECT_TRUE(lit(h, "m22"));
}

TEST(PegMove, GridSolvesOnlyWhileItsGateHolds) {
    Host h;
    ASSERT_EQ(h.load_text(grid_level()), "");
    h.start_play();
    h.tap("mv1");
    move(h, "b1", "m12");
    move(h, "b1", "m22");
    move(h, "b2", "m12");
    move(h, "b2", "m11");
    move(h, "b1", "m12");
    move(h, "b1", "m13");
    ASSERT_TRUE(on(h, "b1", "m13"));
    ASSERT_TRUE(on(h, "b2", "m11"));
    EXPECT_FALSE(h.var()["check9"]);  // every piece home, but the gate is shut
    h.wait(1000);
    EXPECT_FALSE(h.var()["check9"]);  // and a gate is never watched

    h.tap("reveal1.hit1");
    h.wait(400);
    ASSERT_TRUE(h.var()["hit1"]);
    EXPECT_FALSE(h.var()["check9"]);
    move(h, "b1", "m12");
    EXPECT_FALSE(h.var()["check9"]);
    h.tap("pegs.b1");
    h.tap("pegs.m13");
    h.wait(290);
    EXPECT_FALSE(h.var()["check9"]);  // the check comes 301 ms after the tap
    h.wait(30);
    EXPECT_TRUE(h.var()["check9"]);
    EXPECT_FALSE(h.game().input_on());
    h.wait(600);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_EQ(h.find("pegs")->as_clip()->current_label(), "end");
    EXPECT_TRUE(h.shown("pegs.piece3"));

    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(h.find("pegs")->as_clip()->current_label(), "end");
    h.take("pegs.piece3");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(h.find("pegs")->as_clip()->current_label(), "end");
    EXPECT_FALSE(h.shown("pegs.piece3"));
}

TEST(PegMove, AMoveTakesThePieceTheBoardNowHoldsByThatName) {
    Host h;
    ASSERT_EQ(h.load_text(grid_level("")), "");
    h.start_play();
    h.tap("mv1");
    move(h, "b1", "m12");
    auto old_b1 = at(h, "b1");
    // A second b1 put in front of the first in the board's list: name look-ups
    // find it from now on, while the first one still takes the tap.
    auto new_b1 = std::make_shared<platform::DisplayObject>("b1");
    h.find("pegs")->add_child_at(new_b1, 0);
    h.tap_at(old_b1->stage_bounds().centre());
    ASSERT_TRUE(lit(h, "m22"));
    h.tap("pegs.m22");
    h.wait(320);
    EXPECT_EQ(new_b1->x, at(h, "m22")->x);
    EXPECT_EQ(new_b1->y, at(h, "m22")->y);
    EXPECT_EQ(old_b1->x, at(h, "m12")->x);
}

TEST(PegMove, ReentryBeforeTheSolvePutsThePiecesBack) {
    Host h;
    ASSERT_EQ(h.load_text(grid_level("")), "");
    h.start_play();
    h.tap("mv1");
    move(h, "b1", "m12");
    move(h, "b1", "m22");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_TRUE(on(h, "b1", "m11"));
    h.tap("pegs.b1");
    EXPECT_TRUE(lit(h, "m12"));  // m12 is free again in the new board
}

TEST(PegMove, RefusesAStartWithoutOnePiecePerOccupiedCell) {
    struct Case {
        const char* what;
        std::string pieces;
        std::string targets;
        const char* expect;
    };
    const Case cases[] = {
        {"piece on two cells", peg("b1", 60, 30, 110) + peg("b2", 250, 50), "[13, 11]", "meets 2 cells"},
        {"piece on no cell", peg("b1", 40, 200) + peg("b2", 250, 50), "[13, 11]", "meets 0 cells"},
        {"two pieces on one cell", peg("b1", 50, 50) + peg("b2", 60, 60), "[13, 11]", "met by 2 pieces"},
        {"already solved", kStartPieces, "[11, 13]", "must start unsolved"},
        {"target off the board", kStartPieces, "[13, 21]", "no cell m21"},
        {"one target for two", kStartPieces, "[13, 13]", "two pieces belong on cell m13"},
        // The T's foot taken too: the one free cell is the crossing, so a
        // piece can only step out and back.
        {"no room to pass", kStartPieces + peg("b3", 150, 150), "[13, 11, 22]", "can never all be moved"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string lvl = peg_level(grid_board("", c.pieces, c.targets));
        lvl.replace(lvl.find("check5]"), 7, "check5, check9]");
        std::string err = h.load_text(lvl);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}

namespace {

// Three nodes in a triangle: m1 (value 2), m2 (value 1), m3 (value 0, free).
std::string graph_level(const std::string& extra) {
    std::string nodes =
        "          - {name: m1, at: [40, 40, 70, 70], look: {shape: ellipse, fill: 0x222222}}\n"
        "          - {name: m2, at: [240, 40, 70, 70], look: {shape: ellipse, fill: 0x222222}}\n"
        "          - {name: m3, at: [140, 170, 70, 70], look: {shape: ellipse, fill: 0x222222}}\n";
    std::string board = R"(
      - name: pegs
        kind: PegMove
        at: [100, 50, 400, 280]
        look: {shape: rect, fill: 0x303030}
        frames: 14
        data:
          board: graph
          piece_values: [2, 1]
          node_values: [1, 2, 0]
          neighbours: [[2, 3], [1, 3], [1, 2]]
          glow: {blur: 5, strength: 3, side: outer}
          solved: check9
          run: {input_off: 2, input_on: 13, last: 14}
          ending: {offer: piece3}
)" + extra + R"(
        parts:
)" + nodes + peg("b1", 50, 50) + peg("b2", 250, 50) +
                        "          - {name: piece3, on: [14, 14], at: [300, 200, 50, 50], look: {art: fluent/puzzle-piece}}\n";
    std::string lvl = peg_level(board);
    lvl.replace(lvl.find("check5]"), 7, "check5, check9]");
    return lvl;
}

}  // namespace

TEST(PegMove, GraphNodesTakeInputOnlyWhileLit) {
    Host h;
    ASSERT_EQ(h.load_text(graph_level("          start: bounds\n          nodes_take_input: lit\n")), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_FALSE(at(h, "m3")->mouse_enabled);
    h.tap("pegs.b1");
    EXPECT_TRUE(lit(h, "m3"));
    EXPECT_FALSE(at(h, "m3")->filters.front().inner);
    EXPECT_TRUE(at(h, "m3")->mouse_enabled);
    EXPECT_FALSE(at(h, "m2")->mouse_enabled);  // taken: not lit
    h.tap("pegs.m3");
    EXPECT_FALSE(lit(h, "m3"));  // the graph puts its lights out at the tap
    EXPECT_FALSE(at(h, "m3")->mouse_enabled);
    h.wait(320);
    EXPECT_TRUE(on(h, "b1", "m3"));
    move(h, "b2", "m1");
    EXPECT_FALSE(h.var()["check9"]);
    move(h, "b1", "m2");  // each piece on a node of its own value
    EXPECT_TRUE(h.var()["check9"]);
    h.wait(600);
    EXPECT_TRUE(h.shown("pegs.piece3"));
}

TEST(PegMove, GraphInstantMoveChecksInTheSamePress) {
    Host h;
    ASSERT_EQ(h.load_text(graph_level("          start: list\n          start_nodes: [1, 2]\n          move: instant\n")), "");
    h.start_play();
    h.tap("mv1");
    h.tap("pegs.b1");
    h.tap("pegs.m3");
    EXPECT_TRUE(on(h, "b1", "m3"));  // no tween
    h.tap("pegs.b2");
    h.tap("pegs.m1");
    h.tap("pegs.b1");
    h.tap("pegs.m2");
    EXPECT_TRUE(h.var()["check9"]);
}

TEST(PegMove, GraphRefusesABoardThatCannotStartOrFinish) {
    struct Case {
        const char* what;
        std::string extra;
        std::string from;
        std::string to;
        const char* expect;
    };
    const Case cases[] = {
        {"start list with a value-0 node", "          start: list\n          start_nodes: [1, 3]\n", "", "",
         "m2 has a value but no piece"},
        {"piece not over its start node", "          start: list\n          start_nodes: [2, 1]\n", "", "",
         "must be laid out over its start node"},
        {"too few nodes of a value", "", "piece_values: [2, 1]", "piece_values: [2, 2]", "2 pieces of value 2"},
        {"neighbour off the graph", "", "[[2, 3], [1, 3], [1, 2]]", "[[2, 4], [1, 3], [1, 2]]", "another node 1..3"},
        {"two pieces to swap on a path", "", "[[2, 3], [1, 3], [1, 2]]", "[[3], [3], [1, 2]]", "can never all be moved"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string lvl = graph_level(c.extra);
        if (!c.from.empty()) lvl.replace(lvl.find(c.from), c.from.size(), c.to);
        std::string err = h.load_text(lvl);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}

namespace {

// The triangle as two boards of one piece each, each with its mark.
std::string two_board_level(const std::string& boards) {
    std::string lvl = graph_level("          start: list\n          start_nodes: [1, 2]\n          move: instant\n" + boards);
    const std::string reward = "          - {name: piece3";
    lvl.replace(lvl.find(reward), 0,
                "          - {name: done1, on: [1, 13], at: [0, 0, 40, 20], input: false, look: {caption: \"Done\"}}\n"
                "          - {name: done2, on: [1, 13], at: [60, 0, 40, 20], input: false, look: {caption: \"Done\"}}\n");
    return lvl;
}

}  // namespace

TEST(PegMove, EachBoardShowsItsMarkWhileItsPiecesAreHome) {
    Host h;
    ASSERT_EQ(h.load_text(two_board_level("          boards: [{pieces: [1], mark: done1}, {pieces: [2], mark: done2}]\n")), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_FALSE(h.shown("pegs.done1"));
    EXPECT_FALSE(h.shown("pegs.done2"));
    h.tap("pegs.b1");
    h.tap("pegs.m3");
    h.tap("pegs.b2");
    h.tap("pegs.m1");  // b2 home: its board is done, b1's not yet
    EXPECT_FALSE(h.shown("pegs.done1"));
    EXPECT_TRUE(h.shown("pegs.done2"));
    h.tap("pegs.b2");
    h.tap("pegs.m2");  // and away again
    EXPECT_FALSE(h.shown("pegs.done2"));
    h.tap("pegs.b1");
    h.tap("pegs.m1");
    h.tap("pegs.b2");
    h.tap("pegs.m3");
    h.tap("pegs.b1");
    h.tap("pegs.m2");
    h.tap("pegs.b2");
    h.tap("pegs.m1");
    EXPECT_TRUE(h.var()["check9"]);
}

TEST(PegMove, RefusesBoardsThatDoNotSplitItsPieces) {
    const std::pair<const char*, const char*> cases[] = {
        {"          boards: [{pieces: [1, 3], mark: done1}]\n", "pieces are 1..2"},
        {"          boards: [{pieces: [1], mark: done1}, {pieces: [1, 2], mark: done2}]\n", "b1 is on one board only"},
        {"          boards: [{pieces: [1], mark: nowhere}]\n", "nowhere"},
        {"          boards: [{pieces: [], mark: done1}]\n", "a board has pieces"},
    };
    for (const auto& [boards, expect] : cases) {
        Host h;
        std::string err = h.load_text(two_board_level(boards));
        EXPECT_NE(err.find(expect), std::string::npos) << boards << ": " << err;
    }
}
