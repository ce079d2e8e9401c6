#pragma once
// One level movie in a bare host, played through script lines as a player
// plays it, with read access to what the level shows and to its Var. Used by
// the level tests that check a chosen layout or a trap beyond the playthrough.
#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "app/core/headless_host.h"
#include "engine/game_mc.h"
#include "engine/var.h"
#include "platform/display_object.h"

namespace leveltest {

inline std::string level_file(const std::string& dir) {
    return (std::filesystem::path(ESCAPE_SOURCE_DIR) / "levels" / dir / "level.yaml").string();
}

// The data of a clip named `clip` in room `room` of a level file.
inline YAML::Node clip_data(const std::string& dir, const std::string& room, const std::string& clip) {
    YAML::Node level = YAML::LoadFile(level_file(dir));
    for (const auto& c : level["rooms"][room]["clips"])
        if (c["name"].as<std::string>() == clip) return c["data"];
    ADD_FAILURE() << "no clip " << clip << " in " << room << " of " << dir;
    return {};
}

// The clips standing in room `room` of a level file.
inline YAML::Node room_clips(const std::string& dir, const std::string& room) {
    return YAML::LoadFile(level_file(dir))["rooms"][room]["clips"];
}

// The parts of clip `clip` in room `room`.
inline YAML::Node clip_parts(const std::string& dir, const std::string& room, const std::string& clip) {
    for (const auto& c : room_clips(dir, room))
        if (c["name"].as<std::string>() == clip) return c["parts"];
    ADD_FAILURE() << "no clip " << clip << " in " << room << " of " << dir;
    return {};
}

// The dial targets a lock or panel takes.
inline std::vector<std::string> clip_targets(const std::string& dir, const std::string& room, const std::string& clip) {
    std::vector<std::string> out;
    for (const auto& t : clip_data(dir, room, clip)["targets"]) out.push_back(t.as<std::string>());
    return out;
}

// The part named `name` of a clip's data.
inline YAML::Node part(const YAML::Node& clip, const std::string& name) {
    for (const auto& p : clip["parts"])
        if (p["name"].as<std::string>() == name) return p;
    ADD_FAILURE() << "no part " << name << " in " << clip["name"].as<std::string>();
    return {};
}

// What dial k of a lock shows on its target frame, dial 1 first.
inline std::vector<std::string> dial_code(const YAML::Node& lock) {
    std::vector<std::string> code;
    const auto targets = lock["data"]["targets"].as<std::vector<int>>();
    for (std::size_t k = 1; k <= targets.size(); ++k) {
        const auto glyphs = part(lock, "b" + std::to_string(k))["glyphs"].as<std::vector<std::string>>();
        EXPECT_LE(targets[k - 1], static_cast<int>(glyphs.size())) << "dial b" << k;
        code.push_back(glyphs.at(targets[k - 1] - 1));
    }
    return code;
}

// The glyphs of the nodes whose names are `prefix` followed by a number, in
// file order: what a clue picture shows ("?" marks a face left to another clue).
inline std::vector<std::string> glyphs(const YAML::Node& nodes, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& n : nodes) {
        const auto name = n["name"].as<std::string>();
        if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() &&
            std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
            out.push_back(n["look"]["glyph"].as<std::string>());
    }
    return out;
}

class LevelSession {
public:
    // Loads levels/<dir>/level.yaml and passes the title and instruction screens.
    explicit LevelSession(const std::string& dir) {
        run("movie " + level_file(dir));
        run("tap playbtn");
        run("tap nextbtn");
        run("idle");
    }

    // Plays levels/<dir>/playthrough.play from its start up to, not including,
    // its first line equal to `stop` (the app, the level select and all).
    LevelSession(const std::string& dir, const std::string& stop) {
        std::ifstream in((std::filesystem::path(ESCAPE_SOURCE_DIR) / "levels" / dir / "playthrough.play").string());
        std::string line;
        bool reached = false;
        while (std::getline(in, line)) {
            if (line == stop) {
                reached = true;
                break;
            }
            // Screenshots are the playthrough's record, not a step of play.
            if (line.empty() || line[0] == '#' || line.rfind("shot ", 0) == 0) continue;
            // The script names its level file beside itself; tests run from the build folder.
            if (line.rfind("movie ", 0) == 0 && std::filesystem::path(line.substr(6)).is_relative())
                line = "movie " + (std::filesystem::path(ESCAPE_SOURCE_DIR) / "levels" / dir / line.substr(6)).string();
            if (!run(line)) return;
        }
        if (!reached) ADD_FAILURE() << "no line \"" << stop << "\" in the playthrough of " << dir;
    }

    // Runs one script line; a failing line fails the test with its message.
    bool run(const std::string& line) {
        std::string e = host_.player().run_line(line);
        if (!e.empty()) ADD_FAILURE() << line << ": " << e;
        return e.empty();
    }

    engine::GameMc& game() {
        auto main = host_.player().world().level_main();
        auto* g = dynamic_cast<engine::GameMc*>(main.get());
        if (!g) throw std::runtime_error("no level is shown");
        return *g;
    }
    engine::Var& var() { return game().var(); }
    std::string label() { return game().current_label(); }
    platform::DisplayPtr find(const std::string& path) { return host_.player().resolve(path); }
    int frame(const std::string& path) {
        auto o = find(path);
        auto* c = o ? o->as_clip() : nullptr;
        return c ? c->current_frame() : -1;
    }
    bool in_bar(const std::string& item) {
        for (const auto& it : game().inventory())
            if (it->name == item) return true;
        return false;
    }
    app::HeadlessHost& host() { return host_; }

private:
    app::HeadlessHost host_;
};

// From the game-over screen, play again through the title and instructions:
// the new game starts with every flag false, cframe 0 and an empty bar.
inline void expect_fresh_game_after_play_again(LevelSession& s) {
    ASSERT_EQ(s.label(), "gover");
    ASSERT_TRUE(s.run("wait 5"));
    ASSERT_TRUE(s.run("tap playAgain"));
    for (const auto& f : s.var().flag_names()) EXPECT_FALSE(s.var()[f]) << f;
    EXPECT_EQ(s.var().number("cframe"), 0);
    for (const char* line : {"tap playbtn", "tap nextbtn", "idle"}) ASSERT_TRUE(s.run(line));
    EXPECT_TRUE(s.game().inventory().empty());
}

}  // namespace leveltest
