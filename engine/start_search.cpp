/*
 * Decides whether a start position can be played to a solved one, by a best-first search that
 * remembers the positions it has met. search_start is the general loop and knows the puzzle only
 * through the callbacks of a SearchSpace. search_steps fills such a space for pieces walking on a
 * board, with step_moves as its moves and place_distances behind its estimate. The estimate only
 * orders the search, so a poor one costs positions and may end in unknown, but cannot make a
 * solvable start come out as never.
 */
#include "engine/start_search.h"

#include <algorithm>
#include <deque>
#include <queue>
#include <unordered_set>

namespace engine {

// The answer never needs the queue to run dry, so that each reachable position has been expanded.
// The start counts towards max_positions, and a position is tested when taken off the queue, not
// when found.
Reach search_start(const Position& start, const SearchSpace& space, std::size_t max_positions) {
    std::unordered_set<Position> seen{start};
    // Lowest estimate first; among equals the newest, which follows one line
    // of play deeper instead of widening every line at once.
    using Entry = std::pair<int, std::size_t>;  // estimate, order of discovery
    // priority_queue hands out its greatest entry, so the estimate is compared in reverse: of
    // {3,5}, {3,9} and {4,10}, {3,9} comes first.
    auto later = [](const Entry& a, const Entry& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> todo(later);
    std::vector<Position> found{start};
    auto estimate = [&](const Position& p) { return space.estimate ? space.estimate(p) : 0; };
    todo.push({estimate(start), 0});
    std::vector<Position> next;
    while (!todo.empty()) {
        const Position at = found[todo.top().second];
        todo.pop();
        if (space.solved(at)) return Reach::solvable;
        next.clear();
        space.moves(at, next);
        for (auto& p : next) {
            if (!seen.insert(p).second) continue;
            if (seen.size() > max_positions) return Reach::unknown;
            // The size before push_back is the index p is about to get, and the estimate has to be
            // taken before p is moved away.
            todo.push({estimate(p), found.size()});
            found.push_back(std::move(p));
        }
    }
    return Reach::never;
}

void step_moves(const Places& nb, const Position& at, std::vector<Position>& out) {
    for (std::size_t p = 1; p < nb.size(); ++p) {
        if (at[p - 1] == 0) continue;
        for (int n : nb[p]) {
            if (at[n - 1] != 0) continue;
            Position q = at;
            q[n - 1] = at[p - 1];
            q[p - 1] = 0;
            out.push_back(std::move(q));
        }
    }
}

// Neighbour lists must name each link from both sides. A one-way link into another part would get
// local number 0, which is no place.
Reach search_steps(const Places& nb, const Position& start, const std::function<bool(int, int)>& belongs,
                   std::size_t max_positions) {
    const int m = static_cast<int>(nb.size()) - 1;
    std::vector<int> part(m + 1, 0);
    int parts = 0;
    for (int c = 1; c <= m; ++c) {
        if (part[c]) continue;
        part[c] = ++parts;
        std::vector<int> todo{c};
        while (!todo.empty()) {
            int a = todo.back();
            todo.pop_back();
            for (int b : nb[a])
                if (!part[b]) part[b] = parts, todo.push_back(b);
        }
    }
    // Pieces keep their values as they move, so the highest value in the start sizes the table for
    // later positions too.
    int top = 0;
    for (char v : start) top = std::max(top, static_cast<int>(v));
    Reach verdict = Reach::solvable;
    for (int p = 1; p <= parts; ++p) {
        // The part on its own, its places numbered 1..n.
        std::vector<int> places{0}, local(m + 1, 0);
        for (int c = 1; c <= m; ++c)
            if (part[c] == p) local[c] = static_cast<int>(places.size()), places.push_back(c);
        const int n = static_cast<int>(places.size()) - 1;
        Places sub(n + 1);
        Position at(n, 0);
        for (int i = 1; i <= n; ++i) {
            for (int b : nb[places[i]]) sub[i].push_back(local[b]);
            at[i - 1] = start[places[i] - 1];
        }
        auto dist = place_distances(sub);
        // near[i][v]: steps from place i to the nearest place where value v belongs.
        std::vector<std::vector<int>> near(n + 1, std::vector<int>(top + 1, 1 << 20));
        for (int i = 1; i <= n; ++i)
            for (int g = 1; g <= n; ++g)
                for (int v = 1; v <= top; ++v)
                    if (belongs(places[g], v)) near[i][v] = std::min(near[i][v], dist[i][g]);
        SearchSpace space;
        space.solved = [&](const Position& q) {
            for (int i = 1; i <= n; ++i)
                if (q[i - 1] && !belongs(places[i], q[i - 1])) return false;
            return true;
        };
        space.moves = [&](const Position& q, std::vector<Position>& out) { step_moves(sub, q, out); };
        // Steps still to go, and among equals fewer pieces away from home.
        space.estimate = [&](const Position& q) {
            int sum = 0;
            for (int i = 1; i <= n; ++i) {
                if (!q[i - 1]) continue;
                const int steps = near[i][static_cast<int>(q[i - 1])];
                sum += 4 * steps + (steps > 0 ? 1 : 0);
            }
            return sum;
        };
        const Reach r = search_start(at, space, max_positions);
        // One hopeless part settles the board, while unknown lets the loop go on, as a later part
        // may still prove never. Each part has max_positions to itself.
        if (r == Reach::never) return Reach::never;
        if (r == Reach::unknown) verdict = Reach::unknown;
    }
    return verdict;
}

std::vector<std::vector<int>> place_distances(const Places& nb) {
    constexpr int kFar = 1 << 20;
    const std::size_t m = nb.size();
    std::vector<std::vector<int>> dist(m, std::vector<int>(m, kFar));
    for (std::size_t s = 1; s < m; ++s) {
        std::deque<int> q{static_cast<int>(s)};
        dist[s][s] = 0;
        while (!q.empty()) {
            int a = q.front();
            q.pop_front();
            for (int b : nb[a])
                if (dist[s][b] == kFar) dist[s][b] = dist[s][a] + 1, q.push_back(b);
        }
    }
    return dist;
}

}  // namespace engine
