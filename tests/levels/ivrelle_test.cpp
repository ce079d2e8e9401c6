// The Ivrelle level's chosen layouts and traps: the orrery's start, read from
// the level file, is searched to its fewest presses, and the press list that
// the walkthrough panel gives solves it in the game; a ring brought home before
// the star chart is seen stays shut; the matchbox stays while its flame is not
// taken; play again starts everything anew.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

const std::string kDir = "10-ivrelle";

struct Ring {
    std::vector<std::vector<int>> cycles;  // slot numbers, 1-based
    std::vector<int> start;                // piece on slot k
    std::vector<int> values;               // of slot k and piece k
};

Ring read_ring() {
    YAML::Node d = leveltest::clip_data(kDir, "p18", "ring");
    Ring r;
    for (const auto& c : d["cycles"]) r.cycles.push_back(c.as<std::vector<int>>());
    r.start = d["start"].as<std::vector<int>>();
    r.values = d["values"].as<std::vector<int>>();
    return r;
}

using Layout = std::vector<int>;  // index k-1: the piece on slot k

Layout turn(const Ring& r, const Layout& pos, int button) {
    Layout next = pos;
    const auto& c = r.cycles[button];
    for (std::size_t i = 0; i < c.size(); ++i) next[c[(i + 1) % c.size()] - 1] = pos[c[i] - 1];
    return next;
}

bool home(const Ring& r, const Layout& pos) {
    for (std::size_t k = 0; k < pos.size(); ++k)
        if (r.values[k] != r.values[pos[k] - 1]) return false;
    return true;
}

// Breadth-first: the shortest press list (button indices) from the start home.
std::vector<int> shortest(const Ring& r) {
    std::map<Layout, std::vector<int>> seen{{r.start, {}}};
    std::queue<Layout> q;
    q.push(r.start);
    while (!q.empty()) {
        Layout s = q.front();
        q.pop();
        if (home(r, s)) return seen[s];
        for (int b = 0; b < static_cast<int>(r.cycles.size()); ++b) {
            Layout n = turn(r, s, b);
            if (seen.count(n)) continue;
            seen[n] = seen[s];
            seen[n].push_back(b);
            q.push(n);
        }
    }
    return {-1};
}

// The presses the walkthrough panel gives: its line of L and R.
std::vector<int> walkthrough_presses() {
    YAML::Node level = YAML::LoadFile(leveltest::level_file(kDir));
    for (const auto& line : level["walkthrough"]) {
        std::string s = line.as<std::string>();
        if (s.find(": star part 6") == std::string::npos) continue;
        std::vector<int> out;
        std::istringstream in(s);
        std::string w;
        while (in >> w) {
            while (!w.empty() && (w.back() == ':' || w.back() == '.')) w.pop_back();
            if (w == "L") out.push_back(0);
            if (w == "R") out.push_back(1);
        }
        return out;
    }
    return {};
}

// The playthrough's lines after the title and instructions (which the
// session has passed already) up to, not including, the line `stop`.
void play_until(leveltest::LevelSession& s, const std::string& stop) {
    std::ifstream in(std::string(ESCAPE_SOURCE_DIR) + "/levels/" + kDir + "/playthrough.play");
    std::string line;
    bool past_title = false;
    while (std::getline(in, line)) {
        if (line == stop) return;
        if (!past_title) {
            past_title = line == "idle";
            continue;
        }
        if (line.empty() || line[0] == '#' || line.rfind("shot ", 0) == 0) continue;
        if (!s.run(line)) return;
    }
    ADD_FAILURE() << "no line \"" << stop << "\" in the playthrough";
}

void press_all(leveltest::LevelSession& s, const std::vector<int>& presses) {
    for (int b : presses) {
        s.run("tap ring.b" + std::to_string(b + 1));
        s.run("wait 620");
    }
}

}  // namespace

TEST(IvrelleLevel, OrreryStartIsSolvableInTwelvePressesAsTheWalkthroughSays) {
    const Ring r = read_ring();
    ASSERT_FALSE(home(r, r.start));
    const std::vector<int> best = shortest(r);
    EXPECT_EQ(best.size(), 12u);

    const std::vector<int> told = walkthrough_presses();
    ASSERT_EQ(told.size(), 12u);
    Layout pos = r.start;
    for (int b : told) pos = turn(r, pos, b);
    EXPECT_TRUE(home(r, pos));

    // In the game, after the star chart: the told presses open the orrery.
    leveltest::LevelSession s(kDir);
    s.run("visit p19");
    s.run("visit p18");
    std::vector<int> all_but_last(told.begin(), told.end() - 1);
    press_all(s, all_but_last);
    EXPECT_FALSE(s.var().get("code_puzz1"));
    press_all(s, {told.back()});
    EXPECT_TRUE(s.var().get("code_puzz1"));
}

TEST(IvrelleLevel, OrreryBroughtHomeBeforeTheStarChartStaysShut) {
    const std::vector<int> told = walkthrough_presses();
    leveltest::LevelSession s(kDir);
    s.run("visit p18");
    press_all(s, told);
    EXPECT_FALSE(s.var().get("code_puzz1"));
    // Seeing the chart rebuilds the ring on its start: the presses are needed again.
    s.run("visit p19");
    s.run("visit p18");
    press_all(s, told);
    EXPECT_TRUE(s.var().get("code_puzz1"));
}

TEST(IvrelleLevel, MatchboxStaysUntilItsFlameIsTaken) {
    leveltest::LevelSession s(kDir);
    play_until(s, "tap match.fire1");
    ASSERT_EQ(s.label(), "p12");
    s.run("tap closebtn");
    EXPECT_EQ(s.label(), "p11");
    EXPECT_TRUE(s.in_bar("matchbox"));
    s.run("expect shows invMc.mc.matchbox");
    // Opened again, the match has burnt: the flame is offered at once.
    s.run("tap invMc.mc.matchbox");
    EXPECT_EQ(s.label(), "p12");
    EXPECT_EQ(s.frame("match"), 40);
    s.run("tap match.fire1");
    s.run("tap closebtn");
    EXPECT_FALSE(s.in_bar("matchbox"));
    EXPECT_TRUE(s.in_bar("fire1"));
}

TEST(IvrelleLevel, PlayAgainStartsEveryPuzzleAnew) {
    leveltest::LevelSession s(kDir);
    play_until(s, "tap continueBtn");
    ASSERT_EQ(s.label(), "gover");
    s.run("tap playAgain");
    s.run("tap playbtn");
    s.run("tap nextbtn");
    s.run("idle");
    for (const char* flag : {"clue1_taken", "sangu6_hitted", "icon1_hitted", "code_puzz1", "check3", "check8",
                             "anim_played1", "anim_played3", "fire1_hitted"})
        EXPECT_FALSE(s.var().get(flag)) << flag;
    s.run("expect shows note_on_desk");
    s.run("visit p18");
    EXPECT_EQ(s.frame("ring"), 1);
    s.run("visit p21");
    EXPECT_EQ(s.frame("door1"), 1);
    s.run("expect hidden door1.sangu1");
    s.run("visit p20");
    s.run("expect shows holder_key.key1");
}
