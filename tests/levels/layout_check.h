#pragma once
// The layout check: plays a level's playthrough and looks at what the real
// renderer draws after every step and at every frame in between. The rules it
// holds are listed at the top of layout_test.cpp.
#include <filesystem>
#include <string>
#include <vector>

namespace leveltest {

struct LayoutRun {
    std::filesystem::path level;        // the level file
    std::filesystem::path playthrough;  // the script that plays it; `movie` lines are read beside it
    bool pictures = false;              // the level is drawn with pictures: its views show no bare shapes
};

// Every fault found, each naming what, where and after (or during) which line.
std::vector<std::string> layout_faults(const LayoutRun& run);

}  // namespace leveltest
