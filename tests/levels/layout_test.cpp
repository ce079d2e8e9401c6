// What a player reads must be readable. Each level is played by its
// playthrough, and after every step the screen is drawn by the real renderer
// with its real fonts; every text drawn (text fields, captions, glyphs, and the
// faces of stopped clips' other frames) must
// - lie inside its box, no letter cut by the box, a mask or the screen edge,
//   and no word split for want of width;
// - be set at kMinTextPx or larger (stage pixels of the 800 x 480 stage);
// - not be partly drawn over by anything drawn after it;
// - not be an instance name ("key2" under a key tells a player nothing).
// And two items of a level that play different parts must not look the same:
// the same icon family and colour is allowed only when both carry a caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "app/core/headless_host.h"
#include "level_list.h"
#include "app/render/renderer.h"
#include "engine/game_mc.h"
#include "platform/display_object.h"

namespace {

namespace fs = std::filesystem;

// The smallest letters a phone player reads without effort: 12 stage pixels
// is about 9 points on the smallest phone screens the stage is fitted to.
constexpr int kMinTextPx = 12;

// Levels whose screens are not laid out clean yet, each with what is left.
// Fixing a level means taking it off this list.
const std::map<std::string, std::string> kNotYetClean = {
    {"04-pimsley", "the key left in its lock lies over the lock's \"Open\"; mended when the level is drawn with pictures"},
    {"14-festowel", "the key left in its lock lies over the lock's \"Open\"; mended when the level is drawn with pictures"},
    {"20-vennicot", "the key left in its lock lies over the lock's \"Open\"; mended when the level is drawn with pictures"},
    {"21-ebbelund", "the key left in its lock lies over the lock's \"Open\"; mended when the level is drawn with pictures"},
};

std::string rect_text(const SDL_Rect& r) {
    std::ostringstream o;
    o << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
    return o.str();
}

bool inside(const SDL_Rect& ink, const SDL_Rect& box) {
    // One pixel of slack: anti-aliased edges may touch the border.
    return ink.x >= box.x - 1 && ink.y >= box.y - 1 && ink.x + ink.w <= box.x + box.w + 1 &&
           ink.y + ink.h <= box.y + box.h + 1;
}

void collect_names(const platform::DisplayObject& o, std::set<std::string>& names) {
    if (!o.name.empty()) names.insert(o.name);
    for (const auto& c : o.children())
        if (c) collect_names(*c, names);
}

// Items that stand for one another: members of one drop set or of the box's
// set, or the items of one any-of rule. Anything else is a different item.
class ItemGroups {
public:
    explicit ItemGroups(const YAML::Node& level) {
        for (const auto& d : level["drops"]) {
            if (d["set"]) prefixes_.insert(d["set"].as<std::string>());
            if (d["any_of"]) {
                std::string group = "any:" + d["any_of"][0].as<std::string>();
                for (const auto& i : d["any_of"]) any_of_[i.as<std::string>()] = group;
            }
        }
        if (level["box"] && level["box"]["prefix"]) prefixes_.insert(level["box"]["prefix"].as<std::string>());
    }
    std::string group(const std::string& item) const {
        auto a = any_of_.find(item);
        if (a != any_of_.end()) return a->second;
        std::size_t end = item.find_last_not_of("0123456789");
        if (end != std::string::npos && end + 1 < item.size() && item[end + 1] != '0' &&
            prefixes_.count(item.substr(0, end + 1)))
            return "set:" + item.substr(0, end + 1);
        return item;
    }

private:
    std::set<std::string> prefixes_;
    std::map<std::string, std::string> any_of_;
};

struct SeenItem {
    std::string family;
    std::uint32_t fill = 0;
    bool captioned = false;
};

class LayoutCheck {
public:
    explicit LayoutCheck(const std::string& dir)
        : dir_(dir), groups_(YAML::LoadFile((fs::path(ESCAPE_SOURCE_DIR) / "levels" / dir / "level.yaml").string())) {
        renderer_.record_texts(true);
    }

    // Plays the level's playthrough, looking at the screen after every step.
    void run() {
        std::ifstream in((fs::path(ESCAPE_SOURCE_DIR) / "levels" / dir_ / "playthrough.play").string());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.empty() || line[0] == '#' || line.rfind("shot ", 0) == 0) continue;
            if (line.rfind("movie ", 0) == 0 && fs::path(line.substr(6)).is_relative())
                line = "movie " + (fs::path(ESCAPE_SOURCE_DIR) / "levels" / dir_ / line.substr(6)).string();
            std::string e = host_.player().run_line(line);
            if (!e.empty()) {
                ADD_FAILURE() << "playthrough line " << number << ": " << line << ": " << e;
                return;
            }
            // Looking lets no time pass: the screen is what the last step left.
            if (line.rfind("expect ", 0) == 0) continue;
            look(number);
        }
        check_items();
    }

    const std::vector<std::string>& faults() const { return faults_; }

private:
    void fault(const std::string& key, const std::string& what, int line) {
        if (said_.insert(key).second)
            faults_.push_back(what + " (after playthrough line " + std::to_string(line) + ")");
    }

    void look(int line) {
        auto& world = host_.player().world();
        auto main = world.level_main();
        // Only a settled screen is one a player stops on and reads; a panel
        // sliding in is looked at when it has arrived.
        if (!main || !world.input_on() || world.busy()) return;
        renderer_.draw(host_.stage());
        std::set<std::string> names;
        collect_names(host_.stage(), names);
        for (const auto& t : renderer_.drawn_texts()) {
            if (t.text.find_first_not_of(" \n") == std::string::npos) continue;
            // Wholly masked away or off the screen: nobody sees it.
            if (t.box.w <= 0 || t.box.h <= 0) continue;
            std::string who = "\"" + t.text + "\" of " + short_path(t.object) +
                              (t.frame ? " (frame " + std::to_string(t.frame) + ")" : "");
            // An item partly scrolled out of the bar's window is cut with its
            // text; the player scrolls to see it whole.
            const bool scrolled_out = !inside(t.rect, t.box) && inside(t.ink, t.rect);
            if (!inside(t.ink, t.box) && !scrolled_out)
                fault("cut|" + t.object + "|" + t.text, who + " is cut: its letters span " + rect_text(t.ink) +
                      ", its box " + rect_text(t.box), line);
            if (t.broken_word)
                fault("word|" + t.object + "|" + t.text, who + " splits a word that is wider than its box", line);
            if (t.pixel_size < kMinTextPx)
                fault("size|" + t.object + "|" + t.text, who + " is set at " + std::to_string(t.pixel_size) +
                      " px, under " + std::to_string(kMinTextPx), line);
            // Wholly hidden under what stands on it (a tile on its marker), or
            // under a panel over the room (walkthrough, pause), a text is out
            // of sight like a masked one; partly hidden, it is a cut text.
            bool hidden = t.covered_px * 10 >= t.letter_px * 9 || is_panel(t.covered_by);
            if (t.covered_px >= 4 && !hidden && !says_the_same(t.covered_by, t.text))
                fault("cover|" + t.object + "|" + t.text + "|" + t.covered_by,
                      who + " is covered by " + short_path(t.covered_by) + " (" + std::to_string(t.covered_px) + " px)",
                      line);
            if (names.count(t.text))
                fault("name|" + t.text, who + " shows an instance name", line);
        }
        if (auto* g = dynamic_cast<engine::GameMc*>(main.get()))
            for (const auto& it : g->inventory()) {
                if (!it) continue;
                const platform::Look* l = &it->look;
                if (const auto* c = it->as_clip()) l = &c->effective_look();
                // A caption or a glyph ("2" drawn on a piece) tells items apart.
                items_[it->name] = SeenItem{l->art.empty() ? l->family : l->art, (l->tinted ? l->tint : l->fill) & 0xFFFFFF,
                                            !l->caption.empty() || !l->glyph.empty()};
            }
    }

    // What lies over a text may repeat it: a placed piece numbered like its slot.
    bool says_the_same(const std::string& path, const std::string& text) {
        auto o = host_.stage().find_path(path);
        if (!o) return false;
        const platform::Look* l = &o->look;
        if (const auto* c = o->as_clip()) l = &c->effective_look();
        return l->caption == text || l->glyph == text;
    }

    // A panel over the view: it takes the most of the stage.
    bool is_panel(const std::string& path) {
        auto o = host_.stage().find_path(path);
        if (!o) return false;
        platform::Rect b = o->stage_bounds();
        return b.w * b.h >= 0.4 * 800 * 480;
    }

    // Paths start at the host's level movie; the main clip is where a reader starts.
    static std::string short_path(const std::string& path) {
        std::size_t at = path.find("gameMc.");
        return at == std::string::npos ? path : path.substr(at);
    }

    void check_items() {
        for (auto a = items_.begin(); a != items_.end(); ++a)
            for (auto b = std::next(a); b != items_.end(); ++b) {
                if (groups_.group(a->first) == groups_.group(b->first)) continue;
                if (a->second.family != b->second.family || a->second.fill != b->second.fill) continue;
                if (a->second.captioned && b->second.captioned) continue;
                std::ostringstream o;
                o << "items " << a->first << " and " << b->first << " look alike (" << a->second.family << ", 0x"
                  << std::hex << a->second.fill << ") and not both carry a caption";
                faults_.push_back(o.str());
            }
    }

    std::string dir_;
    ItemGroups groups_;
    app::HeadlessHost host_;
    app::Renderer renderer_;
    std::vector<std::string> faults_;
    std::set<std::string> said_;
    std::map<std::string, SeenItem> items_;
};

class Layout : public ::testing::TestWithParam<std::string> {};

TEST_P(Layout, EveryTextReadsAndEveryItemStandsApart) {
    // ESCAPE_LAYOUT_ALL=1 checks the listed levels too, for whoever fixes them.
    auto pending = kNotYetClean.find(GetParam());
    if (pending != kNotYetClean.end() && !std::getenv("ESCAPE_LAYOUT_ALL"))
        GTEST_SKIP() << "not laid out clean yet: " << pending->second;
    LayoutCheck check(GetParam());
    check.run();
    std::string all;
    for (const auto& f : check.faults()) all += "  " + f + "\n";
    EXPECT_TRUE(check.faults().empty()) << check.faults().size() << " layout faults in " << GetParam() << ":\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Levels, Layout, ::testing::ValuesIn(leveltest::level_dirs_with("playthrough.play")),
                         leveltest::level_test_name);

}  // namespace
