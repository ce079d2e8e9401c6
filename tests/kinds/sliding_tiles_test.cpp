// Sliding tiles: a tile slides only into the free cell beside it, the board
// solves only after a move while its gate holds, the row-group board with its
// parking cell, the graph board that records a move on arrival, the front
// stage, and the layouts refused when the level loads.
#include <string>
#include <vector>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds `door1` (the board) and a tap reveal whose flag hit1 gates it; p3
// holds a coin for the front stage.
std::string level_with(const std::string& board, const std::string& drops = "[]") {
    return kindtest::hub_level(94, "Slides", "hit1, coin1_taken, coin1_hitted, key1_taken, solved1") +
           kindtest::closeup(2, board + R"(
      - name: reveal1
        kind: TapReveal
        at: [620, 60, 110, 110]
        look: {shape: rect, fill: 0x887766}
        frames: 6
        data: {spot: 1, run: {input_off: 2, input_on: 5, last: 6}, ending: {offer: coin1}}
        parts:
          - {name: hit1, on: [1, 1], at: [30, 30, 50, 50], look: {shape: ellipse, fill: 0x333333}}
          - {name: coin1, on: [6, 6], at: [30, 30, 50, 50], look: {art: fluent/coin}}
)") + kindtest::closeup(3) + "drops: " + drops + "\n";
}

std::string num(int v) { return std::to_string(v); }

// Cells 70 x 70 on an 80 px pitch with a 30 x 30 hitmc in the middle.
std::string cell(int r, int c, bool hitmc = true) {
    std::string s = "          - {name: m" + num(r) + num(c) + ", at: [" + num((c - 1) * 80) + ", " + num((r - 1) * 80) +
                    ", 70, 70], look: {shape: rect, fill: 0x222222}";
    if (hitmc) s += ", parts: [{name: hitmc, at: [20, 20, 30, 30], look: {shape: rect, fill: 0x444444}}]";
    return s + "}\n";
}
// Tile bK drawn 60 x 60 inside cell (r, c); `w` widens it over the next cell.
std::string tile(int k, int r, int c, int w = 60, const std::string& on = "") {
    return "          - {name: b" + num(k) + on + ", at: [" + num((c - 1) * 80 + 5) + ", " + num((r - 1) * 80 + 5) + ", " +
           num(w) + ", 60], look: {shape: rect, fill: 0xc08040, caption: \"" + num(k) + "\"}}\n";
}

// A plain grid: layout[r][c] is the tile on that cell, 0 for the free one.
std::string grid_board(const std::vector<std::vector<int>>& layout, const std::string& data) {
    std::string parts;
    for (std::size_t r = 0; r < layout.size(); ++r)
        for (std::size_t c = 0; c < layout[r].size(); ++c) parts += cell(r + 1, c + 1);
    for (std::size_t r = 0; r < layout.size(); ++r)
        for (std::size_t c = 0; c < layout[r].size(); ++c)
            if (layout[r][c] != 0) parts += tile(layout[r][c], r + 1, c + 1);
    return R"(
      - name: door1
        kind: SlidingTiles
        at: [100, 50, 400, 300]
        look: {shape: rect, fill: 0x303030}
        frames: 14
        data:
          board: grid
          solved: solved1
          run: {input_off: 2, input_on: 13, last: 14}
          ending: {offer: key1}
)" + data + "        parts:\n" + parts +
           "          - {name: key1, on: [14, 14], at: [300, 100, 50, 50], look: {art: fluent/key}}\n";
}

// 1 2 3 / 4 5 6 / 7 _ 8: one slide of b8 from order.
const std::vector<std::vector<int>> kNearly = {{1, 2, 3}, {4, 5, 6}, {7, 0, 8}};

// Tile bK drawn inside cell (r, c), as the art places a tile on its cell.
bool on(Host& h, int k, int r, int c) {
    auto t = h.find("door1.b" + num(k));
    auto m = h.find("door1.m" + num(r) + num(c));
    return t && m && t->x == m->x && t->y == m->y;  // positions are centres
}
// One slide with its check.
void slide(Host& h, int k, std::int64_t settle = 120) {
    h.tap("door1.b" + num(k));
    h.wait(settle);
}

}  // namespace

TEST(SlidingTiles, GridSlidesOnlyIntoTheFreeCellBeside) {
    Host h;
    ASSERT_EQ(h.load_text(level_with(grid_board(kNearly, ""))), "");
    h.start_play();
    h.tap("mv1");
    // b1 is boxed in; b4 stands diagonal to the free cell.
    slide(h, 1);
    slide(h, 4);
    EXPECT_TRUE(on(h, 1, 1, 1));
    EXPECT_TRUE(on(h, 4, 2, 1));
    // b5 slides down; a second tap within 101 ms is ignored, a later one slides it back.
    h.tap("door1.b5");
    h.wait(50);
    h.tap("door1.b5");
    h.wait(60);
    EXPECT_TRUE(on(h, 5, 3, 2));
    slide(h, 5);
    EXPECT_TRUE(on(h, 5, 2, 2));
    // b7 slides right (column + 1), then b8 is boxed in until it comes back.
    slide(h, 7);
    EXPECT_TRUE(on(h, 7, 3, 2));
    slide(h, 8);
    EXPECT_TRUE(on(h, 8, 3, 3));
    EXPECT_FALSE(h.var()["solved1"]);
}

TEST(SlidingTiles, GridSolvesAfterAMoveWhileTheGateHolds) {
    Host h;
    ASSERT_EQ(h.load_text(level_with(grid_board(kNearly, "          gate: [hit1]\n"))), "");
    h.start_play();
    h.tap("mv1");
    slide(h, 8);
    ASSERT_TRUE(on(h, 8, 3, 2));
    EXPECT_FALSE(h.var()["solved1"]);  // in order, but the gate is shut
    h.tap("reveal1.hit1");
    h.wait(400);
    ASSERT_TRUE(h.var()["hit1"]);
    EXPECT_FALSE(h.var()["solved1"]);  // a gate is never watched: one move away and back
    slide(h, 8);
    h.tap("door1.b8");
    h.wait(100);
    EXPECT_FALSE(h.var()["solved1"]);  // the check waits 101 ms
    h.wait(5);
    EXPECT_TRUE(h.var()["solved1"]);
    EXPECT_FALSE(h.game().input_on());
    h.wait(600);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_EQ(h.find("door1")->as_clip()->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.key1"));

    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(h.find("door1")->as_clip()->current_label(), "end");
    h.take("door1.key1");
    EXPECT_TRUE(h.var()["key1_taken"]);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_FALSE(h.shown("door1.key1"));
}

TEST(SlidingTiles, LeavingTheViewPutsTilesBackButAPendingCheckStillCounts) {
    Host h;
    ASSERT_EQ(h.load_text(level_with(grid_board(kNearly, ""))), "");
    h.start_play();
    h.tap("mv1");
    slide(h, 5);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_TRUE(on(h, 5, 2, 2));  // the board is built from the art again
    slide(h, 5);                  // and knows m32 is free again
    EXPECT_TRUE(on(h, 5, 3, 2));
    slide(h, 5);

    // The solving slide's check runs after the view was left.
    h.tap("door1.b8");
    h.tap("back_btn");
    h.wait(200);
    EXPECT_TRUE(h.var()["solved1"]);
    h.tap("mv1");
    EXPECT_EQ(h.find("door1")->as_clip()->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.key1"));
}

// Rows 1 and 2 of two cells and a parking cell m32 under m22; two tiles a group.
std::string rows_board(const std::string& layout_tiles) {
    return R"(
      - name: door1
        kind: SlidingTiles
        at: [100, 50, 400, 300]
        look: {shape: rect, fill: 0x303030}
        frames: 14
        data: {board: grid, values: rows, parking: [m32], group: 2, start_area: cell, move_ms: 300,
               solved: solved1, run: {input_off: 2, input_on: 13, last: 14}, ending: {offer: key1}}
        parts:
)" + cell(1, 1, false) + cell(1, 2, false) + cell(2, 1, false) + cell(2, 2, false) + cell(3, 2, false) + layout_tiles +
           "          - {name: key1, on: [14, 14], at: [300, 100, 50, 50], look: {art: fluent/key}}\n";
}

TEST(SlidingTiles, RowGroupsFillTheirRowsInAnyOrderWithTheParkingCellFree) {
    Host h;
    // Row 1: b2 b1 (a group swapped within its row); row 2: b3 and a free cell; b4 parked.
    ASSERT_EQ(h.load_text(level_with(rows_board(tile(2, 1, 1) + tile(1, 1, 2) + tile(3, 2, 1) + tile(4, 3, 2)))), "");
    h.start_play();
    h.tap("mv1");
    slide(h, 3, 320);  // b3 into m22: b4 still parked, so not solved
    EXPECT_TRUE(on(h, 3, 2, 2));
    EXPECT_FALSE(h.var()["solved1"]);
    slide(h, 4, 320);  // the parked tile has no free neighbour: m22 is taken
    EXPECT_TRUE(on(h, 4, 3, 2));
    slide(h, 3, 320);
    h.tap("door1.b4");  // up out of the parking cell
    h.wait(200);
    h.tap("door1.b3");  // ignored while the 0.3 s slide lasts
    h.wait(100);
    EXPECT_FALSE(h.var()["solved1"]);  // the check comes 301 ms after the tap
    h.wait(5);
    EXPECT_TRUE(on(h, 3, 2, 1));
    EXPECT_TRUE(on(h, 4, 2, 2));
    EXPECT_TRUE(h.var()["solved1"]);  // no gate: the arrangement alone solves it
}

// Four nodes: m1-m2, m2-m3, m3-m4, m4-m1 and m2-m4, behind a front stage for coin1.
std::string graph_board(const std::string& neighbours, const std::string& starts, const std::string& tiles) {
    return R"(
      - name: door1
        kind: SlidingTiles
        at: [100, 50, 400, 300]
        look: {shape: rect, fill: 0x303030}
        frames: 8
        data:
          board: graph
          neighbours: )" + neighbours + R"(
          start_nodes: )" + starts + R"(
          move_ms: 300
          gate: [hit1]
          solved: solved1
          front: {prefix: coin, size: 1}
          run: {last: 8}
          ending: {offer: key1}
        parts:
          - {name: coin1, on: [1, 1], at: [10, 10, 50, 50], look: {art: fluent/coin}}
)" + cell(1, 1, false) + cell(1, 3, false) + cell(3, 3, false) + cell(3, 1, false) + tiles +
           "          - {name: key1, on: [8, 8], at: [300, 100, 50, 50], look: {art: fluent/key}}\n";
}

// The graph's nodes m1..m4 are drawn as the cells at the four corners.
std::string as_nodes(std::string board) {
    for (auto [from, to] : {std::pair{"m11,", "m1,"}, {"m13,", "m2,"}, {"m33,", "m3,"}, {"m31,", "m4,"}}) {
        auto at = board.find(from);
        board.replace(at, std::string(from).size(), to);
    }
    for (auto at = board.find("name: m"); at != board.npos; at = board.find("name: m", at + 1))
        board.replace(board.find("}\n", at), 2, ", on: [2, 2]}\n");
    return board;
}
const std::string kGraphLinks = "[[2, 4], [1, 3, 4], [2, 4], [1, 3, 2]]";
// b1 on m2, b2 on m1, b3 on m3; m4 free.
const std::string kGraphTiles = tile(1, 1, 3, 60, ", on: [2, 2]") + tile(2, 1, 1, 60, ", on: [2, 2]") +
                                tile(3, 3, 3, 60, ", on: [2, 2]");

TEST(SlidingTiles, GraphBehindAFrontStageRecordsEachMoveOnArrival) {
    Host h;
    const std::string drops = "[{room: p2, set: coin, size: 1, target: door1}]";
    ASSERT_EQ(h.load_text(level_with(as_nodes(graph_board(kGraphLinks, "[2, 1, 3]", kGraphTiles)), drops)), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_EQ(h.find("door1")->as_clip()->current_frame(), 1);
    h.tap("reveal1.hit1");
    h.wait(400);
    h.take("reveal1.coin1");
    h.drag_onto("coin1", "door1");
    h.wait(50);
    ASSERT_EQ(h.find("door1")->as_clip()->current_frame(), 2);

    h.tap("door1.b2");  // m1: its first free neighbour is m4
    h.wait(200);
    h.tap("door1.b1");  // ignored while b2 slides
    h.wait(110);
    h.tap("door1.b1");  // b2 has arrived: m1 is free
    h.wait(310);
    h.tap("door1.b2");  // m4: m1 and m3 taken, m2 free
    h.wait(300);
    EXPECT_FALSE(h.var()["solved1"]);
    h.wait(5);
    EXPECT_TRUE(h.var()["solved1"]);
    EXPECT_TRUE(h.game().input_on());  // this run blocks no input
    h.wait(400);
    EXPECT_EQ(h.find("door1")->as_clip()->current_label(), "end");
    EXPECT_TRUE(h.shown("door1.key1"));
    // Re-entry passes the front stage and the board straight to the end.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(h.find("door1")->as_clip()->current_label(), "end");
}

// Rows of three cells over two rows, the parking cell m33 under m23; three
// tiles a group.
std::string rows_board_2x3(const std::string& layout_tiles) {
    std::string board = rows_board(layout_tiles);
    board.replace(board.find("parking: [m32], group: 2"), 24, "parking: [m33], group: 3");
    const std::string small = cell(1, 1, false) + cell(1, 2, false) + cell(2, 1, false) + cell(2, 2, false) +
                              cell(3, 2, false);
    board.replace(board.find(small), small.size(),
                  cell(1, 1, false) + cell(1, 2, false) + cell(1, 3, false) + cell(2, 1, false) + cell(2, 2, false) +
                      cell(2, 3, false) + cell(3, 3, false));
    return board;
}
// b1 b2 b4 / b5 b6 _ with b3 of row 1 parked on m33: b3 can only ever step to
// m23 and back, and m23 is in row 2.
const std::string kStrangerParked =
    tile(1, 1, 1) + tile(2, 1, 2) + tile(4, 1, 3) + tile(5, 2, 1) + tile(6, 2, 2) + tile(3, 3, 3);

TEST(SlidingTiles, ARowWallWithItsOwnGroupParkedLoads) {
    Host h;
    EXPECT_EQ(h.load_text(level_with(rows_board_2x3(tile(1, 1, 1) + tile(2, 1, 2) + tile(3, 1, 3) + tile(5, 2, 1) +
                                                    tile(6, 2, 2) + tile(4, 3, 3)))),
              "");
    // The same wall full with the parking cell free: b6 on m23 is the one trapped.
    EXPECT_EQ(h.load_text(level_with(rows_board_2x3(tile(1, 1, 1) + tile(2, 1, 2) + tile(3, 1, 3) + tile(4, 2, 1) +
                                                    tile(5, 2, 2) + tile(6, 2, 3)))),
              "");
    EXPECT_NE(h.load_text(level_with(rows_board_2x3(tile(1, 1, 1) + tile(2, 1, 2) + tile(4, 1, 3) + tile(5, 2, 1) +
                                                    tile(6, 2, 2) + tile(3, 2, 3)))),
              "");
}

TEST(SlidingTiles, RefusesLayoutsThatCannotStartOrFinish) {
    struct Case {
        const char* what;
        std::string board;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"two free cells", grid_board({{1, 2, 3}, {4, 5, 6}, {7, 0, 0}}, ""), "exactly one cell more than tiles"},
        {"a tile over two markers",
         [] {
             std::string b = grid_board(kNearly, "");
             b.replace(b.find("name: b7, at: [5, 165, 60"), 25, "name: b7, at: [5, 165, 140");
             return b;
         }(),
         "tile b7 meets 2 cells"},
        {"an odd start", grid_board({{2, 1, 3}, {4, 5, 6}, {7, 8, 0}}, ""), "sliding can never undo"},
        {"the tiles out of turn round a ring, behind a front stage",
         as_nodes(graph_board("[[2, 4], [1, 3], [2, 4], [1, 3]]", "[2, 1, 3]", kGraphTiles)), "can never be solved"},
        {"a tile of the wrong group parked beside a two-by-two wall",
         rows_board(tile(3, 1, 1) + tile(2, 1, 2) + tile(4, 2, 1) + tile(1, 3, 2)), "can never be solved"},
        {"a tile of the wrong group parked beside a two-by-three wall", rows_board_2x3(kStrangerParked),
         "the tile on the dead end m33"},
        {"a one-way link", as_nodes(graph_board("[[2, 4], [1, 3], [2, 4], [1, 3, 2]]", "[2, 1, 3]", kGraphTiles)),
         "m4 lists m2 but not the reverse"},
        {"a tile off its start node", as_nodes(graph_board(kGraphLinks, "[1, 2, 3]", kGraphTiles)),
         "tile b1 must be laid out over its start node m1"},
        {"rows that cannot hold their groups",
         rows_board(tile(1, 1, 1) + tile(2, 1, 2) + tile(3, 2, 1) + tile(4, 2, 2) + tile(5, 3, 2)),
         "1 tiles of value 3 but 0 cells"},
    };
    for (const auto& c : cases) {
        Host h;
        const std::string err = h.load_text(level_with(c.board));
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
