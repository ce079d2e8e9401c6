// RingRotation: pieces p1..pS on slots m1..mS, turned by buttons b1..bB. Each
// button owns a closed cycle of slots; a tap carries every piece of its cycle
// one slot on, all together in a 0.6 s move. 601 ms after the tap the ring is
// tested: solved when every slot holds a piece of the slot's own value while
// the gate holds.
//
//   - name: ring
//     kind: RingRotation
//     frames: 18
//     data:
//       cycles: [[1, 4, 6, 3], [2, 5, 7, 4]]   # button bK's slots in order; the last leads back to the first
//       start: [5, 7, 4, 3, 2, 6, 1]           # the piece on slot k at the start
//       values: [1, 2, 5, 7, 6, 3, 4]          # optional: value of slot mk and piece pk alike
//                                              # (default all different: piece k belongs on slot k)
//       hand: false                            # hand cursor on the buttons (default true)
//       gate: [check8]                         # optional
//       solved: code_puzz1
//       run: {input_off: 2, input_on: 17, last: 18}
//       ending: {offer: sangu6}
//       front: {prefix: icon, size: 6}         # optional: behind a front stage (ring on frame 2)
//     parts: slots m1..mS, pieces p1..pS and buttons b1..bB on the ring's frame
//
// The loader refuses a start from which no turns lead to the solution.
// Pieces of one value are interchangeable. The set-up centres each piece on its
// start slot, so the pieces' own rectangles only give their size. Taps are
// ignored during a turn and once solved; a turn still running when its view is
// left is tested all the same and may set the solved flag.
#include <algorithm>
#include <memory>
#include <set>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "engine/start_search.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace engine {
namespace {

constexpr std::int64_t kTurnMs = 600;
constexpr std::int64_t kTestMs = 601;

struct RingData {
    int slots = 0;
    std::vector<std::vector<int>> cycles;  // entry b-1: button bb's slots
    std::vector<int> start;                // entry k-1: piece on slot k
    std::vector<int> values;               // entry k-1: value of slot k and of piece k
    bool hand = true;
    std::vector<std::string> gate;
    std::string solved;
    int ring_frame = 1;
    int run_from = 2;
};

// One build of the ring.
struct RingState {
    bool moved = false;
    std::vector<int> pos;  // index k: the piece slot k holds now
};

std::string slot_name(int k) { return "m" + std::to_string(k); }
std::string piece_name(int k) { return "p" + std::to_string(k); }
std::string button_name(int k) { return "b" + std::to_string(k); }

// Where a piece stands when centred on a slot, in the ring's coordinates.
platform::Point resting_place(const platform::DisplayObject& piece, const platform::DisplayObject& slot) {
    const platform::Point c = slot.bounds_in_parent().centre();
    const platform::Point own = piece.bounds_in_parent().centre();
    return {piece.x + (c.x - own.x), piece.y + (c.y - own.y)};
}

class RingPuzzle {
public:
    RingPuzzle(LevelContext* ctx, std::shared_ptr<const RingData> d) : ctx_(ctx), d_(std::move(d)) {}

    void set_up(platform::Clip& clip) const {
        if (stop_or_end_solved(clip, d_->solved, ctx_->var)) return;
        auto state = std::make_shared<RingState>();
        state->pos.assign(d_->slots + 1, 0);
        for (int k = 1; k <= d_->slots; ++k) {
            state->pos[k] = d_->start[k - 1];
            auto slot = clip.child(slot_name(k));
            auto piece = clip.child(piece_name(state->pos[k]));
            if (slot) slot->mouse_enabled = false;
            if (slot && piece) {
                const platform::Point at = resting_place(*piece, *slot);
                piece->x = at.x;
                piece->y = at.y;
                piece->mouse_enabled = false;
            }
        }
        std::weak_ptr<platform::DisplayObject> weak = clip.self();
        for (int b = 1; b <= static_cast<int>(d_->cycles.size()); ++b) {
            auto button = clip.child(button_name(b));
            if (!button) continue;
            button->hand_cursor = d_->hand;
            RingPuzzle self = *this;
            button->add_listener(platform::EventType::press, "fun1",
                                 [self, state, weak, b](platform::Event&) { self.fun1(weak, state, b); });
        }
    }

private:
    void fun1(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<RingState>& s, int b) const {
        if (ctx_->var.get(d_->solved) || s->moved) return;
        auto owner = weak.lock();
        auto* clip = owner ? owner->as_clip() : nullptr;
        if (!clip) return;
        s->moved = true;
        check_fun(*clip, *s, b);
        RingPuzzle self = *this;
        ctx_->delay(kTestMs, [self, weak, s] { self.end_fun2(weak, *s); });
    }

    // Every piece of the cycle is taken before any moves, so each goes exactly
    // one slot on. The record changes now; nothing reads it before the test.
    void check_fun(platform::Clip& clip, RingState& s, int b) const {
        const std::vector<int>& cycle = d_->cycles[b - 1];
        const std::size_t n = cycle.size();
        std::vector<int> carried(n);
        for (std::size_t i = 0; i < n; ++i) carried[i] = s.pos[cycle[i]];
        for (std::size_t i = 0; i < n; ++i) {
            const int to = cycle[(i + 1) % n];
            s.pos[to] = carried[i];
            auto piece = clip.child(piece_name(carried[i]));
            auto slot = clip.child(slot_name(to));
            if (!piece || !slot) continue;
            const platform::Point at = resting_place(*piece, *slot);
            platform::TweenSpec spec;
            spec.to = {{platform::Prop::x, at.x}, {platform::Prop::y, at.y}};
            spec.duration_ms = kTurnMs;
            ctx_->tween(piece, spec);
        }
    }

    void end_fun2(const std::weak_ptr<platform::DisplayObject>& weak, RingState& s) const {
        s.moved = false;
        final_fun(weak, s);
    }

    void final_fun(const std::weak_ptr<platform::DisplayObject>& weak, const RingState& s) const {
        for (int k = 1; k <= d_->slots; ++k)
            if (d_->values[k - 1] != d_->values[s.pos[k] - 1]) return;
        if (!gate_holds(d_->gate, ctx_->var)) return;
        platform::log_info("success");
        auto owner = weak.lock();
        if (auto* clip = owner ? owner->as_clip() : nullptr) {
            solve(*clip, "", d_->solved, d_->run_from, *ctx_);
        } else {
            ctx_->var.set(d_->solved);  // the view was left: the flag alone counts
        }
    }

    LevelContext* ctx_;
    std::shared_ptr<const RingData> d_;
};

// Whether the buttons' turns can bring every slot a piece of its value: a
// search over the arrangements of values the turns reach.
void check_solvable(const KindBuild& b, const RingData& d) {
    std::vector<int> kinds = d.values;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    auto label = [&](int v) {
        return static_cast<char>(std::lower_bound(kinds.begin(), kinds.end(), v) - kinds.begin() + 1);
    };
    Position start(d.slots, 0), goal(d.slots, 0);
    for (int k = 1; k <= d.slots; ++k) {
        start[k - 1] = label(d.values[d.start[k - 1] - 1]);
        goal[k - 1] = label(d.values[k - 1]);
    }
    SearchSpace space;
    space.solved = [&](const Position& p) { return p == goal; };
    space.estimate = [&](const Position& p) {
        int off = 0;
        for (std::size_t k = 0; k < p.size(); ++k) off += p[k] != goal[k] ? 1 : 0;
        return off;
    };
    space.moves = [&](const Position& p, std::vector<Position>& out) {
        for (const auto& cycle : d.cycles) {
            Position q = p;
            for (std::size_t i = 0; i < cycle.size(); ++i) q[cycle[(i + 1) % cycle.size()] - 1] = p[cycle[i] - 1];
            out.push_back(std::move(q));
        }
    };
    switch (search_start(start, space)) {
        case Reach::never:
            b.data["start"].fail("no turns of the buttons bring every piece onto a slot of its value from this start");
        case Reach::unknown:
            platform::log_warn("ring rotation: the start is too large to prove solvable; accepted");
            break;
        case Reach::solvable:
            break;
    }
}

void build_ring_rotation(KindBuild& b) {
    b.data.only_keys({"cycles", "start", "values", "hand", "gate", "solved", "run", "ending", "front"});
    auto d = std::make_shared<RingData>();
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    d->hand = b.data.boolean_or("hand", true);

    d->ring_frame = read_front_stage(b);

    d->start = b.data.ints("start");
    d->slots = static_cast<int>(d->start.size());
    if (d->slots < 2) b.data["start"].fail("a ring holds at least 2 slots");
    std::set<int> seen(d->start.begin(), d->start.end());
    if (static_cast<int>(seen.size()) != d->slots || *seen.begin() != 1 || *seen.rbegin() != d->slots)
        b.data["start"].fail("the start must hold each piece 1.." + std::to_string(d->slots) + " once");
    for (int k = 1; k <= d->slots; ++k) {
        b.require_part(slot_name(k), d->ring_frame);
        b.require_part(piece_name(k), d->ring_frame);
    }

    if (b.data.has("values")) {
        d->values = b.data.ints("values");
        if (static_cast<int>(d->values.size()) != d->slots)
            b.data["values"].fail("one value per slot: " + std::to_string(d->slots));
    } else {
        for (int k = 1; k <= d->slots; ++k) d->values.push_back(k);
    }

    DataNode cycles = b.data.need("cycles");
    if (!cycles.is_list() || cycles.size() < 1) cycles.fail("a ring needs at least one button's cycle");
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        std::vector<int> cycle = cycles.at(i).as_ints();
        // A closing repeat of the first slot is allowed and dropped.
        if (cycle.size() > 2 && cycle.front() == cycle.back()) cycle.pop_back();
        std::set<int> in(cycle.begin(), cycle.end());
        if (cycle.size() < 2 || in.size() != cycle.size())
            cycles.at(i).fail("a cycle passes through at least 2 different slots, each once");
        for (int k : cycle)
            if (k < 1 || k > d->slots) cycles.at(i).fail("no slot m" + std::to_string(k) + " in this ring");
        b.require_part(button_name(static_cast<int>(i) + 1), d->ring_frame);
        d->cycles.push_back(cycle);
    }

    // The search is skipped for files the build proved (see start_search.h).
    if (!b.node.proven()) check_solvable(b, *d);

    RewardRun run = read_puzzle_run(b, d->ring_frame, "the ring's frame");
    d->run_from = run.frames.from;
    install_reward_run(b.tmpl, run, b.level);

    RingPuzzle puzzle(&b.level, d);
    LevelContext* gate_ctx = &b.level;
    b.tmpl.add_script(d->ring_frame, [puzzle, d, gate_ctx](platform::Clip& clip) {
        puzzle.set_up(clip);
        watch_gate(clip, d->gate, *gate_ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(ring_rotation) { registry.add("RingRotation", engine::build_ring_rotation); }
