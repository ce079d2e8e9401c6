// PegMove: pieces b1..bN on a board of cells. A tap on a piece selects it and
// lights the free cells next to it; a tap on a lit cell moves the piece there.
// After each move the board is checked: when every piece stands where it
// belongs and the gate holds, the solved flag is set and the reward run plays
// (input off on 2, on on K, the last frame offers the reward).
//
// Two boards:
//   grid   cells m<row><col> (each with a child `hitmc`), neighbours above,
//          below, left, right (in that lighting order); piece K belongs on the
//          cell listed for it. Start: each cell, row by row, holds the first
//          piece whose drawing meets its hitmc's (platform::pixel_overlap).
//   graph  nodes m1..mM with values and neighbour lists; piece K belongs on any
//          node of its own value. Start: by bounding boxes, or a start list.
//
//   - name: pegs
//     kind: PegMove
//     frames: 14
//     data:
//       board: grid
//       scan: [5, 7]                          # grid rows and columns scanned (default 5 x 7)
//       targets: [12, 13, 21, 24, 31, 34, 42, 43]   # row-col of each piece's cell
//       # graph instead:
//       # board: graph
//       # piece_values: [2, 2, 2, 1, 1, 1]
//       # node_values: [2, 2, 2, 1, 1, 1, 0, 0, 0]
//       # neighbours: [[8], [7, 9], ...]      # per node, in lighting order
//       # start: bounds                       # pixels (grid) | bounds | list
//       # start_nodes: [1, 2, ...]            # start: list, the node of each piece
//       # nodes_take_input: lit               # lit: a node takes input only while lit; always (default)
//       move: tweened                         # tweened (0.3 s, check 301 ms after the tap) | instant
//       glow: {blur: 10, strength: 1, side: inner}
//       gate: []                              # optional
//       boards: [{pieces: [1, 2, 3], mark: done1}, ...]   # optional: where one puzzle is
//                                             # several boards, each board's pieces and the
//                                             # part (on frame 1) shown while they all stand
//                                             # where they belong
//       solved: code_puzz3
//       run: {input_off: 2, input_on: 13, last: 14}
//       ending: {offer: piece3}
//
// The loader works the start out from the layout as the set-up will, and
// refuses a start where a piece stands on no cell or on two, where two pieces
// share a cell, that is solved already, that leaves some value with more
// pieces than nodes, or from which no moves lead to the solution.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/game_ops.h"
#include "engine/kind.h"
#include "engine/reward_run.h"
#include "engine/start_search.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "platform/tween.h"

namespace engine {
namespace {

constexpr std::int64_t kMoveMs = 300;
constexpr std::int64_t kCheckMs = 301;

enum class Start { pixels, bounds, list };

struct PegData {
    bool grid = true;
    bool tweened = true;
    bool lit_input_only = false;
    Start start = Start::pixels;
    int pieces = 0;
    // Cells in set-up order (grid: row by row), index 1..M; entry 0 unused.
    std::vector<std::string> cells{""};
    std::vector<std::vector<int>> neighbours{{}};  // per cell, lighting order
    std::vector<int> target{0};                    // grid: per piece, its cell index
    std::vector<int> piece_value{0};               // graph
    std::vector<int> node_value{0};                // graph
    std::vector<int> start_nodes{0};               // start: list
    platform::GlowFilter glow;
    std::vector<std::string> gate;
    struct Board {
        std::vector<int> pieces;
        std::string mark;
    };
    std::vector<Board> boards;
    std::string solved;
    int run_from = 2;
};

struct PegState {
    std::vector<int> pos;       // per piece, its cell index (0: none)
    std::vector<int> occupant;  // per cell, its piece (0: free)
    std::vector<int> lit;       // lit cells in lighting order
    int temp = 0;               // selected piece
    bool moved = false;         // a tweened move is under way
    // Pieces and cells as last found on the board, good while the display tree
    // stands unchanged (a press looks several up among a board's many children).
    std::uint64_t found_in = 0;
    const platform::DisplayObject* found_on = nullptr;
    std::vector<platform::DisplayObject*> pieces_found;  // per piece; null: not looked up yet
    std::vector<platform::DisplayObject*> cells_found;   // per cell
};

std::string piece(int k) { return "b" + std::to_string(k); }

DataNode part_node(const KindBuild& b, const std::string& name) {
    for (const DataNode& p : b.node["parts"].list())
        if (p.str_or("name", "") == name) return p;
    return b.node;
}

// Where each piece starts, worked out the way set-up does it on the display.
// Returns per cell the pieces that claim it and per piece the cells it meets.
struct StartClaims {
    std::vector<std::vector<int>> cell_pieces;
    std::vector<std::vector<int>> piece_cells;
};

platform::DisplayPtr build_alone(const ClipTemplate& tmpl, const platform::DisplayPtr& root) {
    auto obj = tmpl.build({0, 0});
    root->add_child(obj);  // enters frame 1, building its own parts
    return obj;
}

StartClaims work_out_start(const KindBuild& b, const PegData& d) {
    StartClaims claims;
    claims.cell_pieces.assign(d.cells.size(), {});
    claims.piece_cells.assign(d.pieces + 1, {});
    auto root = std::make_shared<platform::DisplayObject>("layout");
    std::vector<platform::DisplayPtr> pieces(d.pieces + 1), cells(d.cells.size());
    for (int k = 1; k <= d.pieces; ++k) pieces[k] = build_alone(*b.tmpl.find_part(piece(k))->tmpl, root);
    for (std::size_t c = 1; c < d.cells.size(); ++c) cells[c] = build_alone(*b.tmpl.find_part(d.cells[c])->tmpl, root);
    for (std::size_t c = 1; c < d.cells.size(); ++c) {
        platform::DisplayPtr area = d.grid ? cells[c]->child("hitmc") : cells[c];
        if (!area) continue;
        for (int k = 1; k <= d.pieces; ++k) {
            bool meets = d.start == Start::pixels ? platform::pixel_overlap(*pieces[k], *area)
                                                  : pieces[k]->hit_test_object(*area);
            if (!meets) continue;
            claims.cell_pieces[c].push_back(k);
            claims.piece_cells[k].push_back(static_cast<int>(c));
        }
    }
    return claims;
}

// Whether some sequence of moves brings every piece where it belongs: a search
// over the positions the moves reach. On a grid each piece is its own value;
// on a graph pieces of one value are interchangeable.
void check_solvable(const KindBuild& b, const PegData& d, const std::vector<int>& pos) {
    const int m = static_cast<int>(d.cells.size()) - 1;
    auto value = [&](int k) { return d.grid ? k : d.piece_value[k]; };
    auto belongs = [&](int c, int v) { return d.grid ? d.target[v] == c : d.node_value[c] == v; };
    Position at(m, 0);
    for (int k = 1; k <= d.pieces; ++k) at[pos[k] - 1] = static_cast<char>(value(k));
    switch (search_steps(d.neighbours, at, belongs)) {
        case Reach::never:
            b.node.fail("the pieces as laid out can never all be moved where they belong");
        case Reach::unknown:
            platform::log_warn("peg move: the start is too large to prove solvable; accepted");
            break;
        case Reach::solvable:
            break;
    }
}

void check_start(const KindBuild& b, const PegData& d) {
    std::vector<int> pos(d.pieces + 1, 0);
    if (d.start == Start::list) {
        std::set<int> used;
        for (int k = 1; k <= d.pieces; ++k) {
            const int node = d.start_nodes[k];
            if (!used.insert(node).second) b.data["start_nodes"].fail("two pieces start on node m" + std::to_string(node));
            pos[k] = node;
        }
        // Set-up takes a node as occupied exactly when its value is not 0.
        for (std::size_t c = 1; c < d.cells.size(); ++c)
            if ((d.node_value[c] != 0) != (used.count(static_cast<int>(c)) != 0))
                b.data["start_nodes"].fail("node " + d.cells[c] + (d.node_value[c] != 0 ? " has a value but no piece"
                                                                                         : " has value 0 but a piece"));
        // Set-up records the node without moving the piece: it must stand there.
        auto claims = work_out_start(b, d);
        for (int k = 1; k <= d.pieces; ++k) {
            const auto& met = claims.piece_cells[k];
            if (std::find(met.begin(), met.end(), pos[k]) == met.end())
                part_node(b, piece(k)).fail("piece " + piece(k) + " must be laid out over its start node " +
                                            d.cells[pos[k]]);
        }
    } else {
        auto claims = work_out_start(b, d);
        for (std::size_t c = 1; c < d.cells.size(); ++c)
            if (claims.cell_pieces[c].size() > 1)
                part_node(b, d.cells[c]).fail("cell " + d.cells[c] + " is met by " +
                                              std::to_string(claims.cell_pieces[c].size()) +
                                              " pieces; each cell holds at most one");
        for (int k = 1; k <= d.pieces; ++k) {
            if (claims.piece_cells[k].size() != 1)
                part_node(b, piece(k)).fail("piece " + piece(k) + " meets " +
                                            std::to_string(claims.piece_cells[k].size()) +
                                            " cells at the start; it must stand on exactly one");
            pos[k] = claims.piece_cells[k][0];
        }
    }
    bool solved = true;
    for (int k = 1; k <= d.pieces; ++k)
        solved = solved && (d.grid ? pos[k] == d.target[k] : d.node_value[pos[k]] == d.piece_value[k]);
    if (solved) b.node.fail("the pieces start where they belong; the puzzle must start unsolved");
    // The search is skipped for files the build proved (see start_search.h).
    if (!b.node.proven()) check_solvable(b, d, pos);
}

class PegPuzzle {
public:
    PegPuzzle(LevelContext* ctx, std::shared_ptr<const PegData> d) : ctx_(ctx), d_(std::move(d)) {}

    void set_up(platform::Clip& clip) const {
        if (stop_or_end_solved(clip, d_->solved, ctx_->var)) return;
        auto s = std::make_shared<PegState>();
        s->pos.assign(d_->pieces + 1, 0);
        s->occupant.assign(d_->cells.size(), 0);
        std::weak_ptr<platform::DisplayObject> weak = clip.self();
        const PegPuzzle self = *this;
        for (int k = 1; k <= d_->pieces; ++k) {
            auto p = clip.child(piece(k));
            if (!p) continue;
            p->hand_cursor = true;
            p->add_listener(platform::EventType::press, "fun1", [self, weak, s, k](platform::Event&) { self.fun1(weak, s, k); });
        }
        for (std::size_t c = 1; c < d_->cells.size(); ++c) {
            auto cell = clip.child(d_->cells[c]);
            if (!cell) continue;
            cell->hand_cursor = true;
            if (d_->lit_input_only) cell->mouse_enabled = false;
            const int ci = static_cast<int>(c);
            cell->add_listener(platform::EventType::press, "fun2",
                               [self, weak, s, ci](platform::Event&) { self.fun2(weak, s, ci); });
        }
        // Start positions, as the layout puts them.
        if (d_->start == Start::list) {
            for (int k = 1; k <= d_->pieces; ++k) s->pos[k] = d_->start_nodes[k];
            for (std::size_t c = 1; c < d_->cells.size(); ++c)
                s->occupant[c] = 0;
            for (int k = 1; k <= d_->pieces; ++k)
                if (d_->node_value[s->pos[k]] != 0) s->occupant[s->pos[k]] = k;
        } else {
            for (std::size_t c = 1; c < d_->cells.size(); ++c) {
                auto cell = clip.child(d_->cells[c]);
                platform::DisplayPtr area = !cell ? nullptr : d_->grid ? cell->child("hitmc") : cell;
                if (!area) continue;
                for (int k = 1; k <= d_->pieces; ++k) {
                    auto p = clip.child(piece(k));
                    if (!p) continue;
                    bool meets = d_->start == Start::pixels ? platform::pixel_overlap(*p, *area) : p->hit_test_object(*area);
                    if (meets) {
                        s->occupant[c] = k;
                        s->pos[k] = static_cast<int>(c);
                        break;
                    }
                }
            }
        }
        show_marks(clip, *s);
    }

private:
    static platform::Clip* alive(const std::weak_ptr<platform::DisplayObject>& weak,
                                 std::shared_ptr<platform::DisplayObject>& hold) {
        hold = weak.lock();
        return hold ? hold->as_clip() : nullptr;
    }

    // The board's children as clip.child() finds them by name. While no object
    // anywhere gained or lost a child, the ones found before still are.
    static void keep_found(platform::Clip& clip, PegState& s) {
        if (s.found_in == platform::DisplayObject::tree_generation() && s.found_on == &clip) return;
        s.found_in = platform::DisplayObject::tree_generation();
        s.found_on = &clip;
        s.pieces_found.assign(s.pos.size(), nullptr);
        s.cells_found.assign(s.occupant.size(), nullptr);
    }
    static platform::DisplayObject* piece_of(platform::Clip& clip, PegState& s, int k) {
        keep_found(clip, s);
        auto& slot = s.pieces_found[static_cast<std::size_t>(k)];
        if (!slot) slot = clip.child(piece(k)).get();
        return slot;
    }
    platform::DisplayObject* cell_of(platform::Clip& clip, PegState& s, int c) const {
        keep_found(clip, s);
        auto& slot = s.cells_found[static_cast<std::size_t>(c)];
        if (!slot) slot = clip.child(d_->cells[c]).get();
        return slot;
    }

    // The selected piece glows around its edge, so a player sees which one the
    // lit cells belong to; the light goes with the cells'.
    platform::GlowFilter selected_glow() const {
        platform::GlowFilter g = d_->glow;
        g.inner = false;
        g.strength = std::max(g.strength, 2.0);
        return g;
    }

    void clear_lit(platform::Clip& clip, PegState& s) const {
        if (s.temp != 0)
            if (auto* p = piece_of(clip, s, s.temp)) p->filters.clear();
        for (int c : s.lit)
            if (auto* cell = cell_of(clip, s, c)) {
                cell->filters.clear();
                if (d_->lit_input_only) cell->mouse_enabled = false;
            }
        s.lit.clear();
    }

    // Press on a piece: select it and light its free neighbours.
    void fun1(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<PegState>& s, int k) const {
        if (ctx_->var.get(d_->solved) || (d_->tweened && s->moved)) return;
        std::shared_ptr<platform::DisplayObject> hold;
        platform::Clip* clip = alive(weak, hold);
        if (!clip) return;
        clear_lit(*clip, *s);
        s->temp = k;
        const int from = s->pos[k];
        if (from == 0) return;
        if (auto* p = piece_of(*clip, *s, k)) p->filters = {selected_glow()};
        for (int n : d_->neighbours[from]) {
            if (s->occupant[n] != 0) continue;
            auto* cell = cell_of(*clip, *s, n);
            if (!cell) continue;
            cell->filters = {d_->glow};
            if (d_->lit_input_only) cell->mouse_enabled = true;
            s->lit.push_back(n);
        }
    }

    // Press on a cell: move the selected piece there when the cell is lit.
    void fun2(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<PegState>& s, int c) const {
        if (ctx_->var.get(d_->solved) || (d_->tweened && s->moved) || s->temp == 0) return;
        if (std::find(s->lit.begin(), s->lit.end(), c) == s->lit.end()) return;
        std::shared_ptr<platform::DisplayObject> hold;
        platform::Clip* clip = alive(weak, hold);
        if (!clip) return;
        const int k = s->temp;
        auto* piece_obj = piece_of(*clip, *s, k);
        auto* cell = cell_of(*clip, *s, c);
        if (!piece_obj || !cell) return;
        auto p = piece_obj->self();
        s->occupant[s->pos[k]] = 0;
        s->pos[k] = c;
        s->occupant[c] = k;
        if (!d_->tweened) {
            p->x = cell->x;
            p->y = cell->y;
            clear_lit(*clip, *s);
            s->temp = 0;
            check(*clip, *s);
            return;
        }
        s->moved = true;
        // The graph board puts its lights out at once; the grid when the piece lands.
        if (!d_->grid) clear_lit(*clip, *s);
        platform::TweenSpec move;
        move.to = {{platform::Prop::x, cell->x}, {platform::Prop::y, cell->y}};
        move.duration_ms = kMoveMs;
        ctx_->tween(p, move);
        const PegPuzzle self = *this;
        ctx_->delay(kCheckMs, [self, weak, s] {
            std::shared_ptr<platform::DisplayObject> h;
            platform::Clip* c2 = alive(weak, h);
            if (!c2) return;  // the view was left: the board goes with it
            if (self.d_->grid) {
                self.clear_lit(*c2, *s);
                s->temp = 0;
            }
            s->moved = false;
            self.check(*c2, *s);
        });
    }

    bool home(const PegState& s, int k) const {
        const int at = s.pos[k];
        return at != 0 && (d_->grid ? at == d_->target[k] : d_->node_value[at] == d_->piece_value[k]);
    }

    // Each board of several shows its mark while all its pieces are home.
    void show_marks(platform::Clip& clip, const PegState& s) const {
        for (const auto& board : d_->boards) {
            auto mark = clip.child(board.mark);
            if (!mark) continue;
            mark->visible = std::all_of(board.pieces.begin(), board.pieces.end(), [&](int k) { return home(s, k); });
        }
    }

    void check(platform::Clip& clip, const PegState& s) const {
        show_marks(clip, s);
        for (int k = 1; k <= d_->pieces; ++k)
            if (!home(s, k)) return;
        if (!gate_holds(d_->gate, ctx_->var)) return;
        solve(clip, "", d_->solved, d_->run_from, *ctx_);
    }

    LevelContext* ctx_;
    std::shared_ptr<const PegData> d_;
};

void read_grid(KindBuild& b, PegData& d) {
    const DataNode& data = b.data;
    int rows = 5, cols = 7;
    if (data.has("scan")) {
        auto rc = data.ints("scan");
        if (rc.size() != 2 || rc[0] < 1 || rc[1] < 1 || rc[0] > 9) data["scan"].fail("scan is [rows, columns], rows 1 to 9");
        rows = rc[0];
        cols = rc[1];
    }
    std::map<std::pair<int, int>, int> at;
    std::map<std::string, int> by_name;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const std::string name = "m" + std::to_string(r) + std::to_string(c);
            if (!b.tmpl.part_on_frame(name, 1) || by_name.count(name)) continue;
            if (!b.tmpl.find_part(name)->tmpl->find_part("hitmc"))
                part_node(b, name).fail("grid cell " + name + " needs a part hitmc");
            d.cells.push_back(name);
            at[{r, c}] = static_cast<int>(d.cells.size()) - 1;
            by_name[name] = static_cast<int>(d.cells.size()) - 1;
        }
    if (d.cells.size() < 2) b.node.fail("a grid peg move needs cells m<row><col> on frame 1");
    d.neighbours.assign(d.cells.size(), {});
    for (const auto& [rc, idx] : at) {
        const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& o : offsets) {
            auto it = at.find({rc.first + o[0], rc.second + o[1]});
            if (it != at.end()) d.neighbours[idx].push_back(it->second);
        }
    }
    auto targets = data.ints("targets");
    d.pieces = static_cast<int>(targets.size());
    std::set<int> seen;
    for (int t : targets) {
        auto it = by_name.find("m" + std::to_string(t));
        if (it == by_name.end()) data["targets"].fail("no cell m" + std::to_string(t) + " on the board");
        if (!seen.insert(t).second) data["targets"].fail("two pieces belong on cell m" + std::to_string(t));
        d.target.push_back(it->second);
    }
    if (data.has("start") && data.str("start") != "pixels") data["start"].fail("a grid board starts by its drawing (pixels)");
    d.start = Start::pixels;
}

void read_graph(KindBuild& b, PegData& d) {
    const DataNode& data = b.data;
    auto node_values = data.ints("node_values");
    auto piece_values = data.ints("piece_values");
    const int m = static_cast<int>(node_values.size());
    d.pieces = static_cast<int>(piece_values.size());
    for (int v : node_values) d.node_value.push_back(v);
    for (int v : piece_values) d.piece_value.push_back(v);
    for (int n = 1; n <= m; ++n) {
        const std::string name = "m" + std::to_string(n);
        if (!b.tmpl.part_on_frame(name, 1)) b.node.fail("a graph peg move needs nodes m1..m" + std::to_string(m) + " on frame 1");
        d.cells.push_back(name);
    }
    auto lists = data.need("neighbours").list();
    if (static_cast<int>(lists.size()) != m) data["neighbours"].fail("one neighbour list per node: " + std::to_string(m));
    d.neighbours.assign(m + 1, {});
    for (int n = 1; n <= m; ++n)
        for (int nb : lists[n - 1].as_ints()) {
            if (nb < 1 || nb > m || nb == n) lists[n - 1].fail("a neighbour of m" + std::to_string(n) + " is another node 1.." + std::to_string(m));
            d.neighbours[n].push_back(nb);
        }
    // Each value needs at least as many nodes as pieces, or the board can never be solved.
    std::map<int, int> pieces_of, nodes_of;
    for (int v : piece_values) {
        if (v == 0) data["piece_values"].fail("a piece's value is not 0 (0 marks a node where no piece belongs)");
        ++pieces_of[v];
    }
    for (int v : node_values) ++nodes_of[v];
    for (const auto& [v, n] : pieces_of)
        if (nodes_of[v] < n) data["piece_values"].fail(std::to_string(n) + " pieces of value " + std::to_string(v) +
                                                      " but only " + std::to_string(nodes_of[v]) + " nodes");
    const std::string start = data.str_or("start", "bounds");
    if (start == "bounds") {
        d.start = Start::bounds;
    } else if (start == "list") {
        d.start = Start::list;
        auto nodes = data.ints("start_nodes");
        if (static_cast<int>(nodes.size()) != d.pieces) data["start_nodes"].fail("one start node per piece");
        for (int n : nodes) {
            if (n < 1 || n > m) data["start_nodes"].fail("start nodes are 1.." + std::to_string(m));
            d.start_nodes.push_back(n);
        }
    } else {
        data["start"].fail("a graph board starts by bounds or by a list");
    }
    const std::string input = data.str_or("nodes_take_input", "always");
    if (input != "always" && input != "lit") data["nodes_take_input"].fail("nodes_take_input is always or lit");
    d.lit_input_only = input == "lit";
}

void build_peg_move(KindBuild& b) {
    b.data.only_keys({"board", "scan", "targets", "piece_values", "node_values", "neighbours", "start", "start_nodes",
                      "nodes_take_input", "move", "glow", "gate", "boards", "solved", "run", "ending"});
    auto d = std::make_shared<PegData>();
    const std::string board = b.data.str("board");
    if (board != "grid" && board != "graph") b.data["board"].fail("board is grid or graph");
    d->grid = board == "grid";
    if (d->grid) {
        for (const char* k : {"piece_values", "node_values", "neighbours", "start_nodes", "nodes_take_input"})
            if (b.data.has(k)) b.data[k].fail("a grid board has no " + std::string(k));
        read_grid(b, *d);
    } else {
        for (const char* k : {"scan", "targets"})
            if (b.data.has(k)) b.data[k].fail("a graph board has no " + std::string(k));
        read_graph(b, *d);
    }
    if (d->pieces < 1) b.node.fail("a peg move needs pieces");
    for (int k = 1; k <= d->pieces; ++k) b.require_part(piece(k), 1);

    const std::string move = b.data.str_or("move", "tweened");
    if (move != "tweened" && move != "instant") b.data["move"].fail("move is tweened or instant");
    d->tweened = move == "tweened";

    DataNode glow = b.data["glow"];
    d->glow = platform::GlowFilter{};
    d->glow.colour = 0xFFFFFF;
    d->glow.alpha = 1;
    d->glow.quality = 1;
    d->glow.blur_x = d->glow.blur_y = 10;
    d->glow.strength = 1;
    d->glow.inner = true;
    if (glow.present()) {
        glow.only_keys({"blur", "strength", "side"});
        d->glow.blur_x = d->glow.blur_y = glow.number_or("blur", 10);
        d->glow.strength = glow.number_or("strength", 1);
        const std::string side = glow.str_or("side", "inner");
        if (side != "inner" && side != "outer") glow["side"].fail("side is inner or outer");
        d->glow.inner = side == "inner";
    }

    if (b.data.has("boards")) {
        std::set<int> taken;
        for (const DataNode& bn : b.data["boards"].list()) {
            bn.only_keys({"pieces", "mark"});
            PegData::Board board;
            for (int k : bn.ints("pieces")) {
                if (k < 1 || k > d->pieces) bn["pieces"].fail("pieces are 1.." + std::to_string(d->pieces));
                if (!taken.insert(k).second) bn["pieces"].fail("piece b" + std::to_string(k) + " is on one board only");
                board.pieces.push_back(k);
            }
            if (board.pieces.empty()) bn["pieces"].fail("a board has pieces");
            board.mark = bn.str("mark");
            b.require_part(board.mark, 1);
            d->boards.push_back(std::move(board));
        }
    }
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    check_start(b, *d);

    RunFrames defaults;
    defaults.input_off = 2;
    RewardRun run = read_reward_run(b, defaults, true);
    if (run.frames.from != 2) b.data["run"].fail("a peg move's run starts on frame 2");
    if (run.frames.input_off != 2 || run.frames.input_on < 2 || run.frames.input_on >= run.frames.last)
        b.data["run"].fail("a peg move's run turns input off on frame 2 and on again on a frame K before the last");
    if (run.ending.offer.empty() || run.ending.level_end || !run.ending.to_hub.empty() || !run.ending.flag.empty())
        b.data["ending"].fail("a peg move ends by offering its reward: {offer: item}");
    d->run_from = run.frames.from;
    install_reward_run(b.tmpl, run, b.level);

    PegPuzzle puzzle(&b.level, d);
    LevelContext* gate_ctx = &b.level;
    b.tmpl.add_script(1, [puzzle, d, gate_ctx](platform::Clip& clip) {
        puzzle.set_up(clip);
        watch_gate(clip, d->gate, *gate_ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(peg_move) { registry.add("PegMove", engine::build_peg_move); }
