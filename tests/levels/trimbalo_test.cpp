// The Trimbalo level's chosen layouts and traps: every code a gate view shows
// opens its lock or key pad, read from the level file; the ring board is
// solved by b1 b3 b3 b3 b2 b1 b1 and by no shorter run of turns; the key pad
// counts blocks of seven presses from its build and ignores their order;
// play again starts everything anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

const std::string kDir = "23-trimbalo";

YAML::Node room_clip(const std::string& room, const std::string& name) {
    for (const auto& c : leveltest::room_clips(kDir, room))
        if (c["name"].as<std::string>() == name) return c;
    ADD_FAILURE() << "no clip " << name << " in " << room;
    return {};
}

TEST(TrimbaloLevel, EveryGateViewShowsTheCodeOfItsLock) {
    const YAML::Node level = YAML::LoadFile(leveltest::level_file(kDir));
    struct Case {
        std::string room, clip, clue_room, clue_prefix;
    } cases[] = {
        {"p9", "cabinet", "p4", "clue"},
        {"p15", "lamps", "p6", "pane"},
        {"p18", "fuses", "p8", "stitch"},
        {"p13", "brassbox", "p12", "clue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room + " " + c.clip);
        const YAML::Node lock = room_clip(c.room, c.clip);
        const std::string visited = level["rooms"][c.clue_room]["visited"].as<std::string>();
        EXPECT_EQ(lock["data"]["gate"].as<std::vector<std::string>>(), std::vector<std::string>{visited});
        EXPECT_EQ(leveltest::glyphs(leveltest::room_clips(kDir, c.clue_room), c.clue_prefix), leveltest::dial_code(lock));
    }

    // The key pad: the chalkboard lists the letters of the solution's keys.
    const YAML::Node pad = room_clip("p19", "keypad");
    std::vector<std::string> letters;
    for (int key : pad["data"]["solution"].as<std::vector<int>>())
        letters.push_back(leveltest::part(pad, "mc" + std::to_string(key))["look"]["glyph"].as<std::string>());
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(leveltest::glyphs(leveltest::room_clips(kDir, "p14"), "clue"), letters);
    EXPECT_EQ(pad["data"]["gate"].as<std::vector<std::string>>(),
              std::vector<std::string>{level["rooms"]["p14"]["visited"].as<std::string>()});
}

// The ring board as its data gives it: slot k holds piece pos[k].
struct Ring {
    std::vector<std::vector<int>> cycles;
    std::vector<int> values;  // by slot or piece number, index 0 unused

    std::vector<int> turn(std::vector<int> pos, int button) const {
        const auto& c = cycles[button - 1];
        std::vector<int> carried;
        for (int slot : c) carried.push_back(pos[slot]);
        for (std::size_t i = 0; i < c.size(); ++i) pos[c[(i + 1) % c.size()]] = carried[i];
        return pos;
    }
    bool solved(const std::vector<int>& pos) const {
        for (std::size_t k = 1; k < pos.size(); ++k)
            if (values[k] != values[pos[k]]) return false;
        return true;
    }
};

TEST(TrimbaloLevel, RingBoardNeedsSevenTurnsAndTheShownOnesDoIt) {
    const YAML::Node data = room_clip("p10", "ringboard")["data"];
    Ring ring;
    for (const auto& c : data["cycles"]) ring.cycles.push_back(c.as<std::vector<int>>());
    std::vector<int> start{0};
    for (int p : data["start"].as<std::vector<int>>()) start.push_back(p);
    ring.values = {0};
    for (int v : data["values"].as<std::vector<int>>()) ring.values.push_back(v);
    ASSERT_FALSE(ring.solved(start));

    // Breadth first over the layouts: the first solved one lies seven turns away.
    std::map<std::vector<int>, int> depth{{start, 0}};
    std::queue<std::vector<int>> todo;
    todo.push(start);
    int shortest = -1;
    while (!todo.empty() && shortest < 0) {
        auto pos = todo.front();
        todo.pop();
        if (ring.solved(pos)) {
            shortest = depth[pos];
            break;
        }
        for (int b = 1; b <= static_cast<int>(ring.cycles.size()); ++b) {
            auto next = ring.turn(pos, b);
            if (depth.emplace(next, depth[pos] + 1).second) todo.push(next);
        }
    }
    EXPECT_EQ(shortest, 7);

    auto pos = start;
    for (int b : {1, 3, 3, 3, 2, 1, 1}) pos = ring.turn(pos, b);
    EXPECT_TRUE(ring.solved(pos));

    // The board in play turns as the model does: the same seven turns open it,
    // and one tap short leaves it shut.
    leveltest::LevelSession s(kDir);
    s.run("visit p10");
    for (const char* b : {"b1", "b3", "b3", "b3", "b2", "b1"}) {
        s.run(std::string("tap ringboard.") + b);
        s.run("wait 601");
    }
    EXPECT_FALSE(s.var().get("check11"));
    s.run("tap ringboard.b1");
    s.run("wait 601");
    EXPECT_TRUE(s.var().get("check11"));
}

TEST(TrimbaloLevel, RingBoardLosesTapsDuringATurnAndStartsOverOnEntry) {
    leveltest::LevelSession s(kDir);
    s.run("visit p10");
    auto where = [&s] {
        std::vector<double> xs;
        for (int k = 1; k <= 10; ++k) xs.push_back(s.find("ringboard.p" + std::to_string(k))->stage_bounds().centre().x);
        return xs;
    };
    const auto start = where();
    // A tap of each other button during the 601 ms of a turn, and one of the
    // same button at its last moment, change nothing: three more turns of b1
    // bring the board home.
    s.run("tap ringboard.b1");
    s.run("wait 200");
    s.run("tap ringboard.b2");
    s.run("tap ringboard.b3");
    s.run("wait 400");
    s.run("tap ringboard.b1");
    s.run("wait 1");
    for (int i = 0; i < 3; ++i) {
        s.run("tap ringboard.b1");
        s.run("wait 601");
    }
    EXPECT_EQ(where(), start);
    // Leaving mid-way discards the turns made.
    s.run("tap ringboard.b3");
    s.run("wait 601");
    EXPECT_NE(where(), start);
    s.run("visit p3");
    s.run("visit p10");
    EXPECT_EQ(where(), start);
}

TEST(TrimbaloLevel, KeyPadTakesSevenKeysInAnyOrderCountedFromItsBuild) {
    struct Case {
        const char* what;
        std::vector<int> presses;
        bool gate, solved;
    } cases[] = {
        {"any order", {7, 3, 1, 6, 2, 5, 4}, true, true},
        {"gate clear", {7, 3, 1, 6, 2, 5, 4}, false, false},
        {"a key of 10 and above", {1, 2, 3, 4, 5, 6, 10}, true, false},
        {"a key twice", {1, 1, 2, 3, 4, 5, 6}, true, false},
        {"a block boundary inside the right keys", {8, 1, 2, 3, 4, 5, 6, 7}, true, false},
        {"a failed block, then the right one", {1, 2, 3, 4, 5, 6, 16, 2, 4, 6, 1, 3, 5, 7}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leveltest::LevelSession s(kDir);
        if (c.gate) s.run("visit p14");
        s.run("visit p19");
        for (int k : c.presses) s.run("tap keypad.mc" + std::to_string(k));
        EXPECT_EQ(s.var().get("check10"), c.solved);
        if (c.solved) continue;
        // Every pressed key stays lit across the failed attempt, the others do not.
        for (int k = 1; k <= 16; ++k) {
            const bool pressed = std::find(c.presses.begin(), c.presses.end(), k) != c.presses.end();
            EXPECT_EQ(s.frame("keypad.mc" + std::to_string(k)), pressed ? 2 : 1) << "mc" << k;
        }
    }

    // Seven right presses with the gate clear clear the record: once the gate
    // holds, a new block of seven is needed.
    {
        leveltest::LevelSession s(kDir);
        s.run("visit p19");
        for (int k = 1; k <= 7; ++k) s.run("tap keypad.mc" + std::to_string(k));
        s.var().set("check9");
        s.run("tap keypad.mc1");
        EXPECT_FALSE(s.var().get("check10"));
        for (int k = 2; k <= 7; ++k) s.run("tap keypad.mc" + std::to_string(k));
        EXPECT_TRUE(s.var().get("check10"));
    }
    // Six presses, then leaving: the next entry counts from 0 with every key dark.
    {
        leveltest::LevelSession s(kDir);
        s.run("visit p14");
        s.run("visit p19");
        for (int k = 1; k <= 6; ++k) s.run("tap keypad.mc" + std::to_string(k));
        s.run("visit p2");
        s.run("visit p19");
        EXPECT_EQ(s.frame("keypad.mc1"), 1);
        s.run("tap keypad.mc7");
        EXPECT_FALSE(s.var().get("check10"));
        for (int k = 1; k <= 6; ++k) s.run("tap keypad.mc" + std::to_string(k));
        EXPECT_TRUE(s.var().get("check10"));
    }
}

TEST(TrimbaloLevel, PlayAgainStartsEveryPuzzleAnew) {
    leveltest::LevelSession s(kDir, "tap continueBtn");
    leveltest::expect_fresh_game_after_play_again(s);
    EXPECT_EQ(s.label(), "p1");
    s.run("visit p2");
    EXPECT_EQ(s.frame("fdoor1"), 1);
    s.run("wait 2000");
    EXPECT_EQ(s.frame("fdoor1"), 1);
    s.run("visit p25");
    EXPECT_EQ(s.frame("door1"), 1);
    s.run("visit p24");
    for (int k = 1; k <= 8; ++k) s.run("expect hidden door1.green" + std::to_string(k));
    s.run("visit p19");
    EXPECT_EQ(s.frame("keypad"), 1);
    s.run("visit p10");
    EXPECT_EQ(s.frame("ringboard"), 1);
    s.run("visit p23");
    s.run("expect shows holder_hammer.hammer");
}

}  // namespace
