// The Sarnaby level's chosen layouts: the tile puzzle's start, read off the
// board as the game builds it, is searched to a shortest order, and the slide
// list that the walkthrough panel gives (and the playthrough plays) orders it.
// The tile puzzle stands outside its gate view, the torn card.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

constexpr int kRows = 3, kCols = 5, kCells = kRows * kCols;

// board[cell] is the tile on it (0: the free cell); cells in row order.
using Board = std::array<int, kCells>;

// The board as set-up sees it: each cell holds the tile whose bounds meet its hitmc.
Board read_board(leveltest::LevelSession& s) {
    Board b{};
    auto tiles = s.find("tiles");
    for (int cell = 0; cell < kCells; ++cell) {
        auto m = tiles->child("m" + std::to_string(cell / kCols + 1) + std::to_string(cell % kCols + 1));
        EXPECT_TRUE(m) << "no cell " << cell;
        if (!m) continue;
        int count = 0;
        for (int k = 1; k < kCells; ++k)
            if (tiles->child("b" + std::to_string(k))->hit_test_object(*m->child("hitmc"))) {
                b[cell] = k;
                ++count;
            }
        EXPECT_LE(count, 1) << "cell " << cell << " is met by " << count << " tiles";
    }
    return b;
}

std::vector<int> neighbours(int cell) {
    std::vector<int> out;
    const int r = cell / kCols, c = cell % kCols;
    if (r > 0) out.push_back(cell - kCols);
    if (r < kRows - 1) out.push_back(cell + kCols);
    if (c > 0) out.push_back(cell - 1);
    if (c < kCols - 1) out.push_back(cell + 1);
    return out;
}

bool ordered(const Board& b) {
    for (int cell = 0; cell < kCells - 1; ++cell)
        if (b[cell] != cell + 1) return false;
    return true;
}

// Sum of each tile's row and column distance from its cell: never more than
// the slides still needed.
int distance(const Board& b) {
    int sum = 0;
    for (int cell = 0; cell < kCells; ++cell)
        if (b[cell] != 0) {
            const int home = b[cell] - 1;
            sum += std::abs(cell / kCols - home / kCols) + std::abs(cell % kCols - home % kCols);
        }
    return sum;
}

// Iterative deepening A*: the shortest list of tiles to tap.
bool deepen(Board& b, int free_cell, int g, int bound, int came_from, std::vector<int>& path, int& next_bound) {
    const int f = g + distance(b);
    if (f > bound) {
        next_bound = std::min(next_bound, f);
        return false;
    }
    if (ordered(b)) return true;
    for (int n : neighbours(free_cell)) {
        if (n == came_from) continue;
        const int tile = b[n];
        std::swap(b[free_cell], b[n]);
        path.push_back(tile);
        if (deepen(b, n, g + 1, bound, free_cell, path, next_bound)) return true;
        path.pop_back();
        std::swap(b[free_cell], b[n]);
    }
    return false;
}

std::vector<int> solve(Board b) {
    int free_cell = 0;
    for (int cell = 0; cell < kCells; ++cell)
        if (b[cell] == 0) free_cell = cell;
    for (int bound = distance(b); bound < 80;) {
        std::vector<int> path;
        int next = 1000;
        if (deepen(b, free_cell, 0, bound, -1, path, next)) return path;
        bound = next;
    }
    return {};
}

// Taps the tiles on the model as the puzzle does; false at a tile that cannot slide.
bool replay(Board& b, const std::vector<int>& taps) {
    for (int tile : taps) {
        int at = -1;
        for (int cell = 0; cell < kCells; ++cell)
            if (b[cell] == tile) at = cell;
        if (at < 0) return false;
        bool moved = false;
        for (int n : neighbours(at))
            if (b[n] == 0) {
                std::swap(b[n], b[at]);
                moved = true;
                break;
            }
        if (!moved) return false;
    }
    return true;
}

// The walkthrough's slide list: the numbers after "(tiles to tap):", on to the colon.
std::vector<int> walkthrough_slides() {
    YAML::Node level = YAML::LoadFile(leveltest::level_file("08-sarnaby"));
    std::string text;
    for (const auto& line : level["walkthrough"]) text += line.as<std::string>() + " ";
    const auto from = text.find("(tiles to tap):");
    EXPECT_NE(from, std::string::npos);
    const auto to = text.find(':', from + 15);
    std::istringstream in(text.substr(from + 15, to - from - 15));
    std::vector<int> out;
    for (int t; in >> t;) out.push_back(t);
    return out;
}

void tap_all(leveltest::LevelSession& s, const std::vector<int>& taps) {
    for (int t : taps) {
        s.run("tap tiles.b" + std::to_string(t));
        s.run("wait 120");
    }
}

}  // namespace

TEST(SarnabyLevel, TileStartIsUnorderedAndTheWalkthroughSlidesAreAShortestOrder) {
    leveltest::LevelSession s("08-sarnaby");
    ASSERT_TRUE(s.run("visit p21"));
    const Board start = read_board(s);
    EXPECT_FALSE(ordered(start));

    auto shortest = solve(start);
    ASSERT_FALSE(shortest.empty()) << "no order reachable from the chosen start";
    std::ostringstream list;
    for (int t : shortest) list << t << " ";
    std::cout << "tile slides (" << shortest.size() << "): " << list.str() << "\n";
    EXPECT_EQ(shortest.size(), 22u);

    auto listed = walkthrough_slides();
    EXPECT_EQ(listed.size(), shortest.size());
    Board b = start;
    ASSERT_TRUE(replay(b, listed));
    EXPECT_TRUE(ordered(b));
}

// Ordered before the card was seen, the tiles stay shut; opening the card from
// the puzzle lays them out again, and only then does ordering them open it.
TEST(SarnabyLevel, TilePuzzleOpensOnlyAfterTheCardWasSeen) {
    leveltest::LevelSession s("08-sarnaby", "# The card opens over the puzzle and closes back to it, tiles laid out anew.");
    ASSERT_EQ(s.label(), "p21");
    ASSERT_FALSE(s.var()["check10"]);
    const Board start = read_board(s);
    const auto slides = walkthrough_slides();
    tap_all(s, slides);
    EXPECT_TRUE(ordered(read_board(s)));
    EXPECT_FALSE(s.var()["code_puzz1"]);

    ASSERT_TRUE(s.run("tap invMc.mc.clue1"));
    ASSERT_EQ(s.label(), "p20");
    EXPECT_TRUE(s.var()["check10"]);
    ASSERT_TRUE(s.run("tap closebtn"));
    ASSERT_EQ(s.label(), "p21");
    EXPECT_EQ(read_board(s), start);
    EXPECT_FALSE(s.var()["code_puzz1"]);
    tap_all(s, slides);
    EXPECT_TRUE(s.var()["code_puzz1"]);
}
