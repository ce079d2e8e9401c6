// SlidingTiles: a board of cells (or nodes) and tiles b1..bT, one fewer than
// the cells, so that one cell is free. A tap on a tile slides it into the first
// free cell next to its own; tiles never jump or swap. After each move the
// board is checked: when every tile rests on a cell of its own value and the
// gate holds, "success" goes to the trace, the solved flag is set and the
// reward run plays (it ends by offering its reward).
//
// Boards:
//   grid   cells m<row><col> (single digits), neighbours tried in the order
//          row - 1, row + 1, column - 1, column + 1; a step off the grid finds
//          no cell. The start is read off the layout on every build: each
//          cell, row by row, takes the first tile whose bounds meet its area
//          (its child `hitmc`, or the cell itself with `start_area: cell`).
//          The cell's own state changes the moment a tile leaves; the check
//          runs 1 ms after the slide ends.
//          values: running  cell number K in row order has value K, tile bK value K
//          values: rows     every cell of row r has value r, the cells listed in
//                           `parking` value 0; tiles by groups of `group` in
//                           number order (b1..b5 value 1, b6..b10 value 2, ...)
//   graph  nodes m1..mN with neighbour lists (in search order, symmetric) and
//          a start node per tile (the art must show each tile on it; set-up
//          moves none). Node K has value K, tile bK value K. A move is recorded
//          when the tile arrives, 1 ms after the slide ends, then checked.
//
//   - name: door1
//     kind: SlidingTiles
//     frames: 17
//     data:
//       board: grid                 # grid | graph
//       values: running             # grid: running (default) | rows
//       # parking: [m53]            # rows: cells of value 0
//       # group: 5                  # rows: tiles per value
//       start_area: marker          # grid: marker (default, the cell's hitmc) | cell
//       # neighbours: [[2, 3], ...] # graph: per node m1..mN
//       # start_nodes: [2, 10, ...] # graph: the node each tile starts on
//       move_ms: 100                # the slide's length (default 100)
//       gate: [check10]             # optional
//       solved: code_puzz1
//       run: {input_off: 2, input_on: 16, last: 17}   # behind a front stage: from 3
//       ending: {offer: key1}
//       front: {prefix: icon, size: 3}                # optional: behind a front stage
//
// The loader works the start out as set-up will and refuses a layout where a
// tile meets no cell or two, a cell is met by two tiles, the number of free
// cells is not one, or the tiles can never be slid onto cells of their values
// (the wrong order on a chess-coloured board, a stranger trapped in a dead-end
// parking cell, ...).
#include <algorithm>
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
#include "platform/tween.h"

namespace engine {
namespace {

struct SlideData {
    bool grid = true;
    bool start_on_cell = false;          // grid: the cell's own bounds, not its hitmc
    int tiles = 0;
    std::vector<std::string> cells{""};  // index 1..M: grid in row order, graph m1..mN
    std::vector<int> cell_value{0};
    std::vector<int> tile_value{0};
    std::vector<std::vector<int>> neighbours{{}};  // per cell, in search order
    std::vector<int> start_nodes{0};               // graph
    std::int64_t move_ms = 100;
    std::vector<std::string> gate;
    std::string solved;
    int puzzle_frame = 1;
    int run_from = 2;
};

struct SlideState {
    std::vector<int> pos;       // per tile, its cell index
    std::vector<int> occupant;  // per cell, its tile (0: free)
    bool moved = false;         // a slide is under way
};

std::string tile(int k) { return "b" + std::to_string(k); }

DataNode part_node(const KindBuild& b, const std::string& name) {
    for (const DataNode& p : b.node["parts"].list())
        if (p.str_or("name", "") == name) return p;
    return b.node;
}

platform::DisplayObject* alive(const std::weak_ptr<platform::DisplayObject>& weak,
                               std::shared_ptr<platform::DisplayObject>& hold) {
    hold = weak.lock();
    return hold.get();
}

// Per cell, the tiles whose bounds meet its start area; per tile, the cells.
struct Claims {
    std::vector<std::vector<int>> cell_tiles;
    std::vector<std::vector<int>> tile_cells;
};

Claims claims_of(const SlideData& d, const std::vector<platform::DisplayPtr>& tiles,
                 const std::vector<platform::DisplayPtr>& cells) {
    Claims c;
    c.cell_tiles.assign(d.cells.size(), {});
    c.tile_cells.assign(d.tiles + 1, {});
    for (std::size_t ci = 1; ci < d.cells.size(); ++ci) {
        if (!cells[ci]) continue;
        platform::DisplayPtr area = (d.grid && !d.start_on_cell) ? cells[ci]->child("hitmc") : cells[ci];
        if (!area) continue;
        for (int k = 1; k <= d.tiles; ++k) {
            if (!tiles[k] || !tiles[k]->hit_test_object(*area)) continue;
            c.cell_tiles[ci].push_back(k);
            c.tile_cells[k].push_back(static_cast<int>(ci));
        }
    }
    return c;
}

class SlidingPuzzle {
public:
    SlidingPuzzle(LevelContext* ctx, std::shared_ptr<const SlideData> d) : ctx_(ctx), d_(std::move(d)) {}

    // Set-up on the puzzle frame, on every build: the board starts as drawn.
    void set_up(platform::Clip& clip) const {
        if (stop_or_end_solved(clip, d_->solved, ctx_->var)) return;
        auto s = std::make_shared<SlideState>();
        s->pos.assign(d_->tiles + 1, 0);
        s->occupant.assign(d_->cells.size(), 0);
        std::weak_ptr<platform::DisplayObject> weak = clip.self();
        const SlidingPuzzle self = *this;
        std::vector<platform::DisplayPtr> tiles(d_->tiles + 1), cells(d_->cells.size());
        for (int k = 1; k <= d_->tiles; ++k) {
            tiles[k] = clip.child(tile(k));
            if (!tiles[k]) continue;
            tiles[k]->hand_cursor = true;
            tiles[k]->add_listener(platform::EventType::press, "fun1",
                                   [self, weak, s, k](platform::Event&) { self.fun1(weak, s, k); });
        }
        for (std::size_t c = 1; c < d_->cells.size(); ++c) cells[c] = clip.child(d_->cells[c]);
        if (d_->grid) {
            // hit_fun: each cell, in row order, takes the first tile over its area.
            Claims claims = claims_of(*d_, tiles, cells);
            for (std::size_t c = 1; c < d_->cells.size(); ++c)
                for (int k : claims.cell_tiles[c]) {
                    if (s->pos[k] != 0) continue;
                    s->pos[k] = static_cast<int>(c);
                    s->occupant[c] = k;
                    break;
                }
        } else {
            for (int k = 1; k <= d_->tiles; ++k) {
                s->pos[k] = d_->start_nodes[k];
                s->occupant[d_->start_nodes[k]] = k;
            }
        }
    }

private:
    // fun1 and move_fun: slide the tile into its first free neighbour, if any.
    void fun1(const std::weak_ptr<platform::DisplayObject>& weak, const std::shared_ptr<SlideState>& s, int k) const {
        if (ctx_->var.get(d_->solved) || s->moved) return;
        std::shared_ptr<platform::DisplayObject> hold;
        platform::DisplayObject* clip = alive(weak, hold);
        if (!clip) return;
        const int from = s->pos[k];
        if (from == 0) return;  // a tile the layout put on no cell never moves
        int to = 0;
        for (int n : d_->neighbours[from])
            if (s->occupant[n] == 0) {
                to = n;
                break;
            }
        if (to == 0) return;
        auto t = clip->child(tile(k));
        auto a = clip->child(d_->cells[from]);
        auto c = clip->child(d_->cells[to]);
        if (!t || !a || !c) return;
        // The tile keeps its place within the cell, as the art drew it.
        platform::TweenSpec slide;
        slide.to = {{platform::Prop::x, t->x + c->x - a->x}, {platform::Prop::y, t->y + c->y - a->y}};
        slide.duration_ms = d_->move_ms;
        ctx_->tween(t, slide);
        if (d_->grid) record(*s, k, from, to);
        s->moved = true;
        const SlidingPuzzle self = *this;
        const bool grid = d_->grid;
        // The delay outlives the view: a board left mid-move is still checked.
        ctx_->delay(d_->move_ms + 1, [self, weak, s, k, from, to, grid] {
            if (!grid) record(*s, k, from, to);
            s->moved = false;
            self.check_fun(weak, *s);
        });
    }

    static void record(SlideState& s, int k, int from, int to) {
        s.occupant[from] = 0;
        s.pos[k] = to;
        s.occupant[to] = k;
    }

    void check_fun(const std::weak_ptr<platform::DisplayObject>& weak, const SlideState& s) const {
        for (int k = 1; k <= d_->tiles; ++k)
            if (s.pos[k] == 0 || d_->cell_value[s.pos[k]] != d_->tile_value[k]) return;
        if (!gate_holds(d_->gate, ctx_->var) || ctx_->var.get(d_->solved)) return;
        platform::log_info("success");
        std::shared_ptr<platform::DisplayObject> hold;
        platform::DisplayObject* obj = alive(weak, hold);
        platform::Clip* clip = obj ? obj->as_clip() : nullptr;
        if (clip)
            solve(*clip, "", d_->solved, d_->run_from, *ctx_);
        else
            ctx_->var.set(d_->solved);  // the discarded board shows nothing; the next build opens on "end"
    }

    LevelContext* ctx_;
    std::shared_ptr<const SlideData> d_;
};

platform::DisplayPtr build_alone(const ClipTemplate& tmpl, const platform::DisplayPtr& root) {
    auto obj = tmpl.build({0, 0});
    root->add_child(obj);  // enters frame 1, building its own parts
    return obj;
}

// What the board's shape decides about a start with one free cell. On a core
// where every cell has two ways out (no cut cell) that is not a plain ring,
// the tiles reach every arrangement, except that on a board of two colours
// (like a chess board) the arrangement's parity goes with the free cell's
// colour; two tiles of one value lift that. A dead-end cell off the core
// traps the tile that first stands on it: that tile can only ever step to the
// dead end's one neighbour and back. Anything else is left to the search.
struct Verdict {
    Reach reach = Reach::unknown;
    std::string why;
};

bool connected_without(const Places& nb, const std::vector<bool>& in, int skip) {
    int first = 0, count = 0;
    for (std::size_t c = 1; c < nb.size(); ++c)
        if (in[c] && static_cast<int>(c) != skip) first = first ? first : static_cast<int>(c), ++count;
    if (count == 0) return true;
    std::vector<bool> seen(nb.size(), false);
    std::vector<int> todo{first};
    seen[first] = true;
    int reached = 1;
    while (!todo.empty()) {
        int a = todo.back();
        todo.pop_back();
        for (int b : nb[a])
            if (in[b] && b != skip && !seen[b]) seen[b] = true, ++reached, todo.push_back(b);
    }
    return reached == count;
}

Verdict slide_theory(const SlideData& d, Position at) {
    const Places& nb = d.neighbours;
    const int m = static_cast<int>(nb.size()) - 1;
    std::map<int, int> cells_of, tiles_of;
    for (int c = 1; c <= m; ++c) ++cells_of[d.cell_value[c]];
    for (int c = 1; c <= m; ++c)
        if (at[c - 1]) ++tiles_of[at[c - 1]];
    std::vector<int> goal_free;  // where the free cell may end
    for (int c = 1; c <= m; ++c)
        if (cells_of[d.cell_value[c]] > tiles_of[d.cell_value[c]]) goal_free.push_back(c);
    std::vector<bool> core(m + 1, true);
    std::vector<int> dead_ends;
    for (int c = 1; c <= m; ++c)
        if (nb[c].size() == 1) core[c] = false, dead_ends.push_back(c);
    std::set<int> mouths;
    for (int p : dead_ends)
        if (!core[nb[p][0]] || !mouths.insert(nb[p][0]).second) return {};
    int core_cells = 0;
    bool branches = false;
    for (int c = 1; c <= m; ++c) {
        if (!core[c]) continue;
        ++core_cells;
        int ways = 0;
        for (int n : nb[c]) ways += core[n] ? 1 : 0;
        branches = branches || ways >= 3;
    }
    if (core_cells < 3 || !branches) return {};
    for (int c = 0; c <= m; ++c)
        if ((c == 0 || core[c]) && !connected_without(nb, core, c)) return {};

    std::vector<int> core_goal_free;
    bool dead_end_free = false;
    for (int p : dead_ends) {
        const int mouth = nb[p][0];
        if (at[p - 1] == 0) std::swap(at[p - 1], at[mouth - 1]);  // the only first move
        const int trapped = at[p - 1];
        const std::string cell = d.cells[p];
        if (goal_free.size() == 1 && goal_free[0] == p) {
            if (trapped != d.cell_value[mouth])
                return {Reach::never, "the tile on the dead end " + cell + " (or on " + d.cells[mouth] +
                                          " beside it while " + cell + " is free) can never leave them, and " +
                                          d.cells[mouth] + " is not a cell of its value"};
            core_goal_free = {mouth};
            dead_end_free = true;
        } else if (std::find(goal_free.begin(), goal_free.end(), p) != goal_free.end()) {
            return {};
        } else if (trapped != d.cell_value[p]) {
            return {Reach::never, "the tile on the dead end " + cell + " can never leave it and does not belong there"};
        }
    }
    if (!dead_end_free) core_goal_free = goal_free;
    // The core on its own: what stands on it, and where each value belongs.
    std::map<int, std::vector<int>> cells_by_value;
    std::map<int, int> core_tiles;
    for (int c = 1; c <= m; ++c) {
        if (!core[c]) continue;
        if (at[c - 1]) ++core_tiles[at[c - 1]];
        if (!(dead_end_free && c == core_goal_free[0])) cells_by_value[d.cell_value[c]].push_back(c);
    }
    bool twins = false;
    for (const auto& [v, n] : core_tiles) {
        twins = twins || n >= 2;
        if (cells_by_value[v].size() < static_cast<std::size_t>(n))
            return {Reach::never, "the tiles of value " + std::to_string(v) + " cannot all reach cells of their value"};
    }
    if (twins) return {Reach::solvable, ""};
    std::vector<int> colour(m + 1, -1);
    bool two_colours = true;
    for (int c = 1; c <= m; ++c) {
        if (!core[c] || colour[c] >= 0) continue;
        colour[c] = 0;
        std::vector<int> todo{c};
        while (!todo.empty()) {
            int a = todo.back();
            todo.pop_back();
            for (int b : nb[a]) {
                if (!core[b]) continue;
                if (colour[b] < 0) colour[b] = 1 - colour[a], todo.push_back(b);
                else if (colour[b] == colour[a]) two_colours = false;
            }
        }
    }
    if (!two_colours) return {Reach::solvable, ""};
    int free_now = 0;
    for (int c = 1; c <= m; ++c)
        if (core[c] && at[c - 1] == 0) free_now = c;
    for (int goal : core_goal_free) {
        // Each tile to the one cell of its value (other than where the free cell ends).
        std::vector<int> to(m + 1, 0);
        bool fits = true;
        for (int c = 1; c <= m && fits; ++c) {
            if (!core[c]) continue;
            if (at[c - 1] == 0) {
                to[c] = goal;
                continue;
            }
            fits = false;
            for (int g : cells_by_value[at[c - 1]])
                if (g != goal) to[c] = g, fits = true;
        }
        if (!fits) continue;
        int swaps = 0;
        std::vector<bool> seen(m + 1, false);
        for (int c = 1; c <= m; ++c) {
            if (!core[c] || seen[c]) continue;
            int len = 0;
            for (int x = c; !seen[x]; x = to[x]) seen[x] = true, ++len;
            swaps += len - 1;
        }
        if (swaps % 2 == (colour[free_now] != colour[goal] ? 1 : 0)) return {Reach::solvable, ""};
    }
    return {Reach::never, "the tiles stand in an order that sliding can never undo (swap two tiles in the layout)"};
}

// The start as values on cells, then the shape's verdict or, where the shape
// says nothing, a search.
void check_solvable(const KindBuild& b, const SlideData& d, const std::vector<int>& pos) {
    const int m = static_cast<int>(d.cells.size()) - 1;
    Position at(m, 0);
    for (int k = 1; k <= d.tiles; ++k) at[pos[k] - 1] = static_cast<char>(d.tile_value[k]);
    Verdict v = slide_theory(d, at);
    if (v.reach == Reach::unknown) {
        auto belongs = [&](int c, int value) { return d.cell_value[c] == value; };
        v.reach = search_steps(d.neighbours, at, belongs);
        if (v.reach == Reach::never) v.why = "no sequence of slides brings every tile onto a cell of its value";
    }
    if (v.reach == Reach::never) b.node.fail("the tiles as laid out can never be solved: " + v.why);
    if (v.reach == Reach::unknown) platform::log_warn("sliding tiles: the start is too large to prove solvable; accepted");
}

void check_start(const KindBuild& b, const SlideData& d) {
    auto root = std::make_shared<platform::DisplayObject>("layout");
    std::vector<platform::DisplayPtr> tiles(d.tiles + 1), cells(d.cells.size());
    for (int k = 1; k <= d.tiles; ++k) tiles[k] = build_alone(*b.tmpl.find_part(tile(k))->tmpl, root);
    for (std::size_t c = 1; c < d.cells.size(); ++c) cells[c] = build_alone(*b.tmpl.find_part(d.cells[c])->tmpl, root);
    Claims claims = claims_of(d, tiles, cells);
    std::vector<int> pos(d.tiles + 1, 0);
    if (d.grid) {
        for (std::size_t c = 1; c < d.cells.size(); ++c)
            if (claims.cell_tiles[c].size() > 1)
                part_node(b, d.cells[c]).fail("cell " + d.cells[c] + " is met by " +
                                              std::to_string(claims.cell_tiles[c].size()) +
                                              " tiles; each cell holds at most one");
        for (int k = 1; k <= d.tiles; ++k) {
            if (claims.tile_cells[k].size() != 1)
                part_node(b, tile(k)).fail("tile " + tile(k) + " meets " + std::to_string(claims.tile_cells[k].size()) +
                                           " cells at the start; it must stand on exactly one");
            pos[k] = claims.tile_cells[k][0];
        }
    } else {
        for (int k = 1; k <= d.tiles; ++k) {
            const auto& met = claims.tile_cells[k];
            if (std::find(met.begin(), met.end(), d.start_nodes[k]) == met.end())
                part_node(b, tile(k)).fail("tile " + tile(k) + " must be laid out over its start node " +
                                           d.cells[d.start_nodes[k]]);
            pos[k] = d.start_nodes[k];
        }
    }
    // The search is skipped for files the build proved (see start_search.h).
    if (!b.node.proven()) check_solvable(b, d, pos);
}

void read_grid(KindBuild& b, SlideData& d) {
    const DataNode& data = b.data;
    std::map<std::pair<int, int>, int> at;
    std::vector<std::pair<int, int>> rc{{0, 0}};
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c) {
            const std::string name = "m" + std::to_string(r) + std::to_string(c);
            if (!b.tmpl.part_on_frame(name, d.puzzle_frame)) continue;
            d.cells.push_back(name);
            rc.push_back({r, c});
            at[{r, c}] = static_cast<int>(d.cells.size()) - 1;
        }
    const int m = static_cast<int>(d.cells.size()) - 1;
    if (m < 2) b.node.fail("a sliding grid needs cells m<row><col> on frame " + std::to_string(d.puzzle_frame));
    d.neighbours.assign(m + 1, {});
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = 1; i <= m; ++i)
        for (const auto& o : offsets) {
            auto it = at.find({rc[i].first + o[0], rc[i].second + o[1]});
            if (it != at.end()) d.neighbours[i].push_back(it->second);
        }

    const std::string area = data.str_or("start_area", "marker");
    if (area != "marker" && area != "cell") data["start_area"].fail("start_area is marker or cell");
    d.start_on_cell = area == "cell";
    if (!d.start_on_cell)
        for (int i = 1; i <= m; ++i)
            if (!b.tmpl.find_part(d.cells[i])->tmpl->find_part("hitmc"))
                part_node(b, d.cells[i]).fail("grid cell " + d.cells[i] + " needs a part hitmc");

    const std::string values = data.str_or("values", "running");
    if (values == "running") {
        for (const char* k : {"parking", "group"})
            if (data.has(k)) data[k].fail("running values have no " + std::string(k));
        for (int i = 1; i <= m; ++i) d.cell_value.push_back(i);
        for (int k = 1; k <= d.tiles; ++k) d.tile_value.push_back(k);
    } else if (values == "rows") {
        std::set<std::string> parking;
        for (const auto& p : data.strings_or_empty("parking")) {
            if (std::find(d.cells.begin(), d.cells.end(), p) == d.cells.end())
                data["parking"].fail("no cell " + p + " on the board");
            parking.insert(p);
        }
        const int group = data.integer("group");
        if (group < 1) data["group"].fail("a group holds at least one tile");
        for (int i = 1; i <= m; ++i) d.cell_value.push_back(parking.count(d.cells[i]) ? 0 : rc[i].first);
        std::map<int, int> cells_of;
        for (int i = 1; i <= m; ++i) ++cells_of[d.cell_value[i]];
        for (int k = 1; k <= d.tiles; ++k) d.tile_value.push_back((k - 1) / group + 1);
        std::map<int, int> tiles_of;
        for (int k = 1; k <= d.tiles; ++k) ++tiles_of[d.tile_value[k]];
        for (const auto& [v, n] : tiles_of)
            if (cells_of[v] != n)
                data["group"].fail(std::to_string(n) + " tiles of value " + std::to_string(v) + " but " +
                                   std::to_string(cells_of[v]) + " cells in row " + std::to_string(v));
    } else {
        data["values"].fail("values is running or rows");
    }
}

void read_graph(KindBuild& b, SlideData& d) {
    const DataNode& data = b.data;
    auto lists = data.need("neighbours").list();
    const int m = static_cast<int>(lists.size());
    if (m != d.tiles + 1)
        data["neighbours"].fail("one neighbour list per node, and one node more than tiles: " + std::to_string(d.tiles + 1));
    for (int n = 1; n <= m; ++n) {
        const std::string name = "m" + std::to_string(n);
        if (!b.tmpl.part_on_frame(name, d.puzzle_frame))
            b.node.fail("a sliding graph needs nodes m1..m" + std::to_string(m) + " on frame " +
                        std::to_string(d.puzzle_frame));
        d.cells.push_back(name);
        d.cell_value.push_back(n);
    }
    d.neighbours.assign(m + 1, {});
    for (int n = 1; n <= m; ++n)
        for (int nb : lists[n - 1].as_ints()) {
            if (nb < 1 || nb > m || nb == n)
                lists[n - 1].fail("a neighbour of m" + std::to_string(n) + " is another node 1.." + std::to_string(m));
            d.neighbours[n].push_back(nb);
        }
    for (int n = 1; n <= m; ++n)
        for (int nb : d.neighbours[n]) {
            const auto& back = d.neighbours[nb];
            if (std::find(back.begin(), back.end(), n) == back.end())
                lists[n - 1].fail("m" + std::to_string(n) + " lists m" + std::to_string(nb) + " but not the reverse");
        }
    auto nodes = data.ints("start_nodes");
    if (static_cast<int>(nodes.size()) != d.tiles) data["start_nodes"].fail("one start node per tile");
    std::set<int> used;
    for (int n : nodes) {
        if (n < 1 || n > m) data["start_nodes"].fail("start nodes are 1.." + std::to_string(m));
        if (!used.insert(n).second) data["start_nodes"].fail("two tiles start on node m" + std::to_string(n));
        d.start_nodes.push_back(n);
    }
    for (int k = 1; k <= d.tiles; ++k) d.tile_value.push_back(k);
}

void build_sliding_tiles(KindBuild& b) {
    b.data.only_keys({"board", "values", "parking", "group", "start_area", "neighbours", "start_nodes", "move_ms",
                      "gate", "solved", "run", "ending", "front"});
    auto d = std::make_shared<SlideData>();
    const std::string board = b.data.str("board");
    if (board != "grid" && board != "graph") b.data["board"].fail("board is grid or graph");
    d->grid = board == "grid";

    d->puzzle_frame = read_front_stage(b);

    while (b.tmpl.part_on_frame(tile(d->tiles + 1), d->puzzle_frame)) ++d->tiles;
    if (d->tiles < 1) b.node.fail("sliding tiles need tiles b1..bT on frame " + std::to_string(d->puzzle_frame));

    if (d->grid) {
        for (const char* k : {"neighbours", "start_nodes"})
            if (b.data.has(k)) b.data[k].fail("a grid board has no " + std::string(k));
        read_grid(b, *d);
        const int free_cells = static_cast<int>(d->cells.size()) - 1 - d->tiles;
        if (free_cells != 1)
            b.node.fail(std::to_string(d->cells.size() - 1) + " cells for " + std::to_string(d->tiles) +
                        " tiles; a sliding board has exactly one cell more than tiles");
    } else {
        for (const char* k : {"values", "parking", "group", "start_area"})
            if (b.data.has(k)) b.data[k].fail("a graph board has no " + std::string(k));
        read_graph(b, *d);
    }

    const int move_ms = b.data.integer_or("move_ms", 100);
    if (move_ms < 1 || move_ms > 5000) b.data["move_ms"].fail("move_ms is 1 to 5000");
    d->move_ms = move_ms;
    d->gate = b.flags(b.data["gate"]);
    d->solved = b.flag(b.data["solved"], b.data.str("solved"));
    check_start(b, *d);

    RewardRun run = read_puzzle_run(b, d->puzzle_frame, "the board's frame");
    if (run.ending.offer.empty() || run.ending.level_end || !run.ending.to_hub.empty() || !run.ending.flag.empty())
        b.data["ending"].fail("sliding tiles end by offering their reward: {offer: item}");
    d->run_from = run.frames.from;
    install_reward_run(b.tmpl, run, b.level);

    SlidingPuzzle puzzle(&b.level, d);
    LevelContext* gate_ctx = &b.level;
    b.tmpl.add_script(d->puzzle_frame, [puzzle, d, gate_ctx](platform::Clip& clip) {
        puzzle.set_up(clip);
        watch_gate(clip, d->gate, *gate_ctx);
    });
}

}  // namespace
}  // namespace engine

ESCAPE_KIND_FILE(sliding_tiles) { registry.add("SlidingTiles", engine::build_sliding_tiles); }
