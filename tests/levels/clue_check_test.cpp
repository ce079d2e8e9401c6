// Every lock of every level is opened the way a player opens it: by reading
// its code off the views its `clues:` entry names, exactly as those views draw
// it (the signs on screen, in reading order), and entering that by taps. A
// script that presses a lock's targets proves the lock; this proves the clue.
// A lock with no entry fails, unless its entry says why it needs no clue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "level_list.h"
#include "level_session.h"
#include "platform/clip.h"

namespace {

namespace fs = std::filesystem;
using leveltest::LevelSession;
using platform::DisplayObject;
using platform::DisplayPtr;

// Kinds a player opens with a code or an arrangement of their own choosing.
const std::vector<std::string> kLockKinds = {"FrameLock",   "PressSequence", "CountPanel", "TileSwap",
                                             "RingRotation", "SlidingTiles", "PegMove"};

struct Lock {
    std::string room;
    std::string path;  // dotted, from the room
    std::string kind;
    YAML::Node data;
    std::string id() const { return room + "/" + path; }
};

void find_locks(const YAML::Node& nodes, const std::string& room, const std::string& prefix, std::vector<Lock>& out) {
    for (const auto& n : nodes) {
        const std::string path = prefix + n["name"].as<std::string>();
        const std::string kind = n["kind"] ? n["kind"].as<std::string>() : "";
        if (std::find(kLockKinds.begin(), kLockKinds.end(), kind) != kLockKinds.end())
            out.push_back({room, path, kind, n["data"]});
        if (n["parts"]) find_locks(n["parts"], room, path + ".", out);
    }
}

const platform::Look& drawn_look(const DisplayObject& o) {
    const auto* c = o.as_clip();
    return c ? c->effective_look() : o.look;
}

// A sign a player reads: a glyph or the text of a text field, one sign a
// word ("10  5  3" is three), or, for lamps and switches, the fill colour of
// a drawn shape.
struct Sign {
    platform::Rect at;
    std::string text;
};

enum class Reading { glyphs, fills };

std::string hex_colour(std::uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c & 0xffffff));
    return buf;
}

void collect_signs(const DisplayObject& o, Reading how, std::vector<Sign>& out) {
    if (!o.visible || o.alpha <= 0) return;
    const auto r = o.stage_bounds();
    if (how == Reading::fills) {
        const auto& l = drawn_look(o);
        if (o.children().empty() && l.shape != platform::Shape::none) out.push_back({r, hex_colour(l.fill)});
    } else {
        std::string text;
        if (const auto* t = o.as_text()) text = t->text;
        else text = drawn_look(o).glyph;
        std::istringstream words(text);
        std::vector<std::string> ws;
        for (std::string w; words >> w;) ws.push_back(w);
        // Words of one picture share its box, spread left to right.
        for (std::size_t i = 0; i < ws.size(); ++i)
            out.push_back({{r.x + r.w * i / ws.size(), r.y, r.w / ws.size(), r.h}, ws[i]});
    }
    for (const auto& c : o.children()) collect_signs(*c, how, out);
}

// As a player reads: things side by side whose columns never overlap (a row
// of cards, a bar chart's numbers at their bars' heights) left to right; else
// top to bottom by rows, a thing joining the row whose first thing its centre
// lies beside, and left to right within a row.
template <class T, class RectOf>
std::vector<T> reading_order(std::vector<T> v, RectOf rect_of) {
    auto cy = [&](const T& t) { const auto r = rect_of(t); return r.y + r.h / 2; };
    auto cx = [&](const T& t) { const auto r = rect_of(t); return r.x + r.w / 2; };
    auto by_x = [&](const T& a, const T& b) { return cx(a) < cx(b); };
    std::stable_sort(v.begin(), v.end(), by_x);
    bool one_row = true;
    for (std::size_t i = 1; i < v.size(); ++i) {
        const auto a = rect_of(v[i - 1]), b = rect_of(v[i]);
        if (b.x < a.x + a.w) one_row = false;
    }
    if (one_row) return v;
    std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return cy(a) < cy(b); });
    std::vector<T> out;
    for (std::size_t i = 0; i < v.size();) {
        const auto first = rect_of(v[i]);
        std::size_t j = i + 1;
        while (j < v.size() && cy(v[j]) < first.y + first.h) ++j;
        std::stable_sort(v.begin() + i, v.begin() + j, by_x);
        out.insert(out.end(), v.begin() + i, v.begin() + j);
        i = j;
    }
    return out;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The children of `parent` named prefix<N>, in reading order.
std::vector<DisplayPtr> numbered(const DisplayObject& parent, const std::string& prefix) {
    const std::regex re(prefix + "[0-9]+");
    std::vector<DisplayPtr> out;
    for (const auto& c : parent.children())
        if (std::regex_match(c->name, re)) out.push_back(c);
    return reading_order(out, [](const DisplayPtr& p) { return p->stage_bounds(); });
}

std::string sign_of(const DisplayObject& o, Reading how) {
    std::vector<Sign> s;
    collect_signs(o, how, s);
    return s.empty() ? "" : s.front().text;
}

// What one part of a clue shows a player, and which of the lock's pieces it is for.
struct CluePart {
    std::vector<std::string> signs;
    std::vector<std::string> dials;  // empty: every one
};

class ClueCheck {
public:
    ClueCheck(const std::string& dir, const Lock& lock, Reading how) : lock_(lock), how_(how), s_(dir) {}

    // Reads every part, opens the gate the rest of the level would open, then
    // enters what was read. "" when the lock opened.
    std::string run(const YAML::Node& parts) {
        // The gate is the rest of the level's business (its playthrough proves
        // it); with it held, every clue that progress reveals is on show.
        for (const auto& g : lock_.data["gate"]) s_.var().set(g.as<std::string>());
        std::vector<CluePart> read;
        for (const auto& p : parts) {
            const auto view = p["view"].as<std::string>();
            if (auto e = show(view); !e.empty()) return e;
            std::vector<Sign> signs;
            for (const auto& n : p["shows"]) {
                const auto name = n.as<std::string>();
                auto o = s_.find(name);
                if (!o || !o->shown()) return view + " shows no " + name;
                if (p["frame"]) {
                    auto* c = o->as_clip();
                    if (!c) return name + " is no clip";
                    if (!c->goto_and_stop(p["frame"].as<int>())) return name + " has no frame " + p["frame"].as<std::string>();
                }
                collect_signs(*o, how_, signs);
            }
            CluePart cp;
            for (const auto& sg : reading_order(signs, [](const Sign& x) { return x.at; })) cp.signs.push_back(sg.text);
            if (cp.signs.empty()) return view + " draws no sign in what it names";
            for (const auto& d : p["dials"]) cp.dials.push_back(d.as<std::string>());
            read.push_back(cp);
        }
        if (auto e = show(lock_.room); !e.empty()) return e;
        lock_obj_ = s_.find(lock_.path);
        if (!lock_obj_) return "no " + lock_.path + " in " + lock_.room;
        if (lock_.data["front"]) {
            // The front stage is a drop puzzle of its own; the code lies behind it.
            if (auto* c = lock_obj_->as_clip()) c->goto_and_stop(2);
        }
        std::string e;
        if (lock_.kind == "FrameLock") e = enter_dials(read, "b");
        else if (lock_.kind == "CountPanel") e = enter_counts(read);
        else if (lock_.kind == "PressSequence") e = enter_presses(read);
        else if (lock_.kind == "TileSwap") e = enter_tiles(read);
        else e = "a " + lock_.kind + " takes no code; give the reason it needs none";
        if (!e.empty()) return e;
        s_.run("wait 1000");
        const auto solved = lock_.data["solved"].as<std::string>();
        if (!s_.var()[solved]) {
            std::string all;
            for (const auto& r : read) all += (all.empty() ? "" : " | ") + joined(r.signs);
            return "entered what the clue shows (" + all + ") and the lock stayed shut (" + solved + " false)";
        }
        return "";
    }

private:
    // Walks to a view as a player does; a view that only later progress opens
    // (an item's own view, a room behind a door) is shown the way that progress
    // would show it, by sending the main clip to its label.
    std::string show(const std::string& view) {
        auto& player = s_.host().player();
        if (!player.run_line("visit " + view).empty() && !s_.game().goto_and_stop(view)) return "no view " + view;
        // Whatever the view plays on arrival plays out, as it would for a player.
        player.run_line("idle");
        return s_.label() == view ? "" : "cannot show " + view;
    }

    std::string tap(const DisplayPtr& o) { return s_.run("tap " + lock_.path + "." + o->name) ? "" : "tap failed"; }

    // Pairs each piece of the lock with the sign meant for it.
    std::string assign(const std::vector<CluePart>& read, const std::vector<DisplayPtr>& all,
                       std::vector<std::pair<DisplayPtr, std::string>>& out) {
        for (const auto& r : read) {
            std::vector<DisplayPtr> mine;
            if (r.dials.empty()) mine = all;
            else
                for (const auto& d : all)
                    if (std::find(r.dials.begin(), r.dials.end(), d->name) != r.dials.end()) mine.push_back(d);
            if (mine.size() != r.signs.size())
                return "the clue shows " + std::to_string(r.signs.size()) + " signs (" + joined(r.signs) + ") for " +
                       std::to_string(mine.size()) + " places";
            // "?" stands on a face another view gives.
            for (std::size_t i = 0; i < mine.size(); ++i)
                if (r.signs[i] != "?") out.push_back({mine[i], r.signs[i]});
        }
        for (const auto& d : all) {
            int given = 0;
            for (const auto& [o, sign] : out) given += o == d;
            if (given != 1) return "the clue gives " + d->name + " " + std::to_string(given) + " signs";
        }
        return "";
    }

    std::string enter_dials(const std::vector<CluePart>& read, const std::string& prefix) {
        std::vector<std::pair<DisplayPtr, std::string>> plan;
        if (auto e = assign(read, numbered(*lock_obj_, prefix), plan); !e.empty()) return e;
        for (auto& [dial, want] : plan) {
            auto* c = dial->as_clip();
            const int faces = c ? c->total_frames() : 1;
            for (int k = 0; sign_of(*dial, how_) != want; ++k) {
                if (k >= faces) return dial->name + " never shows " + want;
                if (auto e = tap(dial); !e.empty()) return e;
                // A solved lock may leave its dials' frames behind: the check below tells.
                dial = s_.find(lock_.path + "." + dial->name);
                if (!dial) return "";
            }
        }
        return "";
    }

    // The clue gives each button the number of presses it wants.
    std::string enter_counts(const std::vector<CluePart>& read) {
        std::vector<std::pair<DisplayPtr, std::string>> plan;
        if (auto e = assign(read, numbered(*lock_obj_, "mc"), plan); !e.empty()) return e;
        for (auto& [button, want] : plan) {
            int n = 0;
            try {
                n = std::stoi(want);
            } catch (...) {
                return "a count panel's clue shows counts, not " + want;
            }
            for (int k = 0; k < n; ++k)
                if (auto e = tap(button); !e.empty()) return e;
        }
        return "";
    }

    // The clue gives the keys' signs in the order they are pressed.
    std::string enter_presses(const std::vector<CluePart>& read) {
        const auto keys = numbered(*lock_obj_, "mc");
        for (const auto& r : read)
            for (const auto& want : r.signs) {
                DisplayPtr key;
                for (const auto& k : keys)
                    if (sign_of(*k, how_) == want) {
                        if (key) return "two keys show " + want;
                        key = k;
                    }
                if (!key) return "no key shows " + want;
                if (auto e = tap(key); !e.empty()) return e;
            }
        return "";
    }

    // The clue gives the sign each marker's place wants; two taps swap a pair.
    std::string enter_tiles(const std::vector<CluePart>& read) {
        if (lock_.data["variant"].as<std::string>() != "free") return "only free tile swaps take a clue";
        std::vector<std::pair<DisplayPtr, std::string>> plan;
        if (auto e = assign(read, numbered(*lock_obj_, "m"), plan); !e.empty()) return e;
        auto tile_on = [&](const DisplayPtr& marker) -> DisplayPtr {
            for (const auto& t : numbered(*lock_obj_, "b"))
                if (t->hit_test_object(*marker)) return t;
            return nullptr;
        };
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // The last swap may solve it and take the board away.
            if (s_.var()[lock_.data["solved"].as<std::string>()]) return "";
            auto here = tile_on(plan[i].first);
            if (!here) return "no tile on " + plan[i].first->name;
            if (sign_of(*here, how_) == plan[i].second) continue;
            DisplayPtr there;
            for (std::size_t j = i + 1; j < plan.size() && !there; ++j) {
                auto t = tile_on(plan[j].first);
                if (t && sign_of(*t, how_) == plan[i].second && sign_of(*t, how_) != plan[j].second) there = t;
            }
            for (std::size_t j = i + 1; j < plan.size() && !there; ++j) {
                auto t = tile_on(plan[j].first);
                if (t && sign_of(*t, how_) == plan[i].second) there = t;
            }
            if (!there) return "no tile left shows " + plan[i].second;
            if (auto e = tap(here); !e.empty()) return e;
            if (auto e = tap(there); !e.empty()) return e;
            s_.run("wait 800");
        }
        return "";
    }

    Lock lock_;
    Reading how_;
    LevelSession s_;
    DisplayPtr lock_obj_;
};

class Clues : public ::testing::TestWithParam<std::string> {};

TEST_P(Clues, EveryLockOpensOnWhatItsClueShows) {
    const YAML::Node level = YAML::LoadFile(leveltest::level_file(GetParam()));
    std::vector<Lock> locks;
    for (const auto& room : level["rooms"]) find_locks(room.second["clips"], room.first.as<std::string>(), "", locks);
    std::map<std::string, YAML::Node> declared;
    YAML::Node clues(YAML::NodeType::Sequence);
    if (level["clues"]) clues = level["clues"];
    for (std::size_t i = 0; i < clues.size(); ++i) declared[clues[i]["lock"].as<std::string>()] = clues[i];
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.id());
        auto it = declared.find(lock.id());
        if (it == declared.end()) {
            ADD_FAILURE() << lock.id() << " (" << lock.kind << ") has no clue, nor a reason it needs none";
            continue;
        }
        if (it->second["none"]) continue;
        const bool fills = it->second["by"] && it->second["by"].as<std::string>() == "fill";
        ClueCheck check(GetParam(), lock, fills ? Reading::fills : Reading::glyphs);
        const std::string e = check.run(it->second["parts"]);
        EXPECT_EQ(e, "") << GetParam() << " " << lock.id();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Clues, ::testing::ValuesIn(leveltest::level_dirs_with("level.yaml")),
                         leveltest::level_test_name);

}  // namespace
