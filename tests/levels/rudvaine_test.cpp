// The Rudvaine level beyond the playthrough: each room that arms a lock shows
// exactly the code that lock takes, and play again after the chapel door brings
// back an untouched house (no eye, star or diamond kept, sockets and reveals
// closed, locks needing their rooms seen again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "level_session.h"

namespace {

const char* kLevel = "26-rudvaine";

YAML::Node room(const std::string& label) { return YAML::LoadFile(leveltest::level_file(kLevel))["rooms"][label]; }

// The clue glyphs f1, f2, ... of a room, in order.
std::vector<int> shown_code(const std::string& label) {
    std::vector<int> out;
    for (int k = 1;; ++k) {
        bool found = false;
        for (const auto& c : room(label)["clips"])
            if (c["name"].as<std::string>() == "f" + std::to_string(k)) {
                out.push_back(std::stoi(c["look"]["glyph"].as<std::string>()));
                found = true;
            }
        if (!found) return out;
    }
}

TEST(RudvaineLevel, EachArmingRoomShowsTheCodeOfTheLockItArms) {
    struct Case {
        const char* clue_room;
        const char* lock_room;
        const char* lock;
    } cases[] = {
        {"p9", "p17", "lock_cabinet"},
        {"p12", "p10", "lock_organ"},
        {"p14", "p6", "lock_clock"},
    };
    for (const auto& c : cases) {
        const YAML::Node data = leveltest::clip_data(kLevel, c.lock_room, c.lock);
        std::vector<int> targets;
        for (const auto& t : data["targets"]) targets.push_back(t.as<int>());
        EXPECT_EQ(shown_code(c.clue_room), targets) << c.lock;
        // The gate is the visited flag of the room that shows the code.
        ASSERT_EQ(data["gate"].size(), 1u) << c.lock;
        EXPECT_EQ(data["gate"][0].as<std::string>(), room(c.clue_room)["visited"].as<std::string>()) << c.lock;
    }
}

TEST(RudvaineLevel, PlayAgainAfterTheChapelDoorBringsBackAnUntouchedHouse) {
    leveltest::LevelSession s(kLevel, "wait 5");
    ASSERT_EQ(s.label(), "gover");
    ASSERT_TRUE(s.var()["hammer_hitted"]);
    ASSERT_TRUE(s.run("wait 5"));
    ASSERT_TRUE(s.run("tap playAgain"));
    for (const auto& f : s.var().flag_names()) EXPECT_FALSE(s.var()[f]) << f;
    for (const char* line : {"tap playbtn", "tap nextbtn", "idle"}) ASSERT_TRUE(s.run(line));
    EXPECT_TRUE(s.game().inventory().empty());
    for (const char* line : {"visit p16", "expect shows h_star1.star1", "visit p3", "expect shows star1_pic",
                             "visit p8", "expect frame door1 1", "expect hidden door1.star1", "visit p15",
                             "expect frame reveal1 1", "visit p22", "expect hidden door1.eye7",
                             // The cabinet lock needs the portrait seen again.
                             "visit p17", "tap lock_cabinet.b1 4", "tap lock_cabinet.b2 5", "tap lock_cabinet.b3 7"})
        ASSERT_TRUE(s.run(line)) << line;
    EXPECT_FALSE(s.var()["check2"]);
}

}  // namespace
