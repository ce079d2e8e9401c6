#include "layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <unordered_map>

#include <yaml-cpp/yaml.h>

#include "app/core/headless_host.h"
#include "app/render/renderer.h"
#include "engine/game_mc.h"
#include "platform/clip.h"
#include "platform/display_object.h"

namespace leveltest {
namespace {

namespace fs = std::filesystem;
using platform::DisplayObject;
using platform::DisplayPtr;
using platform::Point;
using app::Renderer;

// The smallest letters a phone player reads without effort: 12 stage pixels
// is about 9 points on the smallest phone screens the stage is fitted to.
constexpr int kMinTextPx = 12;
// Anything this large is a panel over the view (pause, walkthrough), which
// hides what lies under it by design.
constexpr double kPanelArea = 0.4 * 800 * 480;
// Pixels of a puzzle part or a clue's mark that may lie under something else:
// the anti-aliased edges of neighbours.
constexpr int kCoverPx = 4;
// Stage pixels a view's title keeps clear of the room's pictures under it:
// letters that only touch a picture here overlap it on a screen the stage is
// scaled to, where they read as cut.
constexpr int kTitleGap = 2;
// Half the width of a line drawn between two nodes.
constexpr double kLineHalfWidth = 3;
// Two lines of a node that turn by less than this run on as one line.
constexpr double kStraightDegrees = 12;
// How far from a node's centre such a run may pass and still meet there.
constexpr double kCentreSlack = 3;

const platform::Look& drawn_look(const DisplayObject& o) {
    const auto* c = o.as_clip();
    return c ? c->effective_look() : o.look;
}

bool tappable(const DisplayObject& o) {
    return o.shown() && o.takes_input() &&
           (o.has_listeners(platform::EventType::press) || o.has_listeners(platform::EventType::click));
}

double area_of_bounds(const DisplayObject& o) {
    const auto b = o.stage_bounds();
    return b.w * b.h;
}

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

void collect_names(const DisplayObject& o, std::set<std::string>& names) {
    if (!o.name.empty()) names.insert(o.name);
    for (const auto& c : o.children())
        if (c) collect_names(*c, names);
}

// Paths start at the host's level movie; the main clip is where a reader starts.
std::string short_path(const std::string& path) {
    std::size_t at = path.find("gameMc.");
    return at == std::string::npos ? path : path.substr(at);
}

// The dotted path the renderer gives an object (from below the stage).
std::string path_of(const DisplayObject& o) {
    std::string path = o.name;
    for (const DisplayObject* p = o.parent(); p && p->parent(); p = p->parent()) path = p->name + "." + path;
    return path;
}

// --- geometry of boards, in stage units ---

struct Area {
    Point c;
    double rx = 0, ry = 0;
    bool round = false;
};

Area area_of(const DisplayObject& o) {
    const auto b = o.stage_bounds();
    return {b.centre(), b.w / 2, b.h / 2, drawn_look(o).shape == platform::Shape::ellipse};
}

double distance_to_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Whether the segment a-b, drawn `pad` wide on either side, meets the area.
bool meets(const Area& n, Point a, Point b, double pad) {
    const double rx = n.rx + pad, ry = n.ry + pad;
    if (n.round) {
        // In the ellipse's own units it is a circle of radius 1.
        Point p{(a.x - n.c.x) / rx, (a.y - n.c.y) / ry}, q{(b.x - n.c.x) / rx, (b.y - n.c.y) / ry};
        return distance_to_segment({0, 0}, p, q) < 1;
    }
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * 2));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (std::fabs(a.x + t * (b.x - a.x) - n.c.x) < rx && std::fabs(a.y + t * (b.y - a.y) - n.c.y) < ry) return true;
    }
    return false;
}

double turn_degrees(Point from, Point via, Point to) {
    const double a1 = std::atan2(via.y - from.y, via.x - from.x), a2 = std::atan2(to.y - via.y, to.x - via.x);
    double d = std::fabs(a2 - a1) * 180 / std::numbers::pi;
    return d > 180 ? 360 - d : d;
}

// A search board whose nodes are joined by drawn lines: straight ones
// between the nodes of a graph, or the ring tracks of a turning puzzle.
struct Board {
    std::string room;
    std::string path;
    int nodes = 0;
    std::vector<std::pair<int, int>> joins;  // graph boards, a < b
    std::vector<std::vector<int>> cycles;    // ring boards
    bool seen = false;
};

std::string node_name(int k) { return "m" + std::to_string(k); }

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
    std::string picture;
    std::uint32_t fill = 0;
    bool captioned = false;
};

// What a watched object is and what may lie over it by design.
struct Watched {
    const DisplayObject* owner = nullptr;  // the puzzle it is part of, or the clue node it is drawn in
    bool part = false;                     // a puzzle part (else a clue's mark)
    std::string what;
};

class LayoutCheck {
public:
    explicit LayoutCheck(const LayoutRun& run)
        : run_(run), level_(YAML::LoadFile(run.level.string())), groups_(level_) {
        renderer_.record_texts(true);
        find_boards();
    }

    // Plays the playthrough, looking at the screen after every step and at
    // every frame whose texts change in between.
    void run() {
        std::ifstream in(run_.playthrough.string());
        if (!in) {
            faults_.push_back("cannot read " + run_.playthrough.string());
            return;
        }
        host_.scheduler().add_frame_handler("layout_moments", [this] { moment(); });
        std::string line;
        while (std::getline(in, line)) {
            ++line_;
            if (line.empty() || line[0] == '#' || line.rfind("shot ", 0) == 0) continue;
            if (line.rfind("movie ", 0) == 0 && fs::path(line.substr(6)).is_relative())
                line = "movie " + (run_.playthrough.parent_path() / line.substr(6)).string();
            std::string e = host_.player().run_line(line);
            if (!e.empty()) {
                faults_.push_back("playthrough line " + std::to_string(line_) + ": " + line + ": " + e);
                break;
            }
            // Looking lets no time pass: the screen is what the last step left.
            if (line.rfind("expect ", 0) == 0) continue;
            look();
        }
        host_.scheduler().remove_frame_handler("layout_moments");
        check_items();
        for (const auto& b : boards_)
            if (!b.seen) faults_.push_back("the board " + b.room + "/" + b.path + " never showed all its nodes");
    }

    const std::vector<std::string>& faults() const { return faults_; }

private:
    void fault(const std::string& key, const std::string& what, bool during = false) {
        if (said_.insert(key).second)
            faults_.push_back(what + (during ? " (during playthrough line " : " (after playthrough line ") +
                              std::to_string(line_) + ")");
    }

    engine::GameMc* game() {
        auto main = host_.player().world().level_main();
        return dynamic_cast<engine::GameMc*>(main.get());
    }

    YAML::Node room_node() {
        auto* g = game();
        if (!g) return {};
        return level_["rooms"][g->current_label()];
    }

    // --- the settled screen ---

    void look() {
        auto& world = host_.player().world();
        auto main = world.level_main();
        // Only a settled screen is one a player stops on and reads; a panel
        // sliding in is looked at when it has arrived.
        if (!main || !world.input_on() || world.busy()) return;
        find_room();
        find_controls();
        std::map<const DisplayObject*, Watched> watched;
        watch_parts_and_marks(watched);
        std::vector<const DisplayObject*> list;
        for (const auto& [o, w] : watched) list.push_back(o);
        renderer_.watch(list);
        renderer_.draw(host_.stage());
        last_texts_ = text_signature();
        check_texts(false);
        check_title_clear();
        check_parts_and_marks(watched);
        for (auto& b : boards_) check_board(b);
        if (run_.pictures) check_pictures();
        if (auto* g = game())
            for (const auto& it : g->inventory()) {
                if (!it) continue;
                const platform::Look& l = drawn_look(*it);
                // A caption or a glyph ("2" drawn on a piece) tells items apart.
                items_[it->name] = SeenItem{l.art, (l.tinted ? l.tint : l.fill) & 0xFFFFFF,
                                            !l.caption.empty() || !l.glyph.empty()};
            }
    }

    // The room's own objects on the main clip: its backdrop, title, clips and hotspots.
    void find_room() {
        room_objects_.clear();
        auto* g = game();
        if (!g) return;
        const std::string label = g->current_label();
        YAML::Node room = level_["rooms"][label];
        if (!room) return;
        std::vector<std::string> names = {"room_" + label, "room_title"};
        for (const auto& c : room["clips"]) names.push_back(c["name"].as<std::string>());
        for (const auto& h : room["hotspots"]) names.push_back(h["name"].as<std::string>());
        for (const auto& n : names)
            if (auto o = g->child(n)) room_objects_.insert(o.get());
    }

    bool in_room(const DisplayObject* o) const {
        for (; o; o = o->parent())
            if (room_objects_.count(o)) return true;
        return false;
    }

    // What the engine and the shell draw over every view: the fixed buttons,
    // the bar, the arrows. The main clip's children that are not the room's,
    // and whatever else takes taps outside the level.
    void find_controls() {
        controls_.clear();
        auto main = host_.player().world().level_main();
        if (!main) return;
        for (const auto& c : main->children())
            if (c && !room_objects_.count(c.get()) && c->shown() && area_of_bounds(*c) < kPanelArea)
                controls_.insert(c.get());
        add_outside_controls(host_.stage(), main.get());
    }

    void add_outside_controls(const DisplayObject& o, const DisplayObject* main) {
        if (&o == main) return;
        if (tappable(o) && o.parent() && area_of_bounds(o) < kPanelArea) controls_.insert(&o);
        for (const auto& c : o.children())
            if (c && c->visible) add_outside_controls(*c, main);
    }

    const DisplayObject* control_of(const DisplayObject* o) const {
        for (; o; o = o->parent())
            if (controls_.count(o)) return o;
        return nullptr;
    }

    DisplayPtr find(const std::string& path) { return host_.stage().find_path(path); }

    // Flying, tweened or dragged: a moving thing passes over whatever lies on its way.
    bool moving(const DisplayObject* o) {
        const auto dragged = host_.stage().dragged();
        for (; o; o = o->parent())
            if (o->motion_blur || o == dragged.get() || host_.scheduler().tweens().running(o)) return true;
        return false;
    }

    // A panel over the view: it takes the most of the stage.
    static bool is_panel(const DisplayObject* o) { return o && area_of_bounds(*o) >= kPanelArea; }

    // What lies over a text may repeat it: a placed piece numbered like its slot.
    static bool says_the_same(const DisplayObject* o, const std::string& text) {
        if (!o) return false;
        const platform::Look& l = drawn_look(*o);
        return l.caption == text || l.glyph == text;
    }

    void check_texts(bool during) {
        std::set<std::string> names;
        if (!during) collect_names(host_.stage(), names);
        for (const auto& t : renderer_.drawn_texts()) {
            if (t.text.find_first_not_of(" \n") == std::string::npos) continue;
            // Wholly masked away or off the screen: nobody sees it.
            if (t.box.w <= 0 || t.box.h <= 0) continue;
            std::string who = "\"" + t.text + "\" of " + short_path(t.object) +
                              (t.frame ? " (frame " + std::to_string(t.frame) + ")" : "");
            if (!during) {
                // An item partly scrolled out of the bar's window is cut with
                // its text; the player scrolls to see it whole.
                const bool scrolled_out = !inside(t.rect, t.box) && inside(t.ink, t.rect);
                if (!inside(t.ink, t.box) && !scrolled_out)
                    fault("cut|" + t.object + "|" + t.text, who + " is cut: its letters span " + rect_text(t.ink) +
                                                                 ", its box " + rect_text(t.box));
                if (t.broken_word)
                    fault("word|" + t.object + "|" + t.text, who + " splits a word that is wider than its box");
                if (t.pixel_size < kMinTextPx)
                    fault("size|" + t.object + "|" + t.text, who + " is set at " + std::to_string(t.pixel_size) +
                                                                  " px, under " + std::to_string(kMinTextPx));
                if (names.count(t.text)) fault("name|" + t.text, who + " shows an instance name");
            }
            if (t.frame || t.covered_px < 4) continue;
            auto over = find(t.covered_by);
            auto self = find(t.object);
            // A flying item passes over whatever lies on its way.
            if (during && (moving(over.get()) || moving(self.get()))) continue;
            // Wholly hidden under what stands on it in the room (a tile on its
            // marker), or under a panel over the view (walkthrough, pause), a
            // text is out of sight like a masked one; under a control it is
            // lost, and partly hidden it is a cut text.
            const bool wholly = t.covered_px * 10 >= t.letter_px * 9;
            if ((wholly && !control_of(over.get())) || is_panel(over.get()) || says_the_same(over.get(), t.text))
                continue;
            fault("cover|" + t.object + "|" + t.text + "|" + t.covered_by,
                  who + " is covered by " + short_path(t.covered_by) + " (" + std::to_string(t.covered_px) + " px)",
                  during);
        }
    }

    // The title is drawn first and the room's objects over it: a picture
    // that reaches its letters cuts them, even where it only touches them here.
    void check_title_clear() {
        auto* g = game();
        if (!g) return;
        const std::string backdrop = "room_" + g->current_label();
        for (const auto& t : renderer_.drawn_texts()) {
            if (t.frame || t.ink.w <= 0 || t.object.size() < 10 ||
                t.object.compare(t.object.size() - 10, 10, "room_title") != 0)
                continue;
            for (const auto* o : room_objects_) {
                if (!o->shown() || o->name == "room_title" || o->name == backdrop) continue;
                if (drawn_look(*o).art.empty()) continue;
                // Within the gap on any side: beside the letters as much as below them.
                const auto b = o->stage_bounds();
                const bool across = b.x < t.ink.x + t.ink.w + kTitleGap && b.x + b.w > t.ink.x - kTitleGap;
                const bool reaches = b.y < t.ink.y + t.ink.h + kTitleGap && b.y + b.h > t.ink.y - kTitleGap;
                if (across && reaches)
                    fault("title|" + t.text + "|" + o->name, "the title \"" + t.text + "\" touches " +
                                                                 short_path(path_of(*o)) + " drawn over it");
            }
        }
    }

    // --- parts of puzzles and marks of clues ---

    void watch_parts_and_marks(std::map<const DisplayObject*, Watched>& out) {
        auto* g = game();
        if (!g) return;
        const std::string label = g->current_label();
        std::vector<std::string> kinds;
        collect_kind_paths(level_["rooms"][label]["clips"], "", kinds);
        for (const auto& path : kinds) {
            auto clip = host_.player().resolve(path);
            if (!clip || !clip->shown()) continue;
            add_parts(*clip, *clip, path, out);
        }
        for (const auto& clue : level_["clues"])
            for (const auto& p : clue["parts"]) {
                if (p["view"].as<std::string>() != label) continue;
                for (const auto& s : p["shows"]) {
                    auto node = host_.player().resolve(s.as<std::string>());
                    const bool by_fill = clue["by"] && clue["by"].as<std::string>() == "fill";
                    if (node && node->shown())
                        add_marks(*node, *node, "the clue to " + clue["lock"].as<std::string>(), by_fill, out);
                }
            }
    }

    static void collect_kind_paths(const YAML::Node& nodes, const std::string& prefix, std::vector<std::string>& out) {
        for (const auto& n : nodes) {
            const std::string path = prefix + n["name"].as<std::string>();
            if (n["kind"]) out.push_back(path);
            if (n["parts"]) collect_kind_paths(n["parts"], path + ".", out);
        }
    }

    static void add_parts(const DisplayObject& clip, const DisplayObject& o, const std::string& path,
                          std::map<const DisplayObject*, Watched>& out) {
        for (const auto& c : o.children()) {
            if (!c || !c->shown()) continue;
            if (tappable(*c) && !out.count(c.get()))
                out[c.get()] = Watched{&clip, true, "part " + path + "." + c->name};
            add_parts(clip, *c, path, out);
        }
    }

    // The marks of a clue are the signs the clue check reads off it: glyphs
    // and texts, or for a clue read by colour, the shapes that carry one.
    static void add_marks(const DisplayObject& node, const DisplayObject& o, const std::string& what, bool by_fill,
                          std::map<const DisplayObject*, Watched>& out) {
        if (!o.shown() || o.alpha <= 0) return;
        const auto* t = o.as_text();
        const platform::Look& l = drawn_look(o);
        const bool sign = by_fill ? o.children().empty() && l.shape != platform::Shape::none
                                  : !l.glyph.empty() || (t && !t->text.empty());
        if (sign && !out.count(&o)) out[&o] = Watched{&node, false, "a mark of " + what + ", " + short_path(path_of(o)) + ","};
        for (const auto& c : o.children())
            if (c) add_marks(node, *c, what, by_fill, out);
    }

    // A mark drawn on a part (a badge on a cell) is centred on it.
    static bool drawn_on(const DisplayObject& mark, const DisplayObject& part) {
        return part.stage_bounds().contains(mark.stage_bounds().centre());
    }

    void check_parts_and_marks(const std::map<const DisplayObject*, Watched>& watched) {
        // A part is named for what covers it; a clue once for each thing over
        // it, by its smallest mark under that (the sign rather than its card).
        std::map<std::pair<const DisplayObject*, const DisplayObject*>, std::pair<const Renderer::DrawnPart*, int>> marks;
        for (const auto& p : renderer_.drawn_parts()) {
            auto w = watched.find(p.object);
            if (w == watched.end()) continue;
            int px = 0;
            const DisplayObject* top = nullptr;
            for (const auto& [over, n] : p.covered_by) {
                if (is_panel(over) || moving(over)) continue;
                // A clue's signs stand on its card; a puzzle's tokens stand on
                // its cells, and the marks drawn on a part belong to it.
                if (w->second.owner->contains(over) && (!w->second.part || tappable(*over) || drawn_on(*over, *p.object)))
                    continue;
                px += n;
                if (!top) top = over;
            }
            if (px < kCoverPx) continue;
            if (w->second.part) {
                fault("under|" + w->second.what + "|" + path_of(*top),
                      w->second.what + " lies under " + short_path(path_of(*top)) + " (" + std::to_string(px) +
                          " of its " + std::to_string(p.drawn_px) + " px)");
                continue;
            }
            auto& m = marks[{w->second.owner, top}];
            if (!m.first || p.drawn_px < m.first->drawn_px) m = {&p, px};
        }
        for (const auto& [key, m] : marks) {
            const Watched& w = watched.at(m.first->object);
            fault("under|" + path_of(*key.first) + "|" + path_of(*key.second),
                  w.what + " lies under " + short_path(path_of(*key.second)) + " (" + std::to_string(m.second) +
                      " of its " + std::to_string(m.first->drawn_px) + " px)");
        }
        // Taps on a part under a control reach the control, drawn or not.
        for (const auto& [o, w] : watched) {
            if (!w.part) continue;
            const auto b = o->stage_bounds();
            for (const auto* c : controls_) {
                const auto cb = c->stage_bounds();
                const double ox = std::min(b.right(), cb.right()) - std::max(b.x, cb.x);
                const double oy = std::min(b.bottom(), cb.bottom()) - std::max(b.y, cb.y);
                if (ox >= 1 && oy >= 1)
                    fault("control|" + w.what + "|" + path_of(*c),
                          w.what + " lies under the control " + short_path(path_of(*c)));
            }
        }
    }

    // --- the lines of boards ---

    void find_boards() {
        for (const auto& r : level_["rooms"]) find_boards(r.second["clips"], r.first.as<std::string>(), "");
    }

    void find_boards(const YAML::Node& nodes, const std::string& room, const std::string& prefix) {
        for (const auto& n : nodes) {
            const std::string path = prefix + n["name"].as<std::string>();
            const std::string kind = n["kind"] ? n["kind"].as<std::string>() : "";
            const YAML::Node d = n["data"];
            Board b;
            b.room = room;
            b.path = path;
            if ((kind == "PegMove" || kind == "SlidingTiles") && d["board"] && d["board"].as<std::string>() == "graph") {
                const auto nb = d["neighbours"].as<std::vector<std::vector<int>>>();
                b.nodes = static_cast<int>(nb.size());
                std::set<std::pair<int, int>> joins;
                for (int a = 1; a <= b.nodes; ++a)
                    for (int c : nb[a - 1]) joins.insert({std::min(a, c), std::max(a, c)});
                b.joins.assign(joins.begin(), joins.end());
                boards_.push_back(b);
            } else if (kind == "RingRotation") {
                b.nodes = static_cast<int>(d["start"].size());
                b.cycles = d["cycles"].as<std::vector<std::vector<int>>>();
                boards_.push_back(b);
            }
            if (n["parts"]) find_boards(n["parts"], room, path + ".");
        }
    }

    void check_board(Board& b) {
        auto* g = game();
        if (b.seen || !g || g->current_label() != b.room) return;
        auto board = host_.player().resolve(b.path);
        if (!board || !board->shown()) return;
        std::vector<Area> node(static_cast<std::size_t>(b.nodes) + 1);
        for (int k = 1; k <= b.nodes; ++k) {
            auto m = board->child(node_name(k));
            if (!m || !m->shown()) return;
            node[static_cast<std::size_t>(k)] = area_of(*m);
        }
        b.seen = true;
        const std::string name = b.room + "/" + b.path;
        std::regex own(R"([mbp][0-9]+)");
        if (!b.joins.empty()) check_lines(b, name, *board, node, own);
        else check_tracks(b, name, *board, node, own);
    }

    void check_lines(const Board& b, const std::string& name, const DisplayObject& board, const std::vector<Area>& node,
                     const std::regex& own) {
        auto at = [&](int k) { return node[static_cast<std::size_t>(k)]; };
        for (const auto& [a, c] : b.joins)
            for (int k = 1; k <= b.nodes; ++k)
                if (k != a && k != c && meets(at(k), at(a).c, at(c).c, kLineHalfWidth))
                    fault("line|" + name + "|" + std::to_string(a) + "|" + std::to_string(c),
                          name + ": the line from " + node_name(a) + " to " + node_name(c) + " passes over " +
                              node_name(k));
        // Two lines of one node that run on straight read as one line from
        // end to end: unless it goes through the node's centre, it reads as
        // passing over the node rather than meeting there.
        for (int k = 1; k <= b.nodes; ++k) {
            std::vector<int> next;
            for (const auto& [a, c] : b.joins)
                if (a == k || c == k) next.push_back(a == k ? c : a);
            for (std::size_t i = 0; i < next.size(); ++i)
                for (std::size_t j = i + 1; j < next.size(); ++j) {
                    const Point from = at(next[i]).c, via = at(k).c, to = at(next[j]).c;
                    const double off = distance_to_segment(via, from, to);
                    if (turn_degrees(from, via, to) < kStraightDegrees && off > kCentreSlack)
                        fault("run|" + name + "|" + std::to_string(k),
                              name + ": the lines " + node_name(next[i]) + "-" + node_name(k) + " and " +
                                  node_name(k) + "-" + node_name(next[j]) + " run on as one line from " +
                                  node_name(next[i]) + " to " + node_name(next[j]) + " that passes over " +
                                  node_name(k) + " " + std::to_string(static_cast<int>(std::lround(off))) +
                                  " px off its centre");
                }
        }
        // The pieces the lines are drawn with lie on joins, and over no node
        // but their own line's ends.
        for (const auto& piece : board.children()) {
            if (!piece || !piece->shown() || std::regex_match(piece->name, own)) continue;
            const platform::Look& l = drawn_look(*piece);
            const auto r = piece->stage_bounds();
            if (l.shape == platform::Shape::none || !l.caption.empty() || !l.glyph.empty() || r.w > 12 || r.h > 12)
                continue;
            const Point p = r.centre();
            const double radius = std::max(r.w, r.h) / 2;
            std::vector<std::pair<int, int>> on;
            for (const auto& j : b.joins)
                if (distance_to_segment(p, at(j.first).c, at(j.second).c) <= radius + 2) on.push_back(j);
            if (on.empty()) {
                fault("piece|" + name + "|" + piece->name,
                      name + ": " + piece->name + " draws a line where the board has no join");
                continue;
            }
            for (int k = 1; k <= b.nodes; ++k) {
                const bool end = std::any_of(on.begin(), on.end(), [k](const auto& j) { return j.first == k || j.second == k; });
                if (!end && meets(at(k), p, p, radius))
                    fault("piece|" + name + "|" + std::to_string(on[0].first) + "|" + std::to_string(on[0].second),
                          name + ": " + piece->name + " of the line from " + node_name(on[0].first) + " to " +
                              node_name(on[0].second) + " lies on " + node_name(k));
            }
        }
    }

    // A ring's track passes over the slots its button turns, and no other.
    void check_tracks(const Board& b, const std::string& name, const DisplayObject& board,
                      const std::vector<Area>& node, const std::regex& own) {
        for (const auto& track : board.children()) {
            if (!track || !track->shown() || std::regex_match(track->name, own)) continue;
            if (drawn_look(*track).shape != platform::Shape::ellipse) continue;
            const Area t = area_of(*track);
            std::set<int> met;
            for (int k = 1; k <= b.nodes; ++k) {
                const Area& n = node[static_cast<std::size_t>(k)];
                if (t.rx <= n.rx && t.ry <= n.ry) continue;  // a picture on a node, not a track
                for (int s = 0; s < 720 && !met.count(k); ++s) {
                    const double a = s * std::numbers::pi / 360;
                    const Point p{t.c.x + t.rx * std::cos(a), t.c.y + t.ry * std::sin(a)};
                    if (meets(n, p, p, kLineHalfWidth)) met.insert(k);
                }
            }
            if (met.empty()) continue;
            const std::vector<int>* best = nullptr;
            std::size_t most = 0;
            for (const auto& cycle : b.cycles) {
                std::size_t n = 0;
                for (int k : cycle) n += met.count(k);
                if (n > most) most = n, best = &cycle;
            }
            for (int k : met)
                if (!best || std::find(best->begin(), best->end(), k) == best->end())
                    fault("track|" + name + "|" + track->name + "|" + std::to_string(k),
                          name + ": its track " + track->name + " passes over " + node_name(k) +
                              ", which that ring does not turn");
        }
    }

    // --- levels drawn with pictures ---

    void check_pictures() {
        YAML::Node room = room_node();
        if (!room) return;
        for (const auto* o : room_objects_) check_drawn_with_picture(*o, 1.0);
        const std::string type = room["type"].as<std::string>();
        if (type != "hub" && type != "subhub" && type != "closeup") return;
        for (const auto* o : room_objects_) {
            if (!o->shown() || o->alpha <= 0 || o->name.rfind("room_", 0) == 0) continue;
            const platform::Look& l = drawn_look(*o);
            if (!l.caption.empty() && l.caption_reason.empty())
                fault("caption|" + path_of(*o) + "|" + l.caption,
                      short_path(path_of(*o)) + " carries the caption \"" + l.caption +
                          "\": let its picture say it, or give its look a caption_reason");
        }
    }

    void check_drawn_with_picture(const DisplayObject& o, double alpha) {
        alpha *= o.alpha;
        if (!o.visible || alpha <= 0) return;
        const platform::Look& l = drawn_look(o);
        if (!o.as_text() && l.shape != platform::Shape::none && l.shape != platform::Shape::backdrop && l.art.empty())
            fault("bare|" + path_of(o), short_path(path_of(o)) + " is drawn as a bare shape (" +
                                             platform::shape_name(l.shape) + "), not a picture");
        for (const auto& c : o.children())
            if (c) check_drawn_with_picture(*c, alpha);
    }

    // --- texts shown for a moment ---

    // The texts on show: a new one, or one gone, is a new screen to look at.
    std::string text_signature() {
        std::string sig;
        sign(host_.stage(), sig);
        return sig;
    }

    static void sign(const DisplayObject& o, std::string& sig) {
        if (!o.visible || o.alpha < 0.5) return;
        const auto* t = o.as_text();
        const platform::Look& l = drawn_look(o);
        if ((t && !t->text.empty()) || !l.caption.empty() || !l.glyph.empty()) {
            sig.append(reinterpret_cast<const char*>(&o), sizeof(&o));
            sig += t ? t->text : l.caption + "|" + l.glyph;
            sig += '\n';
        }
        for (const auto& c : o.children())
            if (c) sign(*c, sig);
    }

    void moment() {
        if (!host_.player().world().level_main()) return;
        std::string sig = text_signature();
        if (sig == last_texts_) return;
        last_texts_ = std::move(sig);
        find_room();
        find_controls();
        renderer_.watch({});
        renderer_.draw(host_.stage());
        check_texts(true);
    }

    void check_items() {
        for (auto a = items_.begin(); a != items_.end(); ++a)
            for (auto b = std::next(a); b != items_.end(); ++b) {
                if (groups_.group(a->first) == groups_.group(b->first)) continue;
                if (a->second.picture != b->second.picture || a->second.fill != b->second.fill) continue;
                if (a->second.captioned && b->second.captioned) continue;
                std::ostringstream o;
                o << "items " << a->first << " and " << b->first << " look alike (" << a->second.picture << ", 0x"
                  << std::hex << a->second.fill << ") and not both carry a caption";
                faults_.push_back(o.str());
            }
    }

    LayoutRun run_;
    YAML::Node level_;
    ItemGroups groups_;
    app::HeadlessHost host_;
    app::Renderer renderer_;
    int line_ = 0;
    std::vector<std::string> faults_;
    std::set<std::string> said_;
    std::map<std::string, SeenItem> items_;
    std::vector<Board> boards_;
    std::set<const DisplayObject*> room_objects_;
    std::set<const DisplayObject*> controls_;
    std::string last_texts_;
};

}  // namespace

std::vector<std::string> layout_faults(const LayoutRun& run) {
    LayoutCheck check(run);
    check.run();
    return check.faults();
}

}  // namespace leveltest
