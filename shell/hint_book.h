#pragma once
// The hint pictures of the hint panel: for each level, the rooms that have a
// hint and what the hint shows, in the order of the panel's frames (frame 1
// first). The order is part of saved progress (paid hints are stored by
// frame), so new hints are added at the end of a level's list.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shell {

struct HintPicture {
    std::string room;  // the main clip's label it helps with: "p1", "p2", ...
    std::string text;  // what the picture shows
};

// A run plays a level or two: each level's pictures are read from the file
// the first time they are asked for, not all thirty at start. Copies share
// what was read.
class HintBook {
public:
    static constexpr std::size_t kSlots = 31;  // index = level 1..30

    struct Source;  // the file as read, and the levels read from it so far

    HintBook() = default;  // no hints
    explicit HintBook(std::shared_ptr<Source> source) : source_(std::move(source)) {}
    // A book of lists already at hand.
    static HintBook of(const std::array<std::vector<HintPicture>, kSlots>& lists);
    // The pictures of level `n`; none for a level without hints or out of range.
    const std::vector<HintPicture>& operator[](std::size_t n) const;

private:
    std::shared_ptr<Source> source_;
};

// Reads the hint book, data/hints.yaml (`LEVEL: [[ROOM, TEXT], ...]`), as YAML
// or as the build's compiled form. Faults are logged with the line: those of
// the file's outline at once, those of a level's hints when that level is
// first read. What reads is kept.
HintBook load_hint_book(const std::filesystem::path& file);
HintBook parse_hint_book(const std::string& text, const std::string& origin);

}  // namespace shell
