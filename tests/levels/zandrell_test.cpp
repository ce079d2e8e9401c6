// The Zandrell level's chosen layouts, read from the level file and searched:
// the ring panel opens in ten presses and no fewer, by exactly the list the
// walkthrough gives; the tile box's drawn start can be slid home, in 14 slides
// at the fewest; the peg board's drawn start can be finished, in the 30 moves
// the level file states. The ring panel left during its opening run shows
// its end with the key on the next visit; play again starts the house anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

const std::string kDir = "29-zandrell";

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

Rect rect_of(const YAML::Node& at) { return {at[0].as<int>(), at[1].as<int>(), at[2].as<int>(), at[3].as<int>()}; }

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Each part's rectangle by name; a cell's marker (its hitmc) as "<cell>.hitmc".
std::map<std::string, Rect> part_rects(const std::string& room, const std::string& clip) {
    std::map<std::string, Rect> out;
    for (const auto& p : leveltest::clip_parts(kDir, room, clip)) {
        const auto name = p["name"].as<std::string>();
        const Rect r = rect_of(p["at"]);
        out[name] = r;
        for (const auto& c : p["parts"])
            if (c["name"].as<std::string>() == "hitmc") {
                Rect m = rect_of(c["at"]);
                out[name + ".hitmc"] = {r.x + m.x, r.y + m.y, m.w, m.h};
            }
    }
    return out;
}

// The cell ("m<row><col>") each piece b1..bN is drawn over, as the set-up reads it.
std::map<int, int> drawn_start(const std::string& room, const std::string& clip, int pieces) {
    const auto rects = part_rects(room, clip);
    std::map<int, int> out;
    for (int k = 1; k <= pieces; ++k) {
        const Rect piece = rects.at("b" + std::to_string(k));
        for (const auto& [name, r] : rects) {
            if (name.size() != 9 || name[0] != 'm' || name.substr(3) != ".hitmc") continue;
            if (overlap(piece, r)) {
                EXPECT_EQ(out.count(k), 0u) << "b" << k << " meets two cells";
                out[k] = std::stoi(name.substr(1, 2));
            }
        }
        EXPECT_EQ(out.count(k), 1u) << "b" << k << " meets no cell";
    }
    return out;
}

// Breadth-first over layouts: the fewest steps from `start` to `goal`.
template <class State, class Next>
int fewest_steps(const State& start, const State& goal, Next next) {
    std::map<State, int> seen{{start, 0}};
    std::queue<State> q;
    q.push(start);
    while (!q.empty()) {
        State s = q.front();
        q.pop();
        if (s == goal) return seen[s];
        for (const State& n : next(s))
            if (seen.emplace(n, seen[s] + 1).second) q.push(n);
    }
    return -1;
}

TEST(ZandrellLevel, RingPanelOpensInTenPressesAndNoFewerByTheWalkthroughsList) {
    YAML::Node d = leveltest::clip_data(kDir, "p20", "door1");
    std::vector<std::vector<int>> cycles;
    for (const auto& c : d["cycles"]) cycles.push_back(c.as<std::vector<int>>());
    const auto start = d["start"].as<std::vector<int>>();
    const auto values = d["values"].as<std::vector<int>>();
    ASSERT_EQ(start.size(), 10u);

    auto turn = [&](const std::vector<int>& pos, int b) {  // pos[k-1]: what slot k holds
        std::vector<int> n = pos;
        const auto& c = cycles[b];
        for (std::size_t i = 0; i < c.size(); ++i) n[c[(i + 1) % c.size()] - 1] = pos[c[i] - 1];
        return n;
    };
    // Pieces of one value are alike, so the search runs over the values the slots hold.
    std::vector<int> start_values, goal = values;
    for (int p : start) start_values.push_back(values[p - 1]);
    ASSERT_NE(start_values, goal);
    auto next = [&](const std::vector<int>& s) {
        std::vector<std::vector<int>> out;
        for (int b = 0; b < static_cast<int>(cycles.size()); ++b) out.push_back(turn(s, b));
        return out;
    };
    EXPECT_EQ(fewest_steps(start_values, goal, next), 10);

    // The walkthrough's presses, and only they among all ten-press lists, solve it.
    const std::vector<int> told = {2, 3, 2, 3, 2, 1, 2, 3, 2, 2};
    int solutions = 0;
    std::vector<int> told_result;
    for (int code = 0; code < 59049; ++code) {  // 3^10 press lists
        std::vector<int> s = start_values, presses;
        for (int i = 0, c = code; i < 10; ++i, c /= 3) presses.push_back(c % 3 + 1);
        for (int b : presses) s = turn(s, b - 1);
        if (s == goal) {
            ++solutions;
            EXPECT_EQ(presses, told);
        }
    }
    EXPECT_EQ(solutions, 1);

    // One press of b1 from the start, and four presses of any button bring it back.
    std::vector<int> once = turn(start, 0);
    EXPECT_EQ(once, (std::vector<int>{1, 9, 6, 4, 8, 2, 7, 5, 3, 10}));
    for (int b = 0; b < 3; ++b) {
        std::vector<int> s = start;
        for (int i = 0; i < 4; ++i) s = turn(s, b);
        EXPECT_EQ(s, start) << "b" << b + 1;
    }
}

TEST(ZandrellLevel, TileBoxDrawnStartSlidesHomeInFourteen) {
    const auto cells = drawn_start("p7", "tiles", 8);
    ASSERT_EQ(cells.size(), 8u);
    std::array<int, 9> start{};  // index 3 * (row - 1) + col - 1: the tile there, 0 free
    for (const auto& [tile, cell] : cells) start[3 * (cell / 10 - 1) + cell % 10 - 1] = tile;
    const std::array<int, 9> goal = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    auto next = [](const std::array<int, 9>& s) {
        std::vector<std::array<int, 9>> out;
        const int gap = static_cast<int>(std::find(s.begin(), s.end(), 0) - s.begin());
        const int r = gap / 3, c = gap % 3;
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (r + dr < 0 || r + dr > 2 || c + dc < 0 || c + dc > 2) continue;
            auto n = s;
            std::swap(n[gap], n[3 * (r + dr) + c + dc]);
            out.push_back(n);
        }
        return out;
    };
    EXPECT_EQ(fewest_steps(start, goal, next), 14);
}

TEST(ZandrellLevel, PegBoardDrawnStartFinishesInThirtyMoves) {
    const auto cells = drawn_start("p13", "pegs", 10);
    ASSERT_EQ(cells.size(), 10u);
    const auto targets = leveltest::clip_data(kDir, "p13", "pegs")["targets"].as<std::vector<int>>();
    const std::set<int> board = [&] {
        std::set<int> b;
        for (const auto& [name, r] : part_rects("p13", "pegs"))
            if (name.size() == 3 && name[0] == 'm') b.insert(std::stoi(name.substr(1)));
        return b;
    }();
    ASSERT_EQ(board.size(), 16u);

    using Pegs = std::array<int, 10>;  // the cell of b1..b10
    Pegs start{}, goal{};
    for (int k = 0; k < 10; ++k) {
        start[k] = cells.at(k + 1);
        goal[k] = targets[k];
    }
    // Steps between cells of the board, for an estimate that never overshoots.
    std::map<std::pair<int, int>, int> dist;
    auto neighbours = [&](int cell) {
        std::vector<int> out;
        for (int d : {-10, 10, -1, 1})
            if (board.count(cell + d)) out.push_back(cell + d);
        return out;
    };
    for (int from : board) {
        std::map<int, int> seen{{from, 0}};
        std::queue<int> q;
        q.push(from);
        while (!q.empty()) {
            int c = q.front();
            q.pop();
            dist[{from, c}] = seen[c];
            for (int n : neighbours(c))
                if (seen.emplace(n, seen[c] + 1).second) q.push(n);
        }
    }
    auto estimate = [&](const Pegs& p) {
        int h = 0;
        for (int k = 0; k < 10; ++k) h += dist.at({p[k], goal[k]});
        return h;
    };
    // A* with one peg stepping one cell per move: the first time the goal
    // leaves the queue its count is the fewest moves.
    std::map<Pegs, int> best{{start, 0}};
    using Entry = std::pair<int, Pegs>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    open.push({estimate(start), start});
    int fewest = -1;
    while (!open.empty()) {
        auto [f, p] = open.top();
        open.pop();
        const int g = best[p];
        if (f > g + estimate(p)) continue;
        if (p == goal) {
            fewest = g;
            break;
        }
        const std::set<int> taken(p.begin(), p.end());
        for (int k = 0; k < 10; ++k)
            for (int n : neighbours(p[k])) {
                if (taken.count(n)) continue;
                Pegs q = p;
                q[k] = n;
                auto it = best.find(q);
                if (it != best.end() && it->second <= g + 1) continue;
                best[q] = g + 1;
                open.push({g + 1 + estimate(q), q});
            }
    }
    EXPECT_EQ(fewest, 30);
}

TEST(ZandrellLevel, RingPanelLeftDuringItsRunShowsTheKeyOnReturn) {
    leveltest::LevelSession s(kDir, "expect flag code_puzz2");
    ASSERT_TRUE(s.var()["code_puzz2"]);
    ASSERT_LT(s.frame("door1"), 10);  // still opening
    ASSERT_TRUE(s.run("visit p1"));
    ASSERT_TRUE(s.run("visit p20"));
    EXPECT_EQ(s.frame("door1"), 10);
    EXPECT_TRUE(s.run("expect shows door1.key1"));
}

TEST(ZandrellLevel, PlayAgainBringsBackTheRevealsAndThePig) {
    leveltest::LevelSession s(kDir, "tap continueBtn");
    leveltest::expect_fresh_game_after_play_again(s);
    EXPECT_TRUE(s.run("visit p10"));
    EXPECT_TRUE(s.run("expect shows reveal1.hit1"));
    EXPECT_TRUE(s.run("visit p18"));
    EXPECT_TRUE(s.run("expect shows holder_pig.pig"));
    EXPECT_TRUE(s.run("expect shows pig_spot"));
}

}  // namespace
