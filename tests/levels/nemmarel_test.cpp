// The Nemmarel level's chosen layouts and traps: every code a gate view shows
// is the code its lock or bell board opens on, read from the level file; the
// key door's run leaves input on, so backing out of it still starts the exit
// door, which ends the level even when left after it gives input back; an
// exit door left before it locks input starts over at the next entry and ends
// nothing meanwhile; play again starts everything anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_session.h"

namespace {

const std::string kDir = "12-nemmarel";

YAML::Node room_clip(const YAML::Node& level, const std::string& room, const std::string& name) {
    for (const auto& c : level["rooms"][room]["clips"])
        if (c["name"].as<std::string>() == name) return c;
    ADD_FAILURE() << "no clip " << name << " in " << room;
    return {};
}

// The bells of the solution, first to last, by their own glyphs.
std::vector<std::string> tune(const YAML::Node& bells) {
    std::vector<std::string> code;
    for (int key : bells["data"]["solution"].as<std::vector<int>>())
        code.push_back(leveltest::part(bells, "mc" + std::to_string(key))["look"]["glyph"].as<std::string>());
    return code;
}

// A clue card's tiles <card>_1.. in order; "?" stands for a place told elsewhere.
std::vector<std::string> card_code(const YAML::Node& card) {
    std::vector<std::string> code;
    for (int k = 1;; ++k) {
        const std::string name = card["name"].as<std::string>() + "_" + std::to_string(k);
        bool found = false;
        for (const auto& p : card["parts"])
            if (p["name"].as<std::string>() == name) {
                code.push_back(p["look"]["glyph"].as<std::string>());
                found = true;
            }
        if (!found) return code;
    }
}

TEST(NemmarelLevel, EveryGateViewShowsItsPuzzlesCode) {
    const YAML::Node level = YAML::LoadFile(leveltest::level_file(kDir));
    struct Clue {
        std::string view, card;
    };
    struct Case {
        std::string room, clip;
        std::vector<Clue> clues;  // together they tell every place of the code
    };
    const std::vector<Case> cases = {
        {"p6", "lock", {{"p5", "note_cabinet"}}},
        {"p6", "lock", {{"p12", "note_cabinet_copy"}}},
        {"p9", "lock", {{"p7", "note_strongbox_left"}, {"p8", "note_strongbox_right"}}},
        {"p14", "lock", {{"p10", "label_chest_first"}, {"p11", "label_chest_last"}}},
        {"p16", "lock", {{"p13", "log_wind"}}},
        {"p18", "lock", {{"p17", "plan_switches"}}},
        {"p12", "bells", {{"p15", "sheet_tune"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room + " " + c.clip);
        const YAML::Node puzzle = room_clip(level, c.room, c.clip);
        const bool is_lock = puzzle["kind"].as<std::string>() == "FrameLock";
        const std::vector<std::string> code = is_lock ? leveltest::dial_code(puzzle) : tune(puzzle);
        // The gate is exactly the clue views' visited flags.
        std::vector<std::string> gate = puzzle["data"]["gate"].as<std::vector<std::string>>();
        std::vector<bool> told(code.size(), false);
        for (const Clue& clue : c.clues) {
            const std::string flag = level["rooms"][clue.view]["visited"].as<std::string>();
            EXPECT_NE(std::find(gate.begin(), gate.end(), flag), gate.end()) << clue.view << " opens no gate here";
            const auto shown = card_code(room_clip(level, clue.view, clue.card));
            ASSERT_EQ(shown.size(), code.size()) << clue.card;
            for (std::size_t k = 0; k < code.size(); ++k) {
                if (shown[k] == "?") continue;
                EXPECT_EQ(shown[k], code[k]) << clue.card << " place " << k + 1;
                told[k] = true;
            }
        }
        EXPECT_EQ(gate.size(), c.clues.size() == 2 ? 2u : 1u);
        for (std::size_t k = 0; k < told.size(); ++k) EXPECT_TRUE(told[k]) << "place " << k + 1 << " is told nowhere";
    }
}

TEST(NemmarelLevel, BackingOutOfTheKeyDoorStillStartsTheExitDoor) {
    leveltest::LevelSession s(kDir, "# The door lock takes the key and sends us to the gate hall, where the exit");
    s.run("visit p21");
    s.run("drag key1 door1");
    ASSERT_TRUE(s.var().get("key1_hitted"));
    s.run("wait 100");
    ASSERT_EQ(s.label(), "p21");
    s.run("tap back_btn");
    EXPECT_EQ(s.label(), "p1");
    s.run("wait 600");
    EXPECT_GT(s.frame("fdoor1"), 1);
    s.run("expect hidden right_btn");
    // Once the door gives input back, the hall's hotspots lead on again; the
    // level ends all the same wherever the player is by then.
    s.run("wait 1300");
    ASSERT_EQ(s.frame("fdoor1"), 54);
    s.run("tap mv1");
    EXPECT_EQ(s.label(), "p8");
    s.run("wait 1600");
    EXPECT_EQ(s.label(), "gover");
}

TEST(NemmarelLevel, ExitDoorLeftBeforeItLocksInputStartsOverAndEndsNothing) {
    leveltest::LevelSession s(kDir, "# The door lock takes the key and sends us to the gate hall, where the exit");
    s.run("visit p21");
    s.run("drag key1 door1");
    s.run("wait 600");
    ASSERT_EQ(s.label(), "p1");
    ASSERT_LT(s.frame("fdoor1"), 17);
    s.run("tap right_btn");
    EXPECT_EQ(s.label(), "p2");
    s.run("wait 3000");
    EXPECT_EQ(s.label(), "p2");
    s.run("tap left_btn");
    EXPECT_EQ(s.label(), "p1");
    EXPECT_LE(s.frame("fdoor1"), 3);
    s.run("wait 3500");
    EXPECT_EQ(s.label(), "gover");
}

TEST(NemmarelLevel, PlayAgainStartsEveryPuzzleAnew) {
    leveltest::LevelSession s(kDir, "tap continueBtn");
    ASSERT_EQ(s.label(), "gover");
    s.run("tap playAgain");
    s.run("tap playbtn");
    s.run("tap nextbtn");
    s.run("idle");
    for (const char* flag : {"red1_taken", "red6_hitted", "gem1_taken", "gem1_hitted", "key1_hitted", "check1",
                             "check2", "check12", "check14"})
        EXPECT_FALSE(s.var().get(flag)) << flag;
    EXPECT_EQ(s.frame("fdoor1"), 1);
    s.run("wait 2000");
    EXPECT_EQ(s.frame("fdoor1"), 1);
    s.run("visit p6");
    EXPECT_EQ(s.frame("lock"), 1);
    s.run("visit p12");
    EXPECT_EQ(s.frame("bells"), 1);
    s.run("visit p19");
    EXPECT_EQ(s.frame("door1"), 1);
    for (int k = 1; k <= 6; ++k) s.run("expect hidden door1.red" + std::to_string(k));
    s.run("visit p20");
    EXPECT_EQ(s.frame("door1"), 1);
}

}  // namespace
