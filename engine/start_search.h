#pragma once
// Whether a puzzle's start position can be played to a solved one: a search
// over the positions its moves reach, used by the search puzzles' kinds when a
// level is loaded, so that a layout that can never be solved is refused.
// A level compiled by the build skips them: the build loaded that same content
// with every check before marking it proven, its proof (a digest under the
// build's key) still matches, and the answer depends on nothing but the
// content. A YAML file given by hand is
// compiled unmarked, so its start is searched.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A position: what stands on each place, one small number per place (0: the
// place is empty). Pieces of one value are interchangeable.
using Position = std::string;

enum class Reach { solvable, never, unknown };  // unknown: the search gave up

struct SearchSpace {
    std::function<bool(const Position&)> solved;
    std::function<void(const Position&, std::vector<Position>&)> moves;  // appends the next positions
    std::function<int(const Position&)> estimate;  // optional: positions with lower numbers are tried first
};

// Searches at most `max_positions` positions, nearest-looking first.
Reach search_start(const Position& start, const SearchSpace& space, std::size_t max_positions = 100000);

// Places joined by neighbour lists (entry 0 unused, places 1..M).
using Places = std::vector<std::vector<int>>;

// Moves of pieces on places: a piece steps to an empty neighbour. Position
// index p-1 is place p.
void step_moves(const Places& nb, const Position& at, std::vector<Position>& out);

// Pieces stepping to empty neighbours until each stands on a place where its
// value belongs; each connected part of the board is searched on its own.
Reach search_steps(const Places& nb, const Position& start, const std::function<bool(int, int)>& belongs,
                   std::size_t max_positions = 100000);

// Steps between places (a large number where no way leads).
std::vector<std::vector<int>> place_distances(const Places& nb);

}  // namespace engine
