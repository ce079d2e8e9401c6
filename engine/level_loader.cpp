/*
 * Turns a level file, already parsed into DataNodes, into a LevelData of rooms, clip templates,
 * drop rules, item views and a box, and stops at the first fault by calling fail on the node that
 * holds it; the code after such a call counts on it not returning. One Loader carries the shared
 * state: declared names, backdrops, room references still to be checked and running totals against
 * the level's caps. Order matters, since flags and backdrops must be known before the rooms that
 * use them, and rooms before the hubs, drops and clues that point into them. For a proven file the
 * rooms' own clips are only counted at first, and clips_of reads them when a room is asked for,
 * with its results and totals kept in a RoomReader.
 */
#include "engine/level_loader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "engine/data_file.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "platform/log.h"

namespace engine {
namespace {

using platform::Look;

// Far beyond any clip of the game; keeps a damaged file from asking for absurd timelines.
constexpr int kMaxFrames = 10000;
// What one level may declare and build, each far beyond any real level (the
// largest has about 500 clips and 60 names), so a hostile file is refused
// before it costs time or memory.
constexpr int kMaxClips = 5000;
constexpr long long kMaxFramesInLevel = 200000;
constexpr std::size_t kMaxNames = 2000;

Look rect_look(std::uint32_t fill) {
    Look l;
    l.shape = platform::Shape::rect;
    l.fill = fill;
    return l;
}

// The range is tested while the value is still signed: a negative number cast first would turn
// into a huge unsigned one. 0xFFFFFF passes, 0x1000000 does not.
std::uint32_t read_colour(const DataNode& n) {
    int v = n.as_int();
    if (v < 0 || v > 0xFFFFFF) n.fail("colour out of range (0xRRGGBB)");
    return static_cast<std::uint32_t>(v);
}

// The picture of the level's house on its tile: `screens: picture:`, an icon
// of the item set ("fluent/<icon>"); empty when not given.
std::string read_level_picture(const DataNode& screens) {
    if (!screens.has("picture")) return {};
    std::string art = screens.str("picture");
    std::string why;
    // rfind with position 0 can match only at the very start, so this is a prefix test: an icon
    // path that merely contains "fluent/" further on is refused.
    if (art.rfind("fluent/", 0) != 0) screens["picture"].fail("a level's picture is a fluent/<icon>");
    if (!platform::check_art_name(art, &why)) screens["picture"].fail(why);
    return art;
}

// A named backdrop: {wall, floor, skirting, floor_y, light}.
Look read_backdrop(const DataNode& n) {
    n.only_keys({"wall", "floor", "skirting", "floor_y", "light"});
    Look l;
    l.shape = platform::Shape::backdrop;
    l.fill = read_colour(n.need("wall"));
    // floor_y is what gives a backdrop its floor: with it the floor colour is required and the
    // skirting falls back to that colour; without it a floor or skirting colour is an error rather
    // than being dropped unnoticed.
    if (n.has("floor_y")) {
        l.floor_y = n["floor_y"].as_number();
        if (l.floor_y < 0 || l.floor_y > 360) n["floor_y"].fail("the floor line lies within the view (0..360)");
        l.floor = read_colour(n.need("floor"));
        l.skirting = n.has("skirting") ? read_colour(n["skirting"]) : l.floor;
    } else if (n.has("floor") || n.has("skirting")) {
        n.fail("a floor needs its line (floor_y)");
    }
    if (n.has("light")) {
        l.light = n["light"].as_number();
        if (l.light < 0 || l.light > 1) n["light"].fail("light is 0..1");
    }
    return l;
}

// Whether a key is the field `name` (a fixed-size compare, no library call).
template <std::size_t N>
bool is(std::string_view k, const char (&name)[N]) {
    // N counts the literal's closing zero, so "fill" has N = 5 and four bytes are compared. The
    // size test comes first and keeps memcmp from reading past the end of a shorter key.
    return k.size() == N - 1 && std::memcmp(k.data(), name, N - 1) == 0;
}

// Lays the fields given in the node over `base` and returns the result; fields not given keep the
// base's values. The caller therefore picks the defaults: an empty Look for a clip, a grey
// rectangle for a room, the frame's earlier look for an entry of "looks".
Look read_look(const DataNode& n, Look base) {
    n.each([&](std::string_view k, const DataNode& v) {
        if (is(k, "shape")) {
            platform::Shape s;
            if (!platform::parse_shape(v.as_string(), s)) v.fail("unknown shape '" + v.as_string() + "'");
            base.shape = s;
        } else if (is(k, "fill")) base.fill = read_colour(v);
        else if (is(k, "line")) base.line = read_colour(v);
        else if (is(k, "line_width")) base.line_width = v.as_number();
        else if (is(k, "caption")) base.caption = v.as_string();
        else if (is(k, "caption_size")) base.caption_size = v.as_number();
        else if (is(k, "caption_colour")) base.caption_colour = read_colour(v);
        else if (is(k, "glyph")) base.glyph = v.as_string();
        else if (is(k, "symbol")) base.symbol = v.as_string();
        else if (is(k, "art")) {
            base.art = v.as_string();
            std::string why;
            if (!platform::check_art_name(base.art, &why)) v.fail(why);
        } else if (is(k, "tint")) {
            base.tint = read_colour(v);
            // Recorded apart from the colour, so that a tint of 0x000000 still counts as a tint.
            base.tinted = true;
        } else if (is(k, "stand")) {
            if (!platform::parse_stand(v.as_string(), base.stand)) v.fail("a picture stands on the floor or the wall");
        } else if (is(k, "caption_reason")) {
            base.caption_reason = v.as_string();
            if (base.caption_reason.empty()) v.fail("say why the caption stays");
        } else v.fail("unknown field '" + std::string(k) + "'");
    });
    return base;
}

// Takes the four numbers in one go when the node can hand them over directly, and otherwise reads
// the list item by item, where a wrong item is reported at its own place.
platform::Rect read_rect(const DataNode& n) {
    double v[4];
    if (!n.stored_numbers(v, 4)) {
        // The count must be exactly four before the items are read, because the loop below writes
        // to v[i++] with no bound of its own.
        if (!n.is_list() || n.size() != 4) {
            n.list();  // refuses what is not a list at all
            n.fail("expected [x, y, w, h]");
        }
        std::size_t i = 0;
        n.each_item([&](const DataNode& item) { v[i++] = item.as_number(); });
    }
    platform::Rect r{v[0], v[1], v[2], v[3]};
    if (r.w < 0 || r.h < 0) n.fail("width and height must not be negative");
    return r;
}

// mvN (N from 1, no leading zero) or zoom1.
bool hotspot_name(const std::string& n) {
    if (n == "zoom1") return true;
    // The size test guards the three index reads. "mv1" and "mv12" pass; "mv", "mv0" and "mv01" do
    // not.
    if (n.size() < 3 || n[0] != 'm' || n[1] != 'v' || n[2] == '0') return false;
    return std::all_of(n.begin() + 2, n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Finds a clip by name among a room's clips read so far.
const ClipTemplate* find_in(const std::vector<std::shared_ptr<ClipTemplate>>& clips, const std::string& name) {
    // Null entries are skipped: clips_of leaves such gaps where a room's clips could not be read.
    // The first match wins, and callers keep names unique by asking here before they add a clip.
    for (const auto& c : clips)
        if (c && c->name == name) return c.get();
    return nullptr;
}

// A clip node's fields; "name" and "on" are read apart (kName, kOn), anything
// else is unknown (-1).
enum Field { kind_f, at_f, look_f, looks_f, glyphs_f, frames_f, labels_f, alpha_f, visible_f, hand_f, input_f,
             plays_f, text_f, font_size_f, text_colour_f, bold_f, parts_f, data_f, field_count };
// Chosen above field_count, so neither can be mistaken for an index into slot_of.
constexpr int kName = 100, kOn = 101;
int node_field(std::string_view k) {
    static constexpr std::pair<std::string_view, int> fields[] = {
        {"name", kName},        {"on", kOn},           {"kind", kind_f},   {"at", at_f},           {"look", look_f},
        {"looks", looks_f},     {"glyphs", glyphs_f},  {"frames", frames_f}, {"labels", labels_f}, {"alpha", alpha_f},
        {"visible", visible_f}, {"hand", hand_f},      {"input", input_f}, {"plays", plays_f},     {"text", text_f},
        {"font_size", font_size_f}, {"text_colour", text_colour_f}, {"bold", bold_f}, {"parts", parts_f},
        {"data", data_f}};
    for (const auto& [name, f] : fields)
        if (name == k) return f;
    return -1;
}

// The state of one reading pass. The members that check things share it, so it is used for a
// single level, or for a single room when clips_of reads one later.
struct Loader {
    LevelContext& ctx;
    // Each entry is a node that names a room, with that label. A room may point to one that stands
    // further down the file, so the labels are gathered here and looked up in read once the rooms
    // are all in.
    std::vector<std::pair<DataNode, std::string>> room_refs;
    // A file the build proved loads (every check passed there): each room's
    // own clips are read when the room is first built, and the checks that
    // need them are not repeated.
    bool defer = false;
    // Counts clip nodes at any depth, parts included, but not the background, title and hotspot
    // clips that read_room makes itself.
    int clips = 0;
    long long frames_in_level = 0;
    std::size_t names = 0;
    std::map<std::string, Look, std::less<>> backdrops{};

    // A proven file's rooms are read later, each on its own; the level's caps
    // still hold for the whole level: its clips are counted (and their
    // frames, as far as a clip's own "frames" gives them) before it loads.
    void count_deferred(const DataNode& list) {
        list.each_item([&](const DataNode& c) {
            if (++clips > kMaxClips) c.fail("more than " + std::to_string(kMaxClips) + " clips in the level");
            // An entry that is not a mapping still counts as a clip, but has no fields to look
            // into; it is refused when read_node comes to it.
            if (!c.is_map()) return;
            const DataNode f = c["frames"];
            // Clamped so that one odd value cannot upset the sum: 0 counts as 1 and 20000 as
            // 10000. Without a plain "frames" value the clip counts as one frame, even if its
            // looks or parts would stretch it.
            frames_in_level += f.is_scalar() ? std::clamp(f.as_int(), 1, kMaxFrames) : 1;
            if (frames_in_level > kMaxFramesInLevel)
                c.fail("more than " + std::to_string(kMaxFramesInLevel) + " frames in the level's clips");
            // Parts are clips too and count towards the same totals, so the walk goes down into
            // them.
            count_deferred(c["parts"]);
        });
    }

    void count_names(std::size_t more, const DataNode& where) {
        names += more;
        if (names > kMaxNames) where.fail("more than " + std::to_string(kMaxNames) + " flags and numbers declared");
    }

    // `on` (when given) receives the node's "on" field, which its parent reads.
    std::shared_ptr<ClipTemplate> read_node(const DataNode& n, const std::string& room,
                                            std::optional<DataNode>* on = nullptr) {
        if (!n.is_map()) n.fail("expected a node (a mapping with at least a name)");
        if (++clips > kMaxClips) n.fail("more than " + std::to_string(kMaxClips) + " clips in the level");
        // One pass over the node's keys (the typo check included); each field
        // given is read where it is used.
        constexpr std::uint32_t kNone = ~0u;
        std::uint32_t slot_of[field_count];
        // Slot 0 is a real position, so "not given" needs a value of its own.
        std::fill(std::begin(slot_of), std::end(slot_of), kNone);
        std::uint32_t name_slot = kNone;
        // Only the positions are noted here. The fields are then read in the fixed order below,
        // whatever their order in the file, because several build on earlier ones: looks on
        // glyphs, glyphs on look, and the kind on the rest.
        n.each_key([&](std::string_view k, std::size_t slot) {
            const int f = node_field(k);
            if (f == kName) name_slot = static_cast<std::uint32_t>(slot);
            else if (f == kOn) {
                if (on) on->emplace(n.entry(slot));
            } else if (f < 0) {
                n.entry(slot).fail("unknown field '" + std::string(k) + "'");
            } else {
                slot_of[f] = static_cast<std::uint32_t>(slot);
            }
        });
        // Runs use(value) when the field is given and not empty.
        auto with = [&](Field f, auto&& use) {
            if (slot_of[f] == kNone) return;
            const DataNode v = n.entry(slot_of[f]);
            if (v.present()) use(v);
        };
        auto tmpl = std::make_shared<ClipTemplate>();
        if (name_slot != kNone) {
            const DataNode name = n.entry(name_slot);
            // A name that is absent or empty goes through n.str, so both cases are treated as a
            // required string that was not given.
            tmpl->name = name.present() ? name.as_string() : n.str("name");
        } else {
            tmpl->name = n.str("name");
        }
        tmpl->line = n.line();
        with(at_f, [&](const DataNode& at) { tmpl->at = read_rect(at); });
        with(look_f, [&](const DataNode& look) { tmpl->look = read_look(look, Look{}); });
        // Read ahead of glyphs, looks, labels and parts, which may raise the count but not lower
        // it: frames 3 with a label on frame 8 ends as 8 frames.
        with(frames_f, [&](const DataNode& frames_node) {
            tmpl->frames = frames_node.as_int();
            if (tmpl->frames < 1 || tmpl->frames > kMaxFrames)
                frames_node.fail("frames must lie in 1.." + std::to_string(kMaxFrames));
        });
        // Shorthand for a clip whose frames differ only in their glyph: entry i becomes the look
        // of frame i + 1, a copy of the base look with that glyph. Three glyphs fill frames 1, 2
        // and 3, and the clip gets at least three frames.
        with(glyphs_f, [&](const DataNode& glyphs) {
            auto g = glyphs.as_strings();
            if (g.size() > static_cast<std::size_t>(kMaxFrames)) glyphs.fail("more glyphs than frames a clip may have");
            if (static_cast<int>(g.size()) > tmpl->frames) tmpl->frames = static_cast<int>(g.size());
            for (std::size_t i = 0; i < g.size(); ++i) {
                Look l = tmpl->look;
                l.glyph = std::move(g[i]);
                tmpl->looks[static_cast<int>(i) + 1] = std::move(l);
            }
        });
        with(looks_f, [&](const DataNode& looks) {
            looks.each([&](std::string_view k, const DataNode& v) {
                int f = whole_number(std::string(k), v);
                if (f < 1 || f > kMaxFrames) v.fail("frame numbers lie in 1.." + std::to_string(kMaxFrames));
                auto it = tmpl->looks.find(f);
                // A frame that already has a look from the glyphs is refined, not replaced: a
                // "looks" entry giving only a fill on frame 2 keeps that frame's glyph. Other
                // frames start from the clip's base look.
                Look base = it != tmpl->looks.end() ? it->second : tmpl->look;
                tmpl->looks[f] = read_look(v, std::move(base));
                if (f > tmpl->frames) tmpl->frames = f;
            });
        });
        with(labels_f, [&](const DataNode& labels) {
            labels.each([&](std::string_view k, const DataNode& v) {
                int f = whole_number(std::string(k), v);
                if (f < 1 || f > kMaxFrames) v.fail("frame numbers lie in 1.." + std::to_string(kMaxFrames));
                tmpl->labels[f] = v.as_string();
                // A label beyond the last frame stretches the clip instead of failing, just as a
                // look does.
                if (f > tmpl->frames) tmpl->frames = f;
            });
        });
        with(alpha_f, [&](const DataNode& alpha) { tmpl->alpha = alpha.as_number(); });
        with(visible_f, [&](const DataNode& visible) { tmpl->visible = visible.as_bool(); });
        with(hand_f, [&](const DataNode& hand) { tmpl->hand_cursor = hand.as_bool(); });
        // One field sets both mouse switches, so "input: false" turns off the clip and its
        // children together. Without the field both are on.
        bool input = true;
        with(input_f, [&](const DataNode& input_node) { input = input_node.as_bool(); });
        tmpl->mouse_enabled = input;
        tmpl->mouse_children = input;
        with(plays_f, [&](const DataNode& plays) { tmpl->plays = plays.as_bool(); });
        with(text_f, [&](const DataNode& text) {
            tmpl->is_text = true;
            tmpl->text = text.as_string();
        });
        with(font_size_f, [&](const DataNode& font_size) { tmpl->font_size = font_size.as_number(); });
        with(text_colour_f, [&](const DataNode& text_colour) { tmpl->text_colour = read_colour(text_colour); });
        with(bold_f, [&](const DataNode& bold) { tmpl->bold = bold.as_bool(); });
        with(parts_f, [&](const DataNode& parts) {
            if (parts.is_list()) tmpl->parts.reserve(parts.size());
            parts.each_item([&](const DataNode& p) {
                PartTemplate part;
                std::optional<DataNode> on_node;
                // Recursion: the part is read as a full node with the same checks, and hands back
                // its "on" field through on_node, since the frame range belongs to the parent's
                // timeline and not to the part's own.
                part.tmpl = read_node(p, room, &on_node);
                if (on_node && on_node->present()) {
                    int on[2] = {0, 0};
                    std::size_t count = 0;
                    on_node->each_item([&](const DataNode& f) {
                        const int v = f.as_int();
                        // Only the first two numbers are stored, but all are counted, so a longer
                        // list cannot write past the array and is then refused by its count.
                        if (count < 2) on[count] = v;
                        ++count;
                    });
                    // Both ends are inclusive and count from 1: [3, 7] is accepted and gives the
                    // parent at least 7 frames, and [4, 4] means a single frame. [0, 2] and [5, 3]
                    // are refused.
                    if (count != 2 || on[0] < 1 || on[1] < on[0] || on[1] > kMaxFrames)
                        on_node->fail("expected [first, last] frames within 1.." + std::to_string(kMaxFrames));
                    part.first = on[0];
                    part.last = on[1];
                    if (on[1] > tmpl->frames) tmpl->frames = on[1];
                }
                tmpl->parts.push_back(std::move(part));
            });
        });
        // The kind's factory runs after the other fields are in, so it gets a template whose
        // frames, looks, labels and parts are already filled.
        bool has_kind = false;
        with(kind_f, [&](const DataNode& kind) {
            has_kind = true;
            tmpl->kind = kind.as_string();
            const KindFactory* f = KindRegistry::instance().find(tmpl->kind);
            if (!f) {
                std::string known;
                for (auto& k : KindRegistry::instance().names()) known += (known.empty() ? "" : ", ") + k;
                kind.fail("unknown kind '" + tmpl->kind + "' (known: " + known + ")");
            }
            // is_text is set only when a "text" field was present, so the slot used here is known
            // to be filled.
            if (tmpl->is_text) n.entry(slot_of[text_f]).fail("a kind's clip cannot be a text");
            KindBuild b{n, slot_of[data_f] != kNone ? n.entry(slot_of[data_f]) : n["data"], *tmpl, ctx, room};
            // The factory gets the same list of room references, so a label it adds there is
            // looked up with those of the rooms.
            b.room_refs = &room_refs;
            (*f)(b);
            tmpl->forget_builds();
        });
        if (!has_kind) with(data_f, [&](const DataNode& data) { data.fail("data given without a kind"); });
        // Added last, when glyphs, looks, labels and parts have had their chance to raise the
        // count. Parts have already added their own: a clip of 20 frames with two parts of 10 adds
        // 40 in all.
        frames_in_level += tmpl->frames;
        if (frames_in_level > kMaxFramesInLevel)
            n.fail("more than " + std::to_string(kMaxFramesInLevel) + " frames in the level's clips");
        return tmpl;
    }

    // Returns the name it was given, so a caller can check and store it in one expression. Only
    // flags already in ctx.var pass, which is why read_var has to run before anything that names a
    // flag.
    std::string flag(const DataNode& where, const std::string& name) {
        if (!ctx.var.has_flag(name)) where.fail("undeclared flag '" + name + "' (declare it under var.flags)");
        return name;
    }

    // Accepts one name or a list of names; an absent node gives an empty list.
    std::vector<std::string> flags(const DataNode& where) {
        std::vector<std::string> out;
        if (!where.present()) return out;
        if (where.is_scalar()) return {flag(where, where.as_string())};
        where.each_item([&](const DataNode& e) { out.push_back(flag(e, e.as_string())); });
        return out;
    }

    void read_var(const DataNode& v) {
        if (!v.present()) return;
        v.only_keys({"flags", "numbers"});
        for (auto& e : v["flags"].list()) {
            if (e.is_map()) {
                e.only_keys({"name", "initial"});
                // One entry may stand for several names. Each expanded name counts towards the
                // cap, and the entry's initial value goes to all of them.
                auto expanded = expand_names(e.str("name"), e);
                count_names(expanded.size(), e);
                for (auto& nm : expanded) ctx.var.declare_flag(nm, e.boolean_or("initial", false));
                continue;
            }
            auto expanded = expand_names(e.as_string(), e);
            count_names(expanded.size(), e);
            for (auto& nm : expanded) {
                if (ctx.var.has_number(nm)) e.fail("'" + nm + "' is a number");
                ctx.var.declare_flag(nm);
            }
        }
        // Numbers come after the flags, so a name used for both within the file is caught here.
        // Var::kPause is the one name allowed to be both.
        for (auto& [k, val] : v["numbers"].entries()) {
            count_names(1, val);
            if (ctx.var.has_flag(k) && k != Var::kPause) val.fail("'" + k + "' is already a flag");
            ctx.var.declare_number(k, val.as_number());
        }
    }

    // Appends to `out`, which already holds the room's background and title, so a clip whose name
    // clashes with one of those is refused as well. The check comes before the push, or a clip
    // would find itself.
    void read_clips(const std::string& label, const DataNode& list, std::vector<std::shared_ptr<ClipTemplate>>& out) {
        list.each_item([&](const DataNode& c) {
            auto tmpl = read_node(c, label);
            if (find_in(out, tmpl->name)) c["name"].fail("two clips named '" + tmpl->name + "' in room " + label);
            out.push_back(std::move(tmpl));
        });
    }

    // Builds the room's clip list in a fixed order: background, title if given, the room's own
    // clips, then the hotspots. clips_of relies on this order when it puts a deferred room
    // together.
    Room read_room(const std::string& label, const DataNode& n) {
        Room r;
        r.label = label;
        // room_frame gives 0 for a label outside p1..p36, so the frame number also serves as the
        // label check.
        r.frame = room_frame(label);
        if (!r.frame) n.fail("room labels are p1..p36, not '" + label + "'");
        n.only_keys({"type", "title", "look", "backdrop", "visited", "back", "arrows", "hotspots", "exit_door", "clips"});
        std::string type = n.str("type");
        if (type == "hub") r.type = RoomType::hub;
        else if (type == "subhub") r.type = RoomType::subhub;
        else if (type == "closeup") r.type = RoomType::closeup;
        else if (type == "item_view") r.type = RoomType::item_view;
        else if (type == "final") r.type = RoomType::final;
        else n["type"].fail("unknown room type '" + type + "' (hub, subhub, closeup, item_view, final)");

        auto bg = std::make_shared<ClipTemplate>();
        bg->name = "room_" + label;
        bg->at = {0, 40, 800, 360};
        if (n.has("backdrop")) {
            if (n.has("look")) n["look"].fail("a view has a backdrop or a look, not both");
            auto it = backdrops.find(n.str("backdrop"));
            if (it == backdrops.end()) n["backdrop"].fail("no backdrop '" + n.str("backdrop") + "' (see backdrops)");
            bg->look = it->second;
        } else {
            // The room's look starts from a plain grey rectangle, so a room may give only the
            // fields it wants changed.
            bg->look = read_look(n["look"], rect_look(0x505050));
        }
        // The background fills the view and must not take clicks meant for the clips above it.
        bg->mouse_enabled = false;
        r.clips.push_back(bg);
        if (n.has("title")) {
            auto t = std::make_shared<ClipTemplate>();
            t->name = "room_title";
            t->is_text = true;
            t->text = n.str("title");
            t->at = {200, 44, 400, 26};
            t->font_size = 18;
            t->text_colour = 0xFFFFFF;
            t->bold = true;
            t->mouse_enabled = false;
            r.clips.push_back(t);
        }
        if (n.has("visited")) r.visited = flag(n["visited"], n.str("visited"));
        if (n.has("back")) {
            r.back = n.str("back");
            // Only noted here; the room it names may not have been read yet.
            room_refs.emplace_back(n["back"], r.back);
        }
        if (n.has("arrows")) {
            DataNode a = n["arrows"];
            a.only_keys({"left", "right"});
            if (a.has("left")) r.left = a.boolean("left");
            if (a.has("right")) r.right = a.boolean("right");
        }
        // A deferred room remembers where its own clips belong and how many there are. With a
        // title and 12 clips, pending_at is 2 and pending is 12, while the hotspots added below go
        // straight to index 2 onwards until clips_of makes room for the others.
        if (defer) {
            r.pending_at = r.clips.size();
            r.pending = n["clips"].size();
            count_deferred(n["clips"]);
        } else {
            read_clips(label, n["clips"], r.clips);
        }
        n["hotspots"].each_item([&](const DataNode& h) {
            h.only_keys({"name", "to", "at", "look", "visible"});
            Hotspot hs;
            hs.name = h.str("name");
            if (!hotspot_name(hs.name)) h["name"].fail("hotspots are named mvN or zoom1");
            hs.to = h.str("to");
            room_refs.emplace_back(h["to"], hs.to);
            auto tmpl = std::make_shared<ClipTemplate>();
            tmpl->name = hs.name;
            tmpl->line = h.line();
            tmpl->at = read_rect(h.need("at"));
            if (h.has("look")) {
                tmpl->look = read_look(h["look"], rect_look(0x808080));
            } else {
                tmpl->look = rect_look(0xFFFFFF);
                tmpl->alpha = 0;  // tappable, not drawn over the room's art
            }
            tmpl->hand_cursor = true;
            tmpl->visible = h.boolean_or("visible", true);
            // Looked up before the hotspot joins r.clips, so it cannot match itself. The name must
            // differ from the room's clips and from earlier hotspots. With deferral the room's
            // clips are not in the list yet, so the check is left out.
            if (!defer && r.find_clip(hs.name)) h["name"].fail("two clips named '" + hs.name + "' in room " + label);
            hs.tmpl = tmpl;
            r.clips.push_back(std::move(tmpl));
            r.hotspots.push_back(std::move(hs));
        });
        if (n.has("exit_door")) {
            DataNode e = n["exit_door"];
            e.only_keys({"clip", "when", "from"});
            ExitDoorStart d;
            d.clip = e.str("clip");
            d.when = flags(e["when"]);
            // Null in a deferred room, where the door clip has not been read; the frame and label
            // checks below are then passed over through their `door &&`.
            const ClipTemplate* door = defer ? nullptr : r.find_clip(d.clip);
            if (!door && !defer) e["clip"].fail("no clip '" + d.clip + "' stands in room " + label);
            DataNode from = e.need("from");
            std::string fs = from.as_string();
            // The first character decides: "12" is a frame number, "open" a label, so a label
            // starting with a digit cannot be given here. The cast matters because isdigit is
            // undefined for negative char values.
            if (!fs.empty() && std::isdigit(static_cast<unsigned char>(fs[0]))) {
                d.from_frame = from.as_int();
                if (door && (d.from_frame < 1 || d.from_frame > door->frames)) from.fail("frame out of range of " + d.clip);
            } else {
                d.from_label = fs;
                if (door && !door->frame_of(fs)) from.fail("clip " + d.clip + " has no frame labelled '" + fs + "'");
            }
            r.exit_door = d;
        }
        return r;
    }

    // Reads one rule of what a target accepts and what follows, and checks it against the room's
    // clips, so the rooms must already be in L. In a deferred level target and state stay null and
    // the checks that need them are skipped.
    void read_drop(const DataNode& n, LevelData& L) {
        n.only_keys({"room", "item", "set", "size", "any_of", "target", "state", "when_frame", "when_label", "sets",
                     "play_from", "complete_flag", "display_only"});
        DropRule d;
        d.line = n.line();
        d.room = n.str("room");
        const Room* room = L.room(d.room);
        if (!room) n["room"].fail("no room '" + d.room + "'");
        // Each has() adds 0 or 1, so the sum is the number of forms given; none at all is refused
        // as well as two or three.
        int forms = n.has("item") + n.has("set") + n.has("any_of");
        if (forms != 1) n.fail("a rule accepts exactly one of item, set (with size) or any_of");
        d.target = n.str("target");
        // The clip whose frame is tested and played is the target itself unless another is named.
        d.state = n.str_or("state", d.target);
        // A proven file's rooms are read later: their clips were checked at build.
        const ClipTemplate* target = defer ? nullptr : room->find_path(d.target);
        if (!target && !defer) n["target"].fail("no clip '" + d.target + "' stands in room " + d.room);
        const ClipTemplate* state = defer ? nullptr : room->find_path(d.state);
        if (!state && !defer) n["state"].fail("no clip '" + d.state + "' stands in room " + d.room);
        if (n.has("when_frame") && n.has("when_label")) n.fail("give when_frame or when_label, not both");
        if (n.has("when_label")) {
            d.when_label = n.str("when_label");
            if (state && !state->frame_of(d.when_label)) n["when_label"].fail(d.state + " has no label '" + d.when_label + "'");
        } else {
            d.when_frame = n.integer_or("when_frame", 1);
            if (state && (d.when_frame < 1 || d.when_frame > state->frames)) n["when_frame"].fail("frame out of range of " + d.state);
        }
        if (n.has("play_from")) {
            DataNode p = n["play_from"];
            std::string s = p.as_string();
            if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
                d.play_frame = p.as_int();
            } else {
                d.play_label = s;
                if (state && !state->frame_of(s)) p.fail(d.state + " has no label '" + s + "'");
            }
        } else {
            // By default play starts one frame past the waiting frame: when_frame 3 gives 4. A
            // label's frame number is not looked up for this, so with when_label the default is
            // frame 2.
            d.play_frame = d.when_label.empty() ? d.when_frame + 1 : 2;
        }
        d.display_only = n.boolean_or("display_only", false);
        // Also catches the default: a state clip of one frame with no when_frame gets play_frame
        // 2, which is refused unless the rule is display_only. A start given as a label was
        // checked above.
        if (state && !d.display_only && d.play_label.empty() && (d.play_frame < 1 || d.play_frame > state->frames))
            n.fail("play_from frame " + std::to_string(d.play_frame) + " is beyond " + d.state + "'s " +
                   std::to_string(state->frames) + " frames");
        if (n.has("item")) {
            d.accept = DropRule::Accept::item;
            d.item = n.str("item");
            // Called for its check alone: an item "key" needs a declared flag "key_hitted".
            flag(n["item"], d.item + "_hitted");
        } else if (n.has("set")) {
            d.accept = DropRule::Accept::set;
            d.prefix = n.str("set");
            d.size = n.integer("size");
            if (d.size < 1 || d.size > 99) n["size"].fail("size must lie in 1..99");
            // The members of a set are numbered from 1: prefix "gem" with size 3 needs the flags
            // gem1_hitted to gem3_hitted, and the target needs a part for each of gem1 to gem3.
            for (int k = 1; k <= d.size; ++k) {
                std::string m = d.prefix + std::to_string(k);
                flag(n["set"], m + "_hitted");
                if (target && !target->find_part(m))
                    n["target"].fail(d.target + " has no slot part '" + m + "' for member " + std::to_string(k));
            }
        } else {
            d.accept = DropRule::Accept::any_of;
            d.any_of = n["any_of"].as_strings();
            if (d.any_of.empty()) n["any_of"].fail("empty list");
            // No flag name is derived from the items in this form, so the rule has to name its
            // own.
            if (!n.has("sets")) n.fail("an any_of rule names the flags it sets (sets: [...])");
        }
        if (d.accept != DropRule::Accept::set && n.has("size")) n["size"].fail("size belongs to set rules");
        d.sets = flags(n["sets"]);
        if (n.has("complete_flag")) {
            if (d.accept != DropRule::Accept::set) n["complete_flag"].fail("complete_flag belongs to set rules");
            d.complete_flag = flag(n["complete_flag"], n.str("complete_flag"));
        }
        if (d.display_only && d.accept != DropRule::Accept::set) n["display_only"].fail("display_only belongs to set rules");
        L.drops.push_back(d);
    }

    // Which views show each lock's code. The game never reads these; the clue
    // check does, so a wrong name here must fail where it is written.
    void read_clues(const DataNode& list, const LevelData& L) {
        std::set<std::string> seen;
        for (auto& n : list.list()) {
            n.only_keys({"lock", "by", "parts", "none"});
            if (n.has("by") && n.str("by") != "glyph" && n.str("by") != "fill")
                n["by"].fail("a clue is read by glyph (the default) or by fill");
            const std::string lock = n.str("lock");
            const auto slash = lock.find('/');
            // A lock "p3/board.dial" splits at the first slash into room p3 and path board.dial.
            // Without a slash lock_room is null and the next line refuses it, so slash + 1 further
            // down starts from a real position.
            const Room* lock_room = slash == std::string::npos ? nullptr : L.room(lock.substr(0, slash));
            if (!lock_room) n["lock"].fail("a lock is named as room/path, with a room of this level");
            const std::string lock_path = lock.substr(slash + 1);
            const ClipTemplate* lk = lock_room->find_path(lock_path);
            // The clip must exist and also have a kind; a plain clip is not accepted as a lock.
            if (!lk || lk->kind.empty()) n["lock"].fail("no small clip '" + lock_path + "' in " + lock.substr(0, slash));
            if (!seen.insert(lock).second) n["lock"].fail("lock '" + lock + "' is given twice");
            // A lock gives either parts or a reason for having none. The `continue` skips the
            // parts checks, which would otherwise demand at least one part.
            if (n.has("none")) {
                if (n.has("parts")) n["none"].fail("a lock with parts needs no reason for having none");
                if (n.str("none").empty()) n["none"].fail("say why the lock needs no clue");
                continue;
            }
            if (n.need("parts").list().empty()) n["parts"].fail("a lock's clue has at least one part");
            for (auto& p : n["parts"].list()) {
                p.only_keys({"view", "shows", "dials", "frame"});
                const std::string view = p.str("view");
                const Room* r = L.room(view);
                if (!r) p["view"].fail("no room '" + view + "'");
                if (p.need("shows").as_strings().empty()) p["shows"].fail("name what the view shows");
                for (auto& s : p["shows"].as_strings())
                    if (!r->find_path(s)) p["shows"].fail("no '" + s + "' in " + view);
                // Dials are parts of the lock's clip, whereas the names under "shows" are paths in
                // the room where the clue is seen.
                for (auto& d : p["dials"].list())
                    if (!lk->find_part(d.as_string())) d.fail("no part '" + d.as_string() + "' in " + lock_path);
                if (p.has("frame") && p["frame"].as_int() < 1) p["frame"].fail("frames count from 1");
            }
        }
    }

    // Reads the whole file in dependency order: names, backdrops, rooms, then whatever refers to
    // rooms. Moving a step up can make correct files fail, for instance a room's "visited" flag if
    // read_var had not run.
    std::shared_ptr<LevelData> read(const DataNode& top) {
        if (!top.is_map()) top.fail("a level file is a mapping (level, name, var, hubs, rooms, drops...)");
        top.only_keys({"level", "name", "music", "store_link", "screens", "walkthrough", "var", "backdrops", "hubs",
                       "rooms", "item_views", "box", "drops", "clues"});
        auto L = std::make_shared<LevelData>();
        L->file = top.file();
        L->number = top.integer("level");
        L->name = top.str("name");
        L->music = top.str_or("music", "bgsnd");
        L->store_link = top.boolean_or("store_link", true);
        if (top.has("screens")) {
            DataNode s = top["screens"];
            s.only_keys({"title", "instructions", "picture"});
            L->title = s.str_or("title", L->name);
            L->instructions = s.strings_or_empty("instructions");
            L->picture = read_level_picture(s);
        } else {
            L->title = L->name;
        }
        L->walkthrough = top.strings_or_empty("walkthrough");
        read_var(top["var"]);
        for (auto& [name, b] : top["backdrops"].entries()) backdrops[name] = read_backdrop(b);
        L->hubs = top.strings("hubs");
        if (L->hubs.empty()) top["hubs"].fail("a level has at least one hub");
        for (auto& [label, rn] : top.need("rooms").entries()) {
            if (L->rooms.count(label)) rn.fail("room '" + label + "' given twice");
            L->rooms[label] = read_room(label, rn);
        }
        // The hub labels were read before the rooms and can be looked up only now. The index lets
        // a failure point at the very entry in the list.
        for (std::size_t i = 0; i < L->hubs.size(); ++i) {
            const Room* r = L->room(L->hubs[i]);
            if (!r) top["hubs"].at(i).fail("no room '" + L->hubs[i] + "'");
            if (r->type != RoomType::hub && r->type != RoomType::subhub)
                top["hubs"].at(i).fail("'" + L->hubs[i] + "' is not a hub");
        }
        if (!L->room("p1")) top["rooms"].fail("the level has no room p1 (set-up goes there)");
        // Every room is in the map by now, so references to later rooms resolve as well as those
        // to earlier ones.
        for (auto& [where, label] : room_refs)
            if (!L->room(label)) where.fail("no room '" + label + "'");
        // item views
        std::set<std::string> view_labels;
        // The labels of all the views, the box's included, are gathered before any item view is
        // built, because the default "except" set below needs the complete list and not only the
        // views read so far.
        for (auto& v : top["item_views"].list()) view_labels.insert(v.str("view"));
        if (top.has("box")) view_labels.insert(top["box"].str("view"));
        for (auto& v : top["item_views"].list()) {
            v.only_keys({"item", "view", "close", "reward", "except"});
            ItemView iv;
            iv.item = v.str("item");
            iv.view = v.str("view");
            const Room* r = L->room(iv.view);
            if (!r) v["view"].fail("no room '" + iv.view + "'");
            std::string close = v.str_or("close", "reshow");
            if (close == "reshow") iv.close = CloseKind::reshow;
            else if (close == "consume_when_taken") iv.close = CloseKind::consume_when_taken;
            else if (close == "none") iv.close = CloseKind::none;
            else v["close"].fail("unknown close '" + close + "' (reshow, consume_when_taken, none)");
            // Only an item_view room shows the close button; elsewhere the viewed
            // item would stay hidden for good.
            if (r->type != RoomType::item_view && !(iv.close == CloseKind::none && r->type == RoomType::final))
                v["view"].fail("room " + iv.view + " is not of type item_view");
            if (iv.close == CloseKind::consume_when_taken) {
                iv.reward = v.str("reward");
                // A reward "coin" needs a declared flag "coin_taken".
                flag(v["reward"], iv.reward + "_taken");
            }
            // A list given here replaces the default set and does not add to it. Without one, the
            // set holds all the view labels, this view's own included.
            if (v.has("except")) {
                for (auto& e : v["except"].as_strings()) iv.except.insert(e);
            } else {
                iv.except = view_labels;
            }
            L->item_views.push_back(iv);
        }
        if (top.has("box")) {
            DataNode b = top["box"];
            b.only_keys({"view", "prefix", "size"});
            BoxView bv;
            bv.view = b.str("view");
            if (!L->room(bv.view)) b["view"].fail("no room '" + bv.view + "'");
            if (L->room(bv.view)->type != RoomType::item_view) b["view"].fail("room " + bv.view + " is not of type item_view");
            bv.prefix = b.str("prefix");
            bv.size = b.integer("size");
            if (bv.size < 1 || bv.size > 9) b["size"].fail("a box holds 1..9 members");
            flag(b, "seen1");
            flag(b, "boxmcTaken");
            // Prefix "part" with size 3 needs part1_hitted, part2_hitted and part3_hitted, on top
            // of the two fixed flags above.
            for (int k = 1; k <= bv.size; ++k) flag(b["prefix"], bv.prefix + std::to_string(k) + "_hitted");
            if (!defer && !L->room(bv.view)->find_path("board6.boxmc")) b["view"].fail("room " + bv.view + " has no board6.boxmc");
            L->box = bv;
        }
        // Comes after the rooms because read_drop looks up its room and, in a level read in full,
        // the clips within it.
        for (auto& d : top["drops"].list()) read_drop(d, *L);
        // The game never reads the clues; a proven file's were checked at build.
        if (!defer) read_clues(top["clues"], *L);
        return L;
    }
};

}  // namespace

// Maps p1 to 17 and p36 to 52, one frame per room. It returns 0 for anything else, including "p0",
// "p07" and "p37", and callers take 0 as "no such room".
int room_frame(const std::string& label) {
    // p1..p36, no leading zero
    if (label.size() < 2 || label.size() > 3 || label[0] != 'p' || label[1] < '1' || label[1] > '9') return 0;
    int n = label[1] - '0';
    if (label.size() == 3) {
        if (label[2] < '0' || label[2] > '9') return 0;
        n = n * 10 + (label[2] - '0');
    }
    return n <= 36 ? 16 + n : 0;
}

// Searches the room's top level only, not the parts. In a deferred room this list holds just the
// background, title and hotspots; the others come from clips_of.
const ClipTemplate* Room::find_clip(const std::string& name) const { return find_in(clips, name); }

// Walks a dotted path: "board.slot" finds the clip "board" in the room and then the part "slot"
// within it. It gives null as soon as one step is not found.
const ClipTemplate* Room::find_path(const std::string& dotted) const {
    std::size_t start = 0;
    const ClipTemplate* cur = nullptr;
    // The <= lets a trailing dot produce one last, empty name, which is looked up like the others
    // instead of being ignored.
    while (start <= dotted.size()) {
        auto dot = dotted.find('.', start);
        std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // A failed step returns at once, so a null cur here can only mean the first step, which
        // searches the room rather than a clip.
        if (!cur) cur = find_clip(part);
        else {
            auto* p = cur->find_part(part);
            cur = p ? p->tmpl.get() : nullptr;
        }
        if (!cur) return nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return cur;
}

bool DropRule::accepts(const std::string& name) const {
    switch (accept) {
        case Accept::item: return name == item;
        case Accept::set: return member(name) > 0;
        case Accept::any_of:
            for (const auto& a : any_of)
                if (a == name) return true;
            return false;
    }
    return false;
}

// Gives the member's number within the set, or 0 for rules of another form and for numbers beyond
// the size: with size 3, number 3 is returned as it is and number 4 becomes 0. accepts relies on 0
// meaning "not a member".
int DropRule::member(const std::string& name) const {
    if (accept != Accept::set) return 0;
    int k = member_number(name, prefix);
    return k >= 1 && k <= size ? k : 0;
}

const Room* LevelData::room(const std::string& label) const {
    auto it = rooms.find(label);
    return it == rooms.end() ? nullptr : &it->second;
}

// The box's view counts as an item view too, though it is stored apart from the list.
bool LevelData::is_item_view_label(const std::string& label) const {
    if (box && box->view == label) return true;
    for (const auto& v : item_views)
        if (v.view == label) return true;
    return false;
}

// What a deferred level needs to read its rooms later. The context is held by plain pointer, so it
// must live as long as rooms may still be read. The map does not move its elements when others are
// added, so references handed out by clips_of stay valid.
struct LevelData::RoomReader {
    DataNode root;  // keeps the file's bytes
    LevelContext* ctx = nullptr;
    std::map<std::string, std::vector<std::shared_ptr<ClipTemplate>>> read;  // by room label
    // What the rooms read so far built: the level's caps hold across them.
    int clips = 0;
    long long frames_in_level = 0;
};

// Gives a room's full clip list and reads it on the first call. The method is const, yet it fills
// the cache behind `reader`. Rooms with nothing pending, or of a level read in full, return their
// own list directly.
const std::vector<std::shared_ptr<ClipTemplate>>& LevelData::clips_of(const Room& room) const {
    if (!room.pending || !reader) return room.clips;
    auto [it, fresh] = reader->read.try_emplace(room.label);
    auto& out = it->second;
    // Found from an earlier call. A room that failed to read also has its entry, so it is not
    // tried and logged again.
    if (!fresh) return out;
    const auto at = static_cast<std::ptrdiff_t>(std::min(room.pending_at, room.clips.size()));
    // Starts with the background and title, so read_clips refuses clashes with their names just as
    // in a full read.
    out.assign(room.clips.begin(), room.clips.begin() + at);
    try {
        // A fresh Loader has defer off, so the clips are now really read and checked. Room
        // references it gathers are dropped with it, and backdrops are not needed for clips alone.
        Loader l{*reader->ctx, {}};
        l.clips = reader->clips;
        l.frames_in_level = reader->frames_in_level;
        // Kept whether the room reads or fails part way.
        struct Keep {
            // Its destructor copies the totals back on leaving the try block, before the catch
            // body runs. It is declared after `l` and so destroyed before it, while the reference
            // still holds.
            RoomReader& reader;
            const Loader& l;
            ~Keep() {
                reader.clips = l.clips;
                reader.frames_in_level = l.frames_in_level;
            }
        } keep{*reader, l};
        l.read_clips(room.label, reader->root["rooms"][room.label]["clips"], out);
    } catch (const std::exception& e) {
        // Only a file whose proof was forged gets here: the room stays empty.
        platform::log_error("room " + room.label + " shown without its clips: " + e.what());
        // Drops the clips read before the failure, leaving only the background and title.
        out.resize(static_cast<std::size_t>(at));
    }
    // After a failure this fills the gap with null pointers, so the hotspots keep the indexes they
    // would have had: with 2 clips in front and 12 pending they start at 14 either way. After a
    // full read the size already fits and nothing changes.
    out.resize(static_cast<std::size_t>(at) + room.pending);
    out.insert(out.end(), room.clips.begin() + at, room.clips.end());
    return out;
}

// The choice to defer is made before reading, because it changes what read_room and read_drop can
// check.
std::shared_ptr<LevelData> parse_level(const DataNode& root, LevelContext& ctx) {
    Loader l{ctx, {}};
    l.defer = root.proven();
    auto data = l.read(root);
    // Only a deferred level gets a reader; without one clips_of returns the room's own list. The
    // totals start at 0, since the clips were merely counted so far and are counted again as each
    // room is read.
    if (l.defer) data->reader = std::make_shared<LevelData::RoomReader>(LevelData::RoomReader{root, &ctx, {}, 0, 0});
    return data;
}

// Fetches just the name and picture, without a LevelContext and without reading variables or
// rooms, so a level can be listed cheaply. The picture goes through the same check as in a full
// read.
LevelCard read_level_card(const DataNode& root) {
    if (!root.is_map()) root.fail("a level file is a mapping (level, name, var, hubs, rooms, drops...)");
    LevelCard c;
    c.name = root.str("name");
    if (root.has("screens")) c.picture = read_level_picture(root["screens"]);
    return c;
}

// The node parsed here is a temporary; for a deferred level the copy in RoomReader is what
// outlives the call.
std::shared_ptr<LevelData> parse_level(const std::string& text, const std::string& file, LevelContext& ctx) {
    return parse_level(read_data(text, file), ctx);
}

}  // namespace engine
