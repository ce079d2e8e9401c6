#pragma once
// The hint pictures of the hint panel: for each level, the rooms that have a
// hint and what the hint shows, in the order of the panel's frames (frame 1
// first). The order is part of saved progress (paid hints are stored by
// frame), so new hints are added at the end of a level's list.
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace shell {

struct HintPicture {
    std::string room;  // the main clip's label it helps with: "p1", "p2", ...
    std::string text;  // what the picture shows
};

using HintBook = std::array<std::vector<HintPicture>, 31>;  // index = level 1..30

// Reads the hint book, data/hints.yaml (`LEVEL: [[ROOM, TEXT], ...]`), as YAML
// or as the build's compiled form. Faults are logged with the line; what
// reads is kept.
HintBook load_hint_book(const std::filesystem::path& file);
HintBook parse_hint_book(const std::string& text, const std::string& origin);

}  // namespace shell
