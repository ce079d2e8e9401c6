// The Quistral level beyond its playthrough: every code the counting house
// shows is the code its lock or keypad takes, and leaving the star socket while
// the way out is opening does not hold back the game over.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "level_session.h"

namespace {

const char* kLevel = "16-quistral";

// Loads the level file on each call and returns the first clip of that name; a missing one is a
// non-fatal failure and yields a null node.
YAML::Node clip(const std::string& room, const std::string& name) {
    for (const auto& c : YAML::LoadFile(leveltest::level_file(kLevel))["rooms"][room]["clips"])
        if (c["name"].as<std::string>() == name) return c;
    ADD_FAILURE() << "no clip " << name << " in " << room;
    return {};
}

// The glyphs of a clip's parts code1, code2, ... in file order.
std::vector<std::string> shown(const std::string& room, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& p : clip(room, name)["parts"]) {
        const auto n = p["name"].as<std::string>();
        // A digit must follow the prefix: code1 counts, a part named just code does not. The size
        // test comes first so that n[4] exists, and the cast keeps isdigit defined for negative
        // chars.
        if (n.rfind("code", 0) == 0 && n.size() > 4 && std::isdigit(static_cast<unsigned char>(n[4])))
            out.push_back(p["look"]["glyph"].as<std::string>());
    }
    return out;
}

// Keeps the order of the arguments, which matters because the result is compared glyph by glyph
// with what the lock takes.
std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The face a dial shows on its target frame: what the player must read.
std::vector<std::string> taken(const std::string& room, const std::string& lock) {
    const YAML::Node c = clip(room, lock);
    std::vector<std::string> out;
    int k = 0;
    for (const auto& t : c["data"]["targets"]) {
        // Targets and dials are paired by position, so the dials must come first in parts. After
        // the increment k is the 1-based dial number: the first target reads parts[0] and expects
        // b1.
        const YAML::Node dial = c["parts"][k++];
        EXPECT_EQ(dial["name"].as<std::string>(), "b" + std::to_string(k));
        // Targets are 1-based frames: a target of 3 reads glyphs[2].
        out.push_back(dial["glyphs"][t.as<int>() - 1].as<std::string>());
    }
    return out;
}

std::vector<std::string> keys(const std::string& room, const std::string& panel) {
    const YAML::Node c = clip(room, panel);
    std::vector<std::string> out;
    // The solution drives the outer loop, so glyphs come out in its order, not that of the parts:
    // 4, 2 gives the glyph of mc4, then of mc2.
    for (const auto& n : c["data"]["solution"])
        for (const auto& p : c["parts"])
            if (p["name"].as<std::string>() == "mc" + n.as<std::string>()) out.push_back(p["look"]["glyph"].as<std::string>());
    return out;
}

TEST(QuistralLevel, EveryCodeShownInTheHouseIsTheCodeItsLockTakes) {
    struct Case {
        const char* what;
        std::vector<std::string> shown;
        std::vector<std::string> taken;
    } cases[] = {
        {"ledger / safe", shown("p4", "ledger"), taken("p5", "xzcccx_72")},
        {"clock, calendar, scales / desk lock",
         join({shown("p6", "clock"), shown("p7", "calendar"), shown("p8", "scales")}), taken("p9", "Symbol2copy17_75")},
        {"blackboard, notice board / keypad", join({shown("p10", "blackboard"), shown("p11", "notice")}),
         keys("p12", "Symbol22copy3_82")},
        {"money slot / strongbox", shown("p14", "door1"), taken("p15", "czccc_12")},
        {"poster / cash drawer", shown("p16", "poster"), taken("p17", "cXC_18")},
        {"cash drawer / wall safe", shown("p17", "cXC_18"), taken("p18", "vcvvvv_120")},
        {"map / cabinet", shown("p19", "map"), taken("p20", "vzvv_23")},
    };
    for (const auto& c : cases) {
        // Two empty lists would compare equal, so a lock that yields no glyphs has to fail here.
        EXPECT_FALSE(c.taken.empty()) << c.what;
        EXPECT_EQ(c.shown, c.taken) << c.what;
    }
}

TEST(QuistralLevel, LeavingTheSocketWhileTheDoorOpensStillEndsTheLevel) {
    leveltest::LevelSession s(kLevel, "expect frame door1 62");
    s.run("visit p3");
    // Checked before the wait, so that gover is reached by the time that passes and not by the
    // visit itself.
    EXPECT_EQ(s.label(), "p3");
    s.run("wait 1600");
    EXPECT_EQ(s.label(), "gover");
}

}  // namespace
