// The Orvenne level's chosen layouts: the peg board's start, read off the
// board as the game builds it, is searched to a solution, and the move list
// that the walkthrough panel gives (and the playthrough plays) solves it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <queue>
#include <regex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "level_session.h"
#include "platform/stage.h"

namespace {

constexpr int kPegs = 8;

struct Board {
    std::vector<std::pair<int, int>> cells;   // row, column
    std::vector<std::vector<int>> neighbours;  // by cell index
    std::array<int, kPegs> start{};            // cell of each peg
    std::array<int, kPegs> target{};
    int index(int r, int c) const {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == std::make_pair(r, c)) return static_cast<int>(i);
        return -1;
    }
};

struct Move {
    int peg;   // 1-based
    int from;  // cell index
    int to;
};

// The board as set-up sees it: the cells on the clip, and each peg on the
// cell whose hit area it draws over.
Board read_board(leveltest::LevelSession& s) {
    Board b;
    auto pegs = s.find("pegs");
    for (const auto& ch : pegs->children()) {
        std::smatch m;
        std::regex cell("m([0-9])([0-9])");
        if (std::regex_match(ch->name, m, cell)) b.cells.push_back({std::stoi(m[1]), std::stoi(m[2])});
    }
    b.neighbours.resize(b.cells.size());
    for (std::size_t i = 0; i < b.cells.size(); ++i) {
        auto [r, c] = b.cells[i];
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            int n = b.index(r + dr, c + dc);
            if (n >= 0) b.neighbours[i].push_back(n);
        }
    }
    for (int k = 1; k <= kPegs; ++k) {
        auto peg = pegs->child("b" + std::to_string(k));
        int on = -1, count = 0;
        for (std::size_t i = 0; i < b.cells.size(); ++i) {
            auto [r, c] = b.cells[i];
            auto hit = pegs->child("m" + std::to_string(r) + std::to_string(c))->child("hitmc");
            if (platform::pixel_overlap(*peg, *hit)) {
                on = static_cast<int>(i);
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "peg b" << k << " stands on " << count << " cells";
        b.start[k - 1] = on;
    }
    auto targets = leveltest::clip_data("02-orvenne", "p8", "pegs")["targets"].as<std::vector<int>>();
    EXPECT_EQ(targets.size(), static_cast<std::size_t>(kPegs));
    for (int k = 0; k < kPegs; ++k) b.target[k] = b.index(targets[k] / 10, targets[k] % 10);
    return b;
}

using State = std::array<int, kPegs>;

std::uint64_t key_of(const State& s) {
    std::uint64_t k = 0;
    for (int v : s) k = k * 16 + static_cast<std::uint64_t>(v);
    return k;
}

// Shortest solution by A* over single-step moves; the heuristic (each peg's
// distance to its cell over the board) never overestimates.
std::vector<Move> solve(const Board& b) {
    const int n = static_cast<int>(b.cells.size());
    std::vector<std::vector<int>> dist(n, std::vector<int>(n, 99));
    for (int a = 0; a < n; ++a) {
        std::queue<int> q;
        dist[a][a] = 0;
        q.push(a);
        while (!q.empty()) {
            int c = q.front();
            q.pop();
            for (int nb : b.neighbours[c])
                if (dist[a][nb] > dist[a][c] + 1) dist[a][nb] = dist[a][c] + 1, q.push(nb);
        }
    }
    auto h = [&](const State& s) {
        int sum = 0;
        for (int k = 0; k < kPegs; ++k) sum += dist[s[k]][b.target[k]];
        return sum;
    };
    struct Seen {
        int g;
        std::uint64_t prev;
        Move move;
    };
    std::unordered_map<std::uint64_t, Seen> seen;
    std::unordered_map<std::uint64_t, State> states;
    using Entry = std::tuple<int, int, std::uint64_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const std::uint64_t start = key_of(b.start), goal = key_of(b.target);
    seen[start] = {0, start, {0, 0, 0}};
    states[start] = b.start;
    open.push({h(b.start), 0, start});
    while (!open.empty()) {
        auto [f, g, k] = open.top();
        open.pop();
        if (g > seen[k].g) continue;
        if (k == goal) {
            std::vector<Move> path;
            for (std::uint64_t at = k; at != start; at = seen[at].prev) path.insert(path.begin(), seen[at].move);
            return path;
        }
        const State s = states[k];
        for (int p = 0; p < kPegs; ++p)
            for (int nb : b.neighbours[s[p]]) {
                bool free = true;
                for (int q = 0; q < kPegs; ++q) free = free && s[q] != nb;
                if (!free) continue;
                State t = s;
                t[p] = nb;
                std::uint64_t tk = key_of(t);
                auto it = seen.find(tk);
                if (it != seen.end() && it->second.g <= g + 1) continue;
                seen[tk] = {g + 1, k, {p + 1, s[p], nb}};
                states[tk] = t;
                open.push({g + 1 + h(t), g + 1, tk});
            }
    }
    return {};
}

// Plays moves on the model; false at the first move that is not a step of
// that peg onto a free neighbouring cell.
bool replay(const Board& b, const std::vector<Move>& moves, State& s) {
    s = b.start;
    for (const auto& m : moves) {
        const int p = m.peg - 1;
        if (p < 0 || p >= kPegs || m.to < 0) return false;
        const auto& nb = b.neighbours[s[p]];
        if (std::find(nb.begin(), nb.end(), m.to) == nb.end()) return false;
        for (int q = 0; q < kPegs; ++q)
            if (s[q] == m.to) return false;
        s[p] = m.to;
    }
    return true;
}

std::string cell_name(const Board& b, int i) {
    return std::to_string(b.cells[i].first) + std::to_string(b.cells[i].second);
}

}  // namespace

TEST(OrvenneLevel, PegBoardStartIsUnsolvedAndASearchSolvesIt) {
    leveltest::LevelSession s("02-orvenne");
    ASSERT_TRUE(s.run("visit p8"));
    Board b = read_board(s);
    ASSERT_EQ(b.cells.size(), 12u);
    EXPECT_NE(b.start, b.target);

    auto moves = solve(b);
    ASSERT_FALSE(moves.empty()) << "no solution from the chosen start";
    State end;
    ASSERT_TRUE(replay(b, moves, end));
    EXPECT_EQ(end, b.target);
    std::ostringstream list;
    for (const auto& m : moves) list << m.peg << "-" << cell_name(b, m.to) << " ";
    std::cout << "peg moves (" << moves.size() << "): " << list.str() << "\n";
    EXPECT_EQ(moves.size(), 24u);  // the shortest; the walkthrough's list has this length too
}

TEST(OrvenneLevel, WalkthroughPegMovesSolveTheBoard) {
    leveltest::LevelSession s("02-orvenne");
    ASSERT_TRUE(s.run("visit p8"));
    Board b = read_board(s);
    // The walkthrough lists the moves as peg-cell pairs ("2-22 1-12 ...").
    YAML::Node level = YAML::LoadFile(leveltest::level_file("02-orvenne"));
    std::vector<Move> moves;
    std::regex pair("\\b([1-8])-([1-4])([1-4])\\b");
    for (const auto& line : level["walkthrough"]) {
        std::string text = line.as<std::string>();
        for (std::sregex_iterator it(text.begin(), text.end(), pair), e; it != e; ++it)
            moves.push_back({std::stoi((*it)[1]), -1, b.index(std::stoi((*it)[2]), std::stoi((*it)[3]))});
    }
    ASSERT_EQ(moves.size(), 24u);
    State end;
    ASSERT_TRUE(replay(b, moves, end));
    EXPECT_EQ(end, b.target);
}

// The puzzle table stands outside its gate view: solved before the plan has
// been seen it stays shut, and leaving for the plan lays the tiles out again.
TEST(OrvenneLevel, PuzzleTableOpensOnlyAfterThePlanWasSeen) {
    leveltest::LevelSession s("02-orvenne");
    const char* swaps[][2] = {{"b3", "b1"}, {"b7", "b2"}, {"b5", "b3"}, {"b9", "b4"}, {"b8", "b6"}, {"b9", "b7"}};
    auto order_tiles = [&] {
        for (auto& sw : swaps) {
            s.run(std::string("tap tiles.") + sw[0]);
            s.run(std::string("tap tiles.") + sw[1]);
            s.run("wait 450");
        }
    };
    ASSERT_TRUE(s.run("visit p14"));
    order_tiles();
    for (int k = 1; k <= 9; ++k) {
        auto tile = s.find("tiles.b" + std::to_string(k));
        auto marker = s.find("tiles.m" + std::to_string(k));
        EXPECT_TRUE(tile->hit_test_object(*marker)) << "tile b" << k << " is not home";
    }
    EXPECT_FALSE(s.var()["code_puzz1"]);
    ASSERT_TRUE(s.run("visit p17"));
    EXPECT_TRUE(s.var()["check4"]);
    ASSERT_TRUE(s.run("visit p14"));
    EXPECT_FALSE(s.find("tiles.b1")->hit_test_object(*s.find("tiles.m1")));  // laid out afresh
    order_tiles();
    EXPECT_TRUE(s.var()["code_puzz1"]);
}
