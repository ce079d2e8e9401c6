// The Yorbeck level's chosen layouts: the token board's start, as the level
// file gives it and as the game lays it out, is searched to its fewest slides,
// and the order the walkthrough panel gives (and the playthrough plays)
// brings every token home. Also the book view's close before its coin is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

constexpr int kNodes = 11, kTokens = 10;

// at[n] is the token on node n (0: free), nodes 1..11.
using Board = std::vector<int>;

struct TokenData {
    std::vector<std::vector<int>> neighbours;  // [node] -> nodes, in search order
    Board start;
};

TokenData token_data() {
    YAML::Node d = leveltest::clip_data("11-yorbeck", "p20", "door1");
    TokenData t;
    t.neighbours.assign(kNodes + 1, {});
    for (int n = 1; n <= kNodes; ++n) t.neighbours[n] = d["neighbours"][n - 1].as<std::vector<int>>();
    t.start.assign(kNodes + 1, 0);
    auto nodes = d["start_nodes"].as<std::vector<int>>();
    EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kTokens));
    for (int k = 1; k <= kTokens && k <= static_cast<int>(nodes.size()); ++k) t.start[nodes[k - 1]] = k;
    return t;
}

Board home() {
    Board b(kNodes + 1, 0);
    for (int k = 1; k <= kTokens; ++k) b[k] = k;
    return b;
}

// A tap as the board plays it: the token slides to the first free node in its
// node's list; false when it has none.
bool tap(const TokenData& t, Board& b, int token) {
    auto at = std::find(b.begin() + 1, b.end(), token);
    if (at == b.end()) return false;
    const int from = static_cast<int>(at - b.begin());
    for (int n : t.neighbours[from])
        if (b[n] == 0) {
            std::swap(b[n], b[from]);
            return true;
        }
    return false;
}

// Links between every two nodes, by breadth-first search on the graph.
std::vector<std::vector<int>> node_distances(const TokenData& t) {
    std::vector<std::vector<int>> d(kNodes + 1, std::vector<int>(kNodes + 1, -1));
    for (int a = 1; a <= kNodes; ++a) {
        std::queue<int> open;
        d[a][a] = 0;
        open.push(a);
        while (!open.empty()) {
            int n = open.front();
            open.pop();
            for (int m : t.neighbours[n])
                if (d[a][m] < 0) d[a][m] = d[a][n] + 1, open.push(m);
        }
    }
    return d;
}

// Each tap moves one token one link, so the tokens' summed distances from
// home never exceed the taps still needed.
int distance_home(const Board& b, const std::vector<std::vector<int>>& d) {
    int sum = 0;
    for (int n = 1; n <= kNodes; ++n)
        if (b[n] != 0) sum += d[n][b[n]];
    return sum;
}

bool deepen(const TokenData& t, const std::vector<std::vector<int>>& d, Board& b, int g, int bound, int last,
            int& next_bound) {
    const int f = g + distance_home(b, d);
    if (f > bound) {
        next_bound = std::min(next_bound, f);
        return false;
    }
    if (b == home()) return true;
    for (int token = 1; token <= kTokens; ++token) {
        if (token == last) continue;  // tapping it back only undoes the slide
        Board next = b;
        if (!tap(t, next, token)) continue;
        if (deepen(t, d, next, g + 1, bound, token, next_bound)) return true;
    }
    return false;
}

// Iterative deepening with that bound: the fewest taps from the start home.
int fewest_taps(const TokenData& t) {
    const auto d = node_distances(t);
    Board b = t.start;
    for (int bound = distance_home(b, d); bound <= 40;) {
        int next = 1000;
        if (deepen(t, d, b, 0, bound, 0, next)) return bound;
        bound = next;
    }
    return -1;
}

const std::vector<int> kWalkthroughTaps = {8, 9, 1, 2, 4, 9, 8, 2, 4, 10, 3, 5, 4, 1, 3, 1, 2};

TEST(YorbeckTokens, LinksAreSymmetricAndTheStartIsSolvedInSeventeenByTheWalkthroughOrder) {
    const TokenData t = token_data();
    int links = 0;
    for (int a = 1; a <= kNodes; ++a)
        for (int b : t.neighbours[a]) {
            ASSERT_TRUE(b >= 1 && b <= kNodes) << "m" << a << " lists m" << b;
            const auto& back = t.neighbours[b];
            EXPECT_NE(std::find(back.begin(), back.end(), a), back.end()) << "m" << a << " - m" << b << " one way";
            ++links;
        }
    EXPECT_EQ(links, 40);  // 20 links, each listed from both ends
    EXPECT_EQ(t.start[11], 0) << "ring 11 starts free";

    EXPECT_EQ(fewest_taps(t), 17);

    Board b = t.start;
    for (std::size_t i = 0; i < kWalkthroughTaps.size(); ++i)
        ASSERT_TRUE(tap(t, b, kWalkthroughTaps[i])) << "tap " << i + 1 << " (token " << kWalkthroughTaps[i] << ") cannot slide";
    EXPECT_EQ(b, home());

    // The walkthrough panel gives the same order.
    YAML::Node level = YAML::LoadFile(leveltest::level_file("11-yorbeck"));
    std::string order;
    for (int k : kWalkthroughTaps) order += (order.empty() ? "" : " ") + std::to_string(k);
    bool listed = false;
    for (const auto& line : level["walkthrough"]) listed = listed || line.as<std::string>().find(order) != std::string::npos;
    EXPECT_TRUE(listed) << "the walkthrough does not give " << order;
}

// The board as the game builds it: every token lies over its start node, and
// a token away from the free node does not move.
TEST(YorbeckTokens, TheBuiltBoardShowsTheStartAndIgnoresABlockedToken) {
    leveltest::LevelSession s("11-yorbeck", "expect !flag code_puzz1");
    const TokenData t = token_data();
    // The playthrough stopped with every token home (before the gate view was seen).
    EXPECT_FALSE(s.var().get("code_puzz1"));
    s.run("visit p19");
    s.run("visit p20");
    ASSERT_EQ(s.frame("door1"), 2);
    for (int n = 1; n <= kNodes; ++n) {
        if (t.start[n] == 0) continue;
        auto token = s.find("door1.b" + std::to_string(t.start[n]));
        auto node = s.find("door1.m" + std::to_string(n));
        ASSERT_TRUE(token && node);
        EXPECT_TRUE(token->hit_test_object(*node)) << "b" << t.start[n] << " is not drawn on m" << n;
    }
    // b6 on m6 (links to m5 and m7, both taken) stays put.
    auto b6 = s.find("door1.b6");
    const double x = b6->x, y = b6->y;
    s.run("tap door1.b6");
    s.run("wait 400");
    EXPECT_EQ(b6->x, x);
    EXPECT_EQ(b6->y, y);
    // b8 on m8 slides into the free m11.
    s.run("tap door1.b8");
    s.run("wait 400");
    EXPECT_TRUE(b6->hit_test_object(*s.find("door1.m6")));
    EXPECT_TRUE(s.find("door1.b8")->hit_test_object(*s.find("door1.m11")));
}

// Closing the book before its coin is taken keeps the book in the bar.
TEST(YorbeckBook, ClosingBeforeTheCoinIsTakenShowsTheBookAgain) {
    leveltest::LevelSession s("11-yorbeck", "tap anim_book.coin5");
    ASSERT_EQ(s.label(), "p16");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p14");
    s.run("wait 600");
    EXPECT_TRUE(s.in_bar("book1"));
    s.run("expect shows invMc.mc.book1");
    // Opened again, the played book shows its coin at once.
    s.run("tap invMc.mc.book1");
    EXPECT_EQ(s.label(), "p16");
    EXPECT_EQ(s.frame("anim_book"), 14);
}

}  // namespace

namespace {

// Solved clips come back solved: the full tray and the open token board show
// their last frame again and offer their reward until it is taken.
TEST(YorbeckReentry, TheFullTrayAndTheSolvedBoardOfferTheirRewardAgain) {
    struct Case {
        const char* stop;  // the playthrough line before which the reward is still untaken
        const char* room;
        const char* away;
        int last;
        const char* reward;
    };
    for (const Case& c : {Case{"tap door1.number1", "p18", "p3", 73, "door1.number1"},
                          Case{"tap door1.box1", "p20", "p1", 17, "door1.box1"}}) {
        SCOPED_TRACE(c.room);
        leveltest::LevelSession s("11-yorbeck", c.stop);
        s.run(std::string("visit ") + c.away);
        s.run(std::string("visit ") + c.room);
        EXPECT_EQ(s.frame("door1"), c.last);
        s.run(std::string("expect shows ") + c.reward);
    }
}

// A number that misses the panel is refused and stays in the bar.
TEST(YorbeckPanel, ANumberDroppedBesideThePanelIsRefused) {
    leveltest::LevelSession s("11-yorbeck", "drag number1 door1");
    ASSERT_EQ(s.label(), "p20");
    s.run("drag number1 back_btn");
    EXPECT_FALSE(s.var().get("number1_hitted"));
    EXPECT_TRUE(s.in_bar("number1"));
    EXPECT_EQ(s.frame("door1"), 1);
}

}  // namespace
