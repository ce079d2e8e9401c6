#include "engine/start_search.h"

#include <deque>
#include <queue>
#include <unordered_set>

namespace engine {

Reach search_start(const Position& start, const SearchSpace& space, std::size_t max_positions) {
    std::unordered_set<Position> seen{start};
    using Entry = std::pair<int, std::size_t>;  // estimate, order of discovery
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> todo;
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
