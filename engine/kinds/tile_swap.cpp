// TileSwap: tiles b1..bN exchanged in pairs by two taps until every tile bK
// lies on its home marker mK (bounding boxes overlapping) while the gate holds.
// The ring variant exchanges only tiles in neighbouring slots of a closed ring
// (slot numbers differing by 1, or the last and the first).
//
//   - name: door1
//     kind: TileSwap
//     frames: 14
//     data:
//       variant: ring               # or free
//       start: [5, 8, 1, 2, 6, 7, 3, 4]   # ring: the tile in slot k, which lies on marker mk
//       solved: check12
//       gate: [check4]              # optional
//       clue: clue1                 # optional
//       run: {from: 3, last: 14}
//       ending: {offer: key2}
//       front: {prefix: icon, size: 7}    # optional: behind a front stage
//     parts: tiles b1..bN and markers m1..mN on the puzzle frame
//
// The tiles' rectangles are the layout: the loader checks that a tile resting
// in any slot overlaps that slot's marker and no other, that no two slots share
// a marker, and, for the ring, that tile start[k] starts on marker mk. Since
// exchanges of neighbours (let alone of any two) reach every order of the
// tiles, a layout that passes can always be solved. Taps during a move are ignored; the pair
// moves 101 ms after the second tap, takes 0.3 s and is released 301 ms later
// (a refused ring pair is released 101 ms after the delay), then the test runs.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace engine {
namespace {

constexpr std::int64_t kPairDelayMs = 101;
constexpr std::int64_t kMoveMs = 300;
constexpr std::int64_t kReleaseMs = 301;

struct SwapData {
    int n = 0;
    bool ring = false;
    std::vector<int> start;  // ring: start[k-1] is the tile in slot k
    std::vector<std::string> gate;
    std::string solved;
    std::string clue;
    int puzzle_frame = 1;
    int run_from = 2;
};

// What one build of the puzzle holds while its view is shown.
struct SwapState {
    int temp = 0;                // the tile selected first, 0 when none
    bool moved = false;          // a pair is on its way
    std::vector<bool> select;    // index K
    std::vector<int> slot;       // ring: index K, the slot tile K occupies now
};

std::string tile(int k) { return "b" + std::to_string(k); }
std::string marker(int k) { return "m" + std::to_string(k); }

platform::GlowFilter selection_glow() {
    platform::GlowFilter g;
    g.colour = 0xFFFFFF;
    g.alpha = 1;
    g.blur_x = 10;
    g.blur_y = 10;
    g.strength = 2;
    g.quality = 1;
    g.inner = true;
    return g;
}

// A straight move over 0.3 s with the tweening facility's default easing.
platform::TweenSpec move_to(double x, double y) {
    platform::TweenSpec spec;
    spec.to = {{platform::Prop::x, x}, {platform::Prop::y, y}};
    spec.duration_ms = kMoveMs;
    return spec;
}

DataNode part_node(const KindBuild& b, const std::string& name) {
    for (const DataNode& p : b.node["parts"].list())
        if (p.str_or("name", "") == name) return p;
    return b.node;
}

platform::Rect centred_at(const platform::Rect& size_of, platform::Point c) {
    return {c.x - size_of.w / 2, c.y - size_of.h / 2, size_of.w, size_of.h};
}

// Every tile resting in any slot must overlap that slot's marker alone, and the
// slots' markers must be m1..mN once each, or some tile could never get home.
void check_layout(const KindBuild& b, const SwapData& d) {
    std::vector<platform::Rect> tiles(d.n + 1), markers(d.n + 1);
    for (int k = 1; k <= d.n; ++k) {
        tiles[k] = b.tmpl.find_part(tile(k))->tmpl->at;
        markers[k] = b.tmpl.find_part(marker(k))->tmpl->at;
        if (tiles[k].empty()) part_node(b, tile(k)).fail("tile " + tile(k) + " needs a size (`at`)");
        if (markers[k].empty()) part_node(b, marker(k)).fail("marker " + marker(k) + " needs a size (`at`)");
    }
    // Slot s is where tile s starts (free) or where tile start[s] starts (ring).
    std::vector<int> slot_marker(d.n + 1, 0);
    std::set<int> used;
    for (int s = 1; s <= d.n; ++s) {
        const int starter = d.ring ? d.start[s - 1] : s;
        const platform::Point c = tiles[starter].centre();
        for (int t = 1; t <= d.n; ++t) {
            std::vector<int> hit;
            const platform::Rect r = centred_at(tiles[t], c);
            for (int m = 1; m <= d.n; ++m)
                if (r.intersects(markers[m])) hit.push_back(m);
            if (hit.size() != 1)
                part_node(b, tile(t)).fail("tile " + tile(t) + " resting where " + tile(starter) + " starts overlaps " +
                                           std::to_string(hit.size()) + " markers; it must overlap exactly one");
            if (t == 1) slot_marker[s] = hit[0];
            else if (slot_marker[s] != hit[0])
                part_node(b, tile(t)).fail("tiles of different sizes rest on different markers in one slot");
        }
        if (d.ring && slot_marker[s] != s)
            part_node(b, tile(starter)).fail("tile " + tile(starter) + " starts in slot " + std::to_string(s) +
                                             " and must lie on marker " + marker(s));
        if (!used.insert(slot_marker[s]).second)
            part_node(b, marker(slot_marker[s])).fail("two slots share marker " + marker(slot_marker[s]));
    }
}

class TileSwapPuzzle {
public:
    TileSwapPuzzle(LevelContext* ctx, std::shared_ptr<const SwapData> d) : ctx_(ctx), d_(std::move(d)) {}

    // Set-up on the puzzle frame, on every build.
    void set_up(platform::Clip& clip) const {
        if (stop_or_end_solved(clip, d_->solved, ctx_->var)) return;
        auto state = std::make_shared<SwapState>();
        state->select.assign(d_->n + 1, false);
        state->slot.assign(d_->n + 1, 0);
        if (d_->ring)
            for (int k = 1; k <= d_->n; ++k) state->slot[d_->start[k - 1]] = k;
        std::weak_ptr<platform::DisplayObject> weak = clip.self();
        for (int k = 1; k <= d_->n; ++k) {
            if (auto m = clip.child(marker(k))) m->mouse_enabled = false;
            auto t = clip.child(tile(k));
            if (!t) continue;
            t->hand_cursor = true;
            TileSwapPuzzle self = *this;
            t->add_listener(platform::EventType::press, "fun1",
                            [self, state, weak, k](platform::Event&) { self.fun1(weak, state, k); });
        }
    }

private:
    static platform::Clip* alive(const std::weak_ptr<platform::DisplayObject>& weak,
                                 std::shared_ptr<platform::DisplayObject>& hold) {
        hold = weak.lock();
        return hold ? hold->as_clip() : nullptr;
    }

    void fun1(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<SwapState>& s, int k) const {
        if (ctx_->var.get(d_->solved) || s->moved) return;
        std::shared_ptr<platform::DisplayObject> hold;
        platform::Clip* clip = alive(weak, hold);
        if (!clip) return;
        auto t = clip->child(tile(k));
        if (!t) return;
        if (s->select[k]) {
            s->select[k] = false;
            t->filters.clear();
            s->temp = 0;
            return;
        }
        s->select[k] = true;
        t->filters = {selection_glow()};
        if (s->temp == 0) {
            s->temp = k;
            return;
        }
        s->moved = true;
        const int first = s->temp;
        TileSwapPuzzle self = *this;
        ctx_->delay(kPairDelayMs, [self, weak, s, first, k] { self.move_fun(weak, s, first, k); });
    }

    void move_fun(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<SwapState>& s, int a,
                  int b) const {
        std::shared_ptr<platform::DisplayObject> hold;
        platform::Clip* clip = alive(weak, hold);
        if (!clip) return;  // the view was left: the pair goes with it
        TileSwapPuzzle self = *this;
        auto release = [self, weak, s, a, b] { self.move_fun2(weak, s, a, b); };
        if (d_->ring) {
            const int sa = s->slot[a], sb = s->slot[b];
            const bool neighbours = std::abs(sa - sb) == 1 || (std::min(sa, sb) == 1 && std::max(sa, sb) == d_->n);
            if (!neighbours) {
                ctx_->delay(kPairDelayMs, release);
                return;
            }
            std::swap(s->slot[a], s->slot[b]);
        }
        auto ta = clip->child(tile(a)), tb = clip->child(tile(b));
        if (ta && tb) {
            const double ax = ta->x, ay = ta->y, bx = tb->x, by = tb->y;
            ctx_->tween(ta, move_to(bx, by));
            ctx_->tween(tb, move_to(ax, ay));
        }
        ctx_->delay(kReleaseMs, release);
    }

    void move_fun2(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<SwapState>& s, int a,
                   int b) const {
        std::shared_ptr<platform::DisplayObject> hold;
        platform::Clip* clip = alive(weak, hold);
        if (!clip) return;
        for (int k : {a, b}) {
            s->select[k] = false;
            if (auto t = clip->child(tile(k))) t->filters.clear();
        }
        s->temp = 0;
        s->moved = false;
        check_fun(*clip);
    }

    void check_fun(platform::Clip& clip) const {
        for (int k = 1; k <= d_->n; ++k) {
            auto t = clip.child(tile(k));
            auto m = clip.child(marker(k));
            if (!t || !m || !t->hit_test_object(*m)) return;
        }
        if (!gate_holds(d_->gate, ctx_->var)) return;
        platform::log_info("success");
        solve(clip, d_->clue, d_->solved, d_->run_from, *ctx_);
    }

    LevelContext* ctx_;
    std::shared_ptr<const SwapData> d_;
};

void build_tile_swap(KindBuild& b) {
    b.data.only_keys({"variant", "start", "solved", "gate", "clue", "run", "ending", "front"});
    auto d = std::make_shared<SwapData>();
    const std::string variant = b.data.str("variant");
    if (variant != "free" && variant != "ring") b.data["variant"].fail("variant is `free` or `ring`");
    d->ring = variant == "ring";
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    if (b.data.has("clue")) d->clue = b.data.str("clue");

    d->puzzle_frame = read_front_stage(b);

    // The tiles b1..bN (and their markers) are the parts standing on the puzzle frame.
    while (b.tmpl.part_on_frame(tile(d->n + 1), d->puzzle_frame)) ++d->n;
    if (d->n < 2) b.node.fail("a tile swap needs tiles b1..bN (N at least 2) on frame " + std::to_string(d->puzzle_frame));
    for (int k = 1; k <= d->n; ++k) b.require_part(marker(k), d->puzzle_frame);

    if (d->ring) {
        d->start = b.data.ints("start");
        if (static_cast<int>(d->start.size()) != d->n)
            b.data["start"].fail("the ring start lists one tile per slot: " + std::to_string(d->n));
        std::set<int> seen(d->start.begin(), d->start.end());
        if (static_cast<int>(seen.size()) != d->n || *seen.begin() != 1 || *seen.rbegin() != d->n)
            b.data["start"].fail("the ring start must hold each tile 1.." + std::to_string(d->n) + " once");
    } else if (b.data.has("start")) {
        b.data["start"].fail("a free tile swap starts as its tiles are laid out");
    }
    // A proven file passed this at build time, and nothing at run time rests on it.
    if (!b.node.proven()) check_layout(b, *d);

    RewardRun run = read_puzzle_run(b, d->puzzle_frame, "the puzzle's frame");
    d->run_from = run.frames.from;
    install_reward_run(b.tmpl, run, b.level);

    TileSwapPuzzle puzzle(&b.level, d);
    LevelContext* gate_ctx = &b.level;
    b.tmpl.add_script(d->puzzle_frame, [puzzle, d, gate_ctx](platform::Clip& clip) {
        puzzle.set_up(clip);
        watch_gate(clip, d->gate, *gate_ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(tile_swap) { registry.add("TileSwap", engine::build_tile_swap); }
